#pragma once

#include <memory>
#include <string>

#include "engine/routine/async_operation.h"

namespace engine {

class Resources;

/// A resource load spread over frames; `asset()` holds the result once done (null if it failed).
template <class T>
class ResourceRequest : public AsyncOperation {
 public:
  explicit ResourceRequest(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::shared_ptr<T> asset() const { return asset_; }

 private:
  friend class Resources;
  std::string path_;
  std::shared_ptr<T> asset_;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace engine {

namespace detail {
/// Loads an asset of a C++ type by resource path; installed by the content layer.
using AssetLoadFn = std::shared_ptr<void> (*)(std::type_index type, const std::string& path);
void SetAssetLoader(AssetLoadFn fn);
/// Loads through the installed loader; null (and a log line) when there is none or the load fails.
std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path);
}  // namespace detail

/// A reference to an asset by resource path ("Templates/Bullet"), loaded on first use.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(std::string path) : path_(std::move(path)) {}
  AssetRef(std::shared_ptr<T> asset, std::string path) : path_(std::move(path)), asset_(std::move(asset)), tried_(true) {}

  const std::string& path() const { return path_; }
  void SetPath(std::string path) {
    path_ = std::move(path);
    asset_.reset();
    tried_ = false;
  }
  /// The asset; loads it the first time (null when the path is empty or does not load).
  std::shared_ptr<T> Get() const {
    if (!tried_ && !path_.empty()) {
      tried_ = true;
      asset_ = std::static_pointer_cast<T>(detail::LoadAsset(std::type_index(typeid(T)), path_));
    }
    return asset_;
  }
  T* operator->() const { return Get().get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool empty() const { return path_.empty() && !asset_; }

  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.path_ == b.path_; }

 private:
  std::string path_;
  mutable std::shared_ptr<T> asset_;
  mutable bool tried_ = false;
};

}  // namespace engine

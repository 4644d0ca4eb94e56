#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/content/content_jobs.h"
#include "engine/content/resource_request.h"
#include "engine/reflect/type_registry.h"

namespace engine {

/// Loads assets by resource path ("Templates/Bomb") through a table of loaders keyed by C++ type
/// and file extension, and caches them per path. Records of registered types load from data assets
/// ({ "type": ..., "data": ... }). Failures give null and a log line naming the path or file.
class Resources {
 public:
  /// Makes an asset from a file; `path` is the resource path, `file` the file on disk.
  using Loader = std::function<std::shared_ptr<void>(const std::string& path, const std::string& file)>;

  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    Prepare<T>();
    return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path));
  }

  /// Every asset of type T under a folder (sub-folders included), sorted by resource path.
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
    Prepare<T>();
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : LoadAllErased(std::type_index(typeid(T)), folder)) out.push_back(std::static_pointer_cast<T>(a));
    return out;
  }

  /// Starts a load that finishes on a later frame of the current world.
  template <class T>
  static std::shared_ptr<ResourceRequest<T>> LoadAsync(const std::string& path) {
    auto request = std::make_shared<ResourceRequest<T>>(path);
    auto finish = [request] {
      request->asset_ = Load<T>(request->path());
      request->Complete(request->asset_ != nullptr);
    };
    if (!World::CurrentOrNull()) {
      finish();
      return request;
    }
    detail::ContentJobs::Schedule([request, finish, step = 0]() mutable {
      if (step++ == 0) {
        request->SetProgress(0.5f);
        return false;
      }
      finish();
      return true;
    });
    return request;
  }

  /// Drops cached assets nothing else holds.
  static void UnloadUnused();
  /// Drops every cached asset (holders keep theirs).
  static void ClearCache();
  /// Number of cached assets.
  static int cachedCount();

  /// Adds a loader for assets of type T stored in files with `extension` (".json").
  template <class T>
  static void RegisterLoader(const std::string& extension, std::function<std::shared_ptr<T>(const std::string&, const std::string&)> fn) {
    RegisterLoader(std::type_index(typeid(T)), extension,
                   [fn = std::move(fn)](const std::string& p, const std::string& f) -> std::shared_ptr<void> { return fn(p, f); });
  }
  static void RegisterLoader(std::type_index type, const std::string& extension, Loader loader);

  static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
  static std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type, const std::string& folder);

 private:
  template <class T>
  static void Prepare() {
    if constexpr (HasReflect<T>) (void)TypeOf<T>();
  }
};

}  // namespace engine

/*
 * Finds, loads and caches assets by type and resource path, behind one process-wide state under
 * one lock. LoadErased answers from the cache or runs the first registered loader whose file
 * exists; a record type without a loader is taken out of the data asset at the same path.
 * LoadAllErased only gathers paths from disk and sends each through LoadErased, so both share the
 * cache. The built-in loaders are registered on the first load.
 */
#include "engine/content/resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/content/content.h"
#include "engine/content/content_event.h"
#include "engine/content/data_asset.h"
#include "engine/content/scene_asset.h"
#include "engine/content/template.h"
#include "engine/content/text_asset.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Key = std::pair<std::type_index, std::string>;

struct LoaderEntry {
  std::string extension;
  Resources::Loader fn;
};

struct ResourceState {
  // Recursive because LoadErased holds it while a loader runs, and that loader may load further
  // assets on the same thread. Other threads wait until the outermost load is done.
  std::recursive_mutex mutex;
  std::map<std::type_index, std::vector<LoaderEntry>> loaders;
  // Keyed by type as well as path, so one path can be cached once for each type it is loaded as.
  std::map<Key, std::shared_ptr<void>> cache;
  std::vector<Key> loading;  // loads in progress, outermost first
};

// Created on first use, so code that runs during static initialisation can register loaders
// whatever the order of the source files.
ResourceState& State() {
  static ResourceState s;
  return s;
}

// RegisterLoader must not call this: entering the same once_flag again from inside call_once would
// deadlock.
void EnsureBuiltins() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterContentTypes();
    detail::RegisterTextAssetLoader();
    detail::RegisterDataAssetLoader();
    detail::RegisterTemplateLoader();
    detail::RegisterSceneAssetLoader();
  });
}

// Asset references (AssetRef) load through the resource table.
[[maybe_unused]] const bool kInstalled = (detail::SetAssetLoader([](std::type_index t, const std::string& p) {
                           EnsureBuiltins();
                           return Resources::LoadErased(t, p);
                         }),
                         true);

// Turns a std::exception into a log line and null, which also lets LoadErased go on to remove its
// entry from `loading`.
std::shared_ptr<void> RunLoader(const LoaderEntry& l, const std::string& path, const std::string& file) {
  try {
    return l.fn(path, file);
  } catch (const std::exception& e) {
    Log::Error("{}: {}", file, e.what());
    return nullptr;
  }
}

// The record of a data asset as a pointer sharing the asset's ownership; null when it holds another type.
std::shared_ptr<void> RecordOf(const std::shared_ptr<DataAsset>& data, const TypeInfo& type, bool quiet) {
  if (!data) return nullptr;
  // The type must be the same one; a record of a derived type is refused too.
  if (data->type != &type) {
    if (!quiet)
      Log::Error("{}: holds a {}, not a {}", Content::FileOf(data->path, ".json"), data->type->name(), type.name());
    return nullptr;
  }
  // Points at the record but counts as an owner of the whole DataAsset, so the record cannot
  // outlive the asset that stores it.
  return std::shared_ptr<void>(data, data->record.get());
}

}  // namespace

void Resources::RegisterLoader(std::type_index type, const std::string& extension, Loader loader) {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  // Order counts: LoadErased takes the first entry whose file exists, so for one type an earlier
  // registration goes before a later one.
  s.loaders[type].push_back({extension, std::move(loader)});
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path) {
  // Comes before the lock. A thread holding the mutex while waiting for the registration would
  // block the thread doing it, which needs the mutex in RegisterLoader.
  EnsureBuiltins();
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  Key key{type, path};
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;

  auto loaders = s.loaders.find(type);
  if (loaders != s.loaders.end()) {
    for (const LoaderEntry& l : loaders->second) {
      std::string file = Content::FileOf(path, l.extension);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      // If A loads B and B loads A again, `loading` holds A, B and the message reads "A -> B ->
      // A". The inner request gets null, and the loader that made it decides what that means.
      if (auto seen = std::find(s.loading.begin(), s.loading.end(), key); seen != s.loading.end()) {
        std::string chain;
        for (auto it = seen; it != s.loading.end(); ++it) chain += it->second + " -> ";
        Log::Error("{} refers to itself while it loads: {}{}", file, chain, path);
        return nullptr;
      }
      s.loading.push_back(key);
      std::shared_ptr<void> asset = RunLoader(l, path, file);
      s.loading.pop_back();
      // Failures are not cached, so the next request tries the file again.
      if (asset) s.cache[key] = asset;
      return asset;
    }
    Log::Error("resource not found: {}", path);
    return nullptr;
  }

  const TypeInfo* info = TypeRegistry::Find(type);
  if (info && info->isRecord()) {
    // Not cached apart from its data asset, so UnloadUnused sees who holds it.
    return RecordOf(std::static_pointer_cast<DataAsset>(LoadErased(std::type_index(typeid(DataAsset)), path)), *info, false);
  }
  Log::Error("cannot load {}: no loader for assets of type {}", path, ReadableTypeName(type));
  return nullptr;
}

// A missing or unreadable folder gives an empty list without a message, and assets that fail to
// load are left out. The lock is held only to look up the extensions, not during the disk walk.
std::vector<std::shared_ptr<void>> Resources::LoadAllErased(std::type_index type, const std::string& folder) {
  EnsureBuiltins();
  std::vector<std::string> extensions;
  const TypeInfo* record = nullptr;
  {
    ResourceState& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.loaders.find(type); it != s.loaders.end()) {
      for (const auto& l : it->second) extensions.push_back(l.extension);
    } else if (const TypeInfo* info = TypeRegistry::Find(type); info && info->isRecord()) {
      record = info;
      extensions.push_back(".json");
    } else {
      Log::Error("cannot load {}: no loader for assets of type {}", folder, ReadableTypeName(type));
      return {};
    }
  }

  const fs::path root = Content::Root();
  std::set<std::string> paths;  // sorted, one entry per resource path
  std::error_code ec;
  // An error on one entry skips just that entry, since increment sets `ec` anew; an error in
  // increment itself ends the walk with the paths found so far.
  for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& file = it->path();
    // Extensions may have several parts (".clip.json"): match the whole suffix of the name.
    const std::string name = file.filename().string();
    auto ext = std::find_if(extensions.begin(), extensions.end(), [&](const std::string& e) {
      // The name must be longer than the extension, so a file called just ".json" is not taken for
      // a resource with an empty name.
      return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    });
    if (ext == extensions.end()) continue;
    std::string rel = fs::relative(file, root, ec).generic_string();
    if (ec) continue;
    // Relative to the content root, not to `folder`, so the path works in LoadErased:
    // "Anims/Run.clip.json" with ".clip.json" gives "Anims/Run".
    paths.insert(rel.substr(0, rel.size() - ext->size()));
  }

  std::vector<std::shared_ptr<void>> out;
  for (const std::string& p : paths) {
    // Records of other types are passed over quietly, as a folder may mix them.
    std::shared_ptr<void> asset =
        record ? RecordOf(std::static_pointer_cast<DataAsset>(LoadErased(std::type_index(typeid(DataAsset)), p)), *record, true)
               : LoadErased(type, p);
    if (asset) out.push_back(std::move(asset));
  }
  return out;
}

void Resources::UnloadUnused() {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  // Dropping one asset can release others it held (a template's nested assets), so repeat.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = s.cache.begin(); it != s.cache.end();) {
      // A count of 1 means the cache is the only owner. If asset B is visited before A, which
      // holds it, B stays in the first pass, A goes, and B goes in the second; a third pass finds
      // nothing and ends the loop.
      if (it->second.use_count() == 1) {
        it = s.cache.erase(it);
        changed = true;
      } else {
        ++it;
      }
    }
  }
}

// A later load builds a new object even if someone still holds the old one, so two instances of
// one asset can exist side by side.
void Resources::ClearCache() {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  s.cache.clear();
}

int Resources::cachedCount() {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.cache.size());
}

}  // namespace engine

/*
 * Answers questions about a scene by looking its handle up in the current world on each call. With
 * no world or an unknown handle, the answers are an empty name or path, index -1, no roots and not
 * valid.
 */
#include "engine/core/scene.h"

#include "engine/core/world.h"

namespace engine {

namespace {
const std::string kNoName;
}

bool Scene::IsValid() const {
  World* w = World::CurrentOrNull();
  return w && w->FindSceneData(handle) != nullptr;
}

bool Scene::isLoaded() const { return IsValid(); }

const std::string& Scene::name() const {
  World* w = World::CurrentOrNull();
  const auto* d = w ? w->FindSceneData(handle) : nullptr;
  // Both branches are const strings that outlive the call, so the returned reference is not bound
  // to a temporary.
  return d ? d->name : kNoName;
}

const std::string& Scene::path() const {
  World* w = World::CurrentOrNull();
  const auto* d = w ? w->FindSceneData(handle) : nullptr;
  return d ? d->path : kNoName;
}

int Scene::buildIndex() const {
  World* w = World::CurrentOrNull();
  const auto* d = w ? w->FindSceneData(handle) : nullptr;
  return d ? d->buildIndex : -1;
}

int Scene::rootCount() const {
  World* w = World::CurrentOrNull();
  const auto* d = w ? w->FindSceneData(handle) : nullptr;
  return d ? static_cast<int>(d->roots.size()) : 0;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  World* w = World::CurrentOrNull();
  const auto* d = w ? w->FindSceneData(handle) : nullptr;
  // Returns a copy, so callers may add or remove roots while looping over it.
  return d ? d->roots : std::vector<GameObject*>{};
}

}  // namespace engine

/*
 * Hooks animation into the engine's registries: the reflected fields of Animator, and two loaders
 * that turn JSON files into clips and controllers. Each loader reads the text, passes it to the
 * type's FromJsonText, and on failure logs the file with the reason and returns null. A controller
 * fetches its clips through Resources, so the clip loader has to be registered before a controller
 * is loaded.
 */
#include "engine/anim/anim_registry.h"

#include <mutex>

#include "engine/anim/animator.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("runtimeAnimatorController", &Animator::controllerAsset_)
      .Field("speed", &Animator::speed_)
      .Field("applyRootMotion", &Animator::applyRootMotion_)
      .Field("keepAnimatorStateOnDisable", &Animator::keepStateOnDisable_);
}

namespace {

std::shared_ptr<AnimationClip> LoadClipFile(const std::string&, const std::string& file) {
  std::optional<std::string> text = Content::ReadText(file);
  if (!text) {
    Log::Error("{}: cannot be read", file);
    return nullptr;
  }
  std::string why;
  auto clip = AnimationClip::FromJsonText(*text, why);
  if (!clip) Log::Error("{}: {}", file, why);
  return clip;
}

std::shared_ptr<AnimatorController> LoadControllerFile(const std::string&, const std::string& file) {
  std::optional<std::string> text = Content::ReadText(file);
  if (!text) {
    Log::Error("{}: cannot be read", file);
    return nullptr;
  }
  std::string why;
  // The failure is logged with the controller's file, because the clip's own loader can only name
  // the clip.
  auto loadClip = [&](const std::string& clipPath) {
    auto clip = Resources::Load<AnimationClip>(clipPath);
    if (!clip) Log::Error("{}: clip '{}' does not load", file, clipPath);
    return clip;
  };
  auto ctrl = AnimatorController::FromJsonText(*text, loadClip, why);
  if (!ctrl) Log::Error("{}: {}", file, why);
  return ctrl;
}

}  // namespace

void RegisterAnimTypes() {
  // Animator::Awake calls this for each animator, so the flag keeps registration to a single pass.
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<Animator>("Animator");
    Resources::RegisterLoader<AnimationClip>(".clip.json", LoadClipFile);
    Resources::RegisterLoader<AnimatorController>(".controller.json", LoadControllerFile);
  });
}

}  // namespace engine

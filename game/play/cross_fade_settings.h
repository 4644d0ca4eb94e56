#pragma once

#include <string>

namespace engine {
class Animator;
template <class T>
class TypeBuilder;
}  // namespace engine

/// The animator state a move enters and how it blends in.
struct CrossFadeSettings {
  std::string stateName;
  int layer = 0;
  /// Where the state starts: seconds in, or a fraction of its length for Extentions::CrossFade.
  float timeOffset = 0;
  /// Length of the blend: seconds, or a fraction of the state's length for Extentions::CrossFade.
  float transitionDuration = 0;

  static void Reflect(engine::TypeBuilder<CrossFadeSettings>& t);
};

/// Cross-fades an animator by a CrossFadeSettings record.
struct Extentions {
  /// Blends over transitionDuration seconds, entering timeOffset seconds into the state.
  static void CrossFadeInFixedTime(engine::Animator* animator, const CrossFadeSettings& settings);
  /// Blends with the duration and offset as fractions of the state's length.
  static void CrossFade(engine::Animator* animator, const CrossFadeSettings& settings);
};

#pragma once

namespace engine {

/// Registers the audio components content names (AudioSource, AudioListener) with their stored
/// fields, and the loaders of clips (".wav") and mixers (".mixer.json") by resource path; safe to repeat.
void RegisterAudioTypes();

}  // namespace engine

/*
 * Turns a sound title into a clip name, loads the clip and plays it on the shared source.
 */
#include "game/ui/ui_sounds.h"

#include "engine/content/resources.h"

namespace game {

using namespace engine;

std::string_view UiSounds::NameOf(SoundsTitles title) {
  switch (title) {
    case SoundsTitles::appear: return "appear";
    case SoundsTitles::getHit: return "getHit";
    case SoundsTitles::attack: return "attack";
    case SoundsTitles::death: return "death";
    case SoundsTitles::congrat: return "congrat";
    case SoundsTitles::money: return "money";
    case SoundsTitles::wrong: return "wrong";
    case SoundsTitles::clickSilent: return "clickSilent";
    case SoundsTitles::showVictory: return "showVictory";
    case SoundsTitles::getSpinWin: return "getSpinWin";
  }
  // The switch has no default label, so compilers that check for it can flag a title added without
  // a name.
  return "unknown";
}

void UiSounds::PlaySound(SoundsTitles title) { PlayClip(NameOf(title)); }

void UiSounds::PlayClip(std::string_view name) {
  AudioSource* out = source.Get();
  if (!out) return;
  auto clip = Resources::Load<AudioClip>("Sounds/" + std::string(name));
  if (!clip) {
    // insert reports true only for a new name, which limits the logging; the load itself is tried
    // again on each call.
    if (missing().insert(std::string(name)).second) Log::Error("UiSounds: no clip Sounds/{}", name);
    return;
  }
  out->PlayOneShot(std::move(clip));
}

}  // namespace game

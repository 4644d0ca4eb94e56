#pragma once

#include "game/services/sounds_titles.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class EquipmentPassport;

/// Plays one of the record's clips carrying `title`, drawn at random, on `source`; nothing when either
/// is missing or no clip carries the title.
void PlayRecordSound(engine::AudioSource* source, const EquipmentPassport* pass, SoundsTitles title);

/// The game manager's death effect the record names, made one unit above `body` at its scale; none (with a
/// warning naming `body`) when no effect of that name is listed.
engine::GameObject* SpawnRecordDeathEffect(engine::Transform* body, const EquipmentPassport& pass);

}  // namespace game

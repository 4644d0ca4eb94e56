#pragma once

namespace game {

/// Titles of the sounds items and views play.
enum class SoundsTitles {
  appear = 0, getHit = 1, attack = 2, death = 3, congrat = 4, money = 5, wrong = 6, clickSilent = 7,
  showVictory = 8, getSpinWin = 9,
};

}  // namespace game

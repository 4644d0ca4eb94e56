#pragma once

#include <string_view>

namespace game {

/// Titles of the sounds items and views play.
enum class SoundsTitles {
  appear = 0, getHit = 1, attack = 2, death = 3, congrat = 4, money = 5, wrong = 6, clickSilent = 7,
  showVictory = 8, getSpinWin = 9,
};

/// The title's name as it stands in the enumeration.
constexpr std::string_view ToString(SoundsTitles title) {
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
  return "unknown";
}

}  // namespace game

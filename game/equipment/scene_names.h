#pragma once

#include <string_view>

namespace game {

/// Level scenes by their stored number; the name is the scene's name. Also known as SceneLoader::SceneNames.
enum class SceneNames { Level1 = 0, Level2 = 1, Level3 = 2, Level4 = 3, Level5 = 4, Level6 = 5, Level7 = 6, Level8 = 7, Map = 8, None = 9 };

/// The scene's name ("Level1"), "" for a number without one.
std::string_view ToString(SceneNames scene);

}  // namespace game

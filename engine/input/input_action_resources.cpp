#include "engine/input/input_action_resources.h"

#include "engine/content/resources.h"
#include "engine/input/input_action.h"

namespace engine {

void RegisterInputActionLoader() {
  Resources::RegisterLoader<InputActionSet>(
      ".actions.json", [](const std::string&, const std::string& file) { return InputActionSet::LoadFile(file); });
}

}  // namespace engine

/*
 * Connects action sets to the resource system and action type names to the type registry.
 */
#include "engine/input/input_action_resources.h"

#include <mutex>

#include "engine/content/resources.h"
#include "engine/input/input_action.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterInputActionLoader() {
  // The loader passes on only the second argument, the file to open.
  Resources::RegisterLoader<InputActionSet>(
      ".actions.json", [](const std::string&, const std::string& file) { return InputActionSet::LoadFile(file); });
}

void RegisterInputActionTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // These names match the ones TypeFromName accepts in JSON; a new type needs adding in both
    // places.
    TypeRegistry::RegisterEnum<InputActionType>("InputActionType", {{"Button", InputActionType::Button},
                                                                    {"Value", InputActionType::Value},
                                                                    {"PassThrough", InputActionType::PassThrough}});
    RegisterInputActionLoader();
  });
}

}  // namespace engine

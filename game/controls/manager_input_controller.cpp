/*
 * Configures an input device by copying field values from a template found three levels down in
 * the manager's child objects. The lookup and the type checks come before the copy, so a failure
 * leaves the target as it was. The copy is driven by the type registry, not by a list of fields
 * kept here. A static handle gives access to the manager.
 */
#include "game/controls/manager_input_controller.h"

#include <string_view>
#include <typeinfo>

#include "engine/reflect/type_registry.h"
#include "game/controls/input_component_controller.h"

namespace game {

using namespace engine;

Ref<ManagerInputController> ManagerInputController::Instance;

namespace {

// A direct child by exact name (names may hold '/', which a path lookup would split).
Transform* ChildNamed(const Transform* parent, std::string_view name) {
  if (parent == nullptr) return nullptr;
  for (Transform* child : parent->children()) {
    if (child->gameObject()->name() == name) return child;
  }
  return nullptr;
}

}  // namespace

void ManagerInputController::Awake() { Instance = this; }

void ManagerInputController::OnDestroy() {
  // If manager B was created after A, destroying A must leave the handle on B.
  if (Instance.Get() == this) Instance = nullptr;
}

bool ManagerInputController::ApplyInputConfiguration(InputComponentController* target, int playerIndex,
                                                     const std::string& inputName,
                                                     const std::string& deviceName) const {
  if (target == nullptr) return false;
  Transform* player = ChildNamed(transform(), "Player" + std::to_string(playerIndex));
  // ChildNamed gives null for a null parent, so a missing level carries through to the one check
  // below. Index 0, "Move" and "Keyboard" walk Player0, then Move, then Keyboard.
  Transform* input = ChildNamed(player, inputName);
  Transform* device = ChildNamed(input, deviceName);
  if (device == nullptr) return false;
  const auto devices = device->gameObject()->GetComponents<InputComponentController>();
  if (devices.empty()) return false;
  const InputComponentController* source = nullptr;
  for (const InputComponentController* d : devices) {
    // The class must match exactly, since the target's type information is used below to address
    // fields in both objects.
    if (typeid(*d) == typeid(*target)) {
      source = d;
      break;
    }
  }
  const TypeInfo* type = TypeRegistry::FindFor(target);
  if (type == nullptr) {
    Log::Error("ApplyInputConfiguration: the device on {} is of no registered type; it keeps its settings",
               target->name());
    return false;
  }
  if (source == nullptr) {
    Log::Error("ApplyInputConfiguration: the template Player{}/{}/{} is not a {}; {} keeps its settings", playerIndex,
               inputName, deviceName, type->name(), target->name());
    return false;
  }
  if (source == target) return true;

  // Every registered field from the target's class up to the device base, except the device's
  // own value holder and references (those point into the template tree).
  const TypeInfo& deviceBase = TypeOf<InputComponentController>();
  // The cast only satisfies FromComponent's parameter; the template is read through a const
  // pointer from here on.
  const void* from = type->FromComponent(const_cast<InputComponentController*>(source));
  void* to = type->FromComponent(target);
  int depth = 0;
  // Walks from the concrete class up to and including the device base. Depth counts the steps
  // taken, which Adjust uses to find that class's part of each object: for
  // MechanicalAxisController, 0 is its own fields and 1 the device base.
  for (const TypeInfo* t = type; t != nullptr && t->IsA(deviceBase); t = t->base(), ++depth) {
    const void* src = type->Adjust(from, depth);
    void* dst = type->Adjust(to, depth);
    for (const FieldInfo& f : t->fields()) {
      if (!f.stored() || f.isProperty() || f.mayHoldRefs()) continue;
      // Tested only at the base level, so a field of the same name in a derived class would still
      // be copied.
      if (t == &deviceBase && f.name() == "VirtualInput") continue;
      f.ops().Copy(src, dst);
    }
  }
  return true;
}

}  // namespace game

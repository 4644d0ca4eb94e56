#pragma once

#include <memory>

#include "engine/core/core.h"

namespace engine {
class Camera;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class Guliotine;

/// The guillotine's world-space panel: apply and delete, shown while an NPC is loaded, turned to the camera.
class GuillotineUI : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> mainCamera;
  /// The panel's visible root.
  engine::Ref<engine::GameObject> content;
  engine::Ref<Guliotine> guliotine;
  std::shared_ptr<EquipmentPassport> passport;

  /// Stores the record and the guillotine, finds the camera and hides the panel.
  void Init(std::shared_ptr<EquipmentPassport> _passport, Guliotine* _guliotine);
  /// Button: drops the blade.
  void Apply();
  /// Button: deletes the guillotine through the item system.
  void DeleteItem();
  void Show(bool show);

  void Update() override;

  static void Reflect(engine::TypeBuilder<GuillotineUI>& t);
};

}  // namespace game

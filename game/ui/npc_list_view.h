#pragma once

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"

namespace engine {
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class EquipmentPassport;
class NPCListElementUI;

/// The row of icons of the NPCs living in a sandbox level; tapping one flies the camera rig to it.
class NPCListView : public engine::Behaviour {
 public:
  using PassportPtr = std::shared_ptr<EquipmentPassport>;

  /// Where the icons go.
  engine::Ref<engine::Transform> content;
  /// The icon template.
  engine::AssetRef<engine::Template> npcListElementUI;
  /// The records that got an icon.
  std::vector<PassportPtr> npcList;
  std::vector<engine::Ref<NPCListElementUI>> npcListElements;

  /// Where the rig goes relative to the NPC, and how it is turned (Euler degrees).
  static constexpr engine::Vector3 kRigOffset{0.0f, 7.0f, -9.0f};
  static constexpr engine::Vector3 kRigEuler{37.9f, 0.0f, 0.0f};

  void OnEnable() override;
  void OnDisable() override;

  /// An item notification: a new active NPC outside the crystal stage gets an icon.
  void OnEquipmentChange(PassportPtr pass);
  /// An item was destroyed: its NPC's icon goes.
  void OnEquipmentDestroyNetwork(PassportPtr pass);
  /// Destroys every icon and forgets every record (the hub calls it when a level is unloaded).
  void ClearView();
  /// An icon's tap: leaves NPC control, then puts the camera rig behind and above the NPC.
  void SetPosition(PassportPtr pass);

  static void Reflect(engine::TypeBuilder<NPCListView>& t);
};

}  // namespace game

/*
 * Fills the engine's type registry with the item system's classes and enum names. Classes are
 * registered directly under a fixed string, while enums go through a template helper that copies a
 * table of values and names into an EnumInfo. Two of the tables come from functions of the
 * equipment enums and two are written out here. A static flag lets the first call do the work and
 * makes later calls return at once.
 */
#include "game/equipment/equipment_types_registry.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/android_sdk.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/event_follower_equipment.h"
#include "game/equipment/game_config.h"
#include "game/equipment/player_survival_health.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/platform_sdk.h"
#include "game/equipment/scene_loader.h"
#include "game/npc/collision_dismemberment_physics.h"
#include "game/services/ads_manager.h"
#include "game/services/f_analytics.h"
#include "game/services/kestrane_provider.h"
#include "game/services/localization_manager.h"
#include "game/services/popup_manager.h"

namespace game {

namespace {

// Turns each pair round: the table holds value then name, but EnumInfo stores name then a 64-bit
// number, so {PicsNames::Gold, "Gold"} becomes "Gold" with the number of that enumerator. The
// result is filed under the type index of E. The count must not exceed the table's length, and a
// count of zero stores an empty list.
template <class E>
void RegisterEnumNames(const char* name, const std::pair<E, std::string_view>* table, int count) {
  std::vector<std::pair<std::string, int64_t>> values;
  engine::EnumInfo info;
  info.name = name;
  // The name is copied into a string, so the stored info does not depend on how long the table
  // lives.
  for (int i = 0; i < count; ++i) info.values.emplace_back(std::string(table[i].second), static_cast<int64_t>(table[i].first));
  engine::detail::StoreEnumInfo(std::type_index(typeid(E)), std::move(info));
}

}  // namespace

void RegisterEquipmentTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a call made while they are running returns at once.
  done = true;
  // The strings are written by hand and do not follow the class names; renaming a class leaves its
  // registered name unchanged until the string is edited too.
  engine::TypeRegistry::Register<EqPassSerializable>("EqPassSerializable");
  engine::TypeRegistry::Register<EquipmentPassport>("EquipmentPassport");
  engine::TypeRegistry::Register<SceneLoader>("SceneLoader");
  engine::TypeRegistry::Register<GameManager>("GameManager");
  engine::TypeRegistry::Register<EquipmentSystem>("EquipmentSystem");
  engine::TypeRegistry::Register<EnvObjectManager>("EnvObjectManager");
  engine::TypeRegistry::Register<Equipment>("Equipment");
  engine::TypeRegistry::Register<LoaderEquipment>("LoaderEquipment");
  engine::TypeRegistry::Register<SaverEquipment>("SaverEquipment");
  engine::TypeRegistry::Register<EquipmentControllerExtensions>("EquipmentControllerExtensions");
  engine::TypeRegistry::Register<EventFollowerEquipment>("EventFollowerEquipment");
  engine::TypeRegistry::Register<PickUpLoader>("PickUpLoader");
  engine::TypeRegistry::Register<PickUpCreator>("PickUpCreator");
  engine::TypeRegistry::Register<EquipmentPassSer>("EquipmentPassSer");
  engine::TypeRegistry::Register<EquipPassStruct>("EquipPassStruct");
  engine::TypeRegistry::Register<PlayerHealthVals>("PlayerHealthVals");
  engine::TypeRegistry::Register<PlayerHealthData>("PlayerHealthData");
  engine::TypeRegistry::Register<PlayerSurvivalHealth>("PlayerSurvivalHealth");
  engine::TypeRegistry::Register<EquipmentCategoryIcons>("EquipmentCategoryIcons");
  engine::TypeRegistry::Register<GameConfig>("GameConfig");
  engine::TypeRegistry::Register<PlatformSDK>("PlatformSDK");
  engine::TypeRegistry::Register<AndroidSDK>("AndroidSDK");
  engine::TypeRegistry::Register<LocalizationManager>("LocalizationManager");
  engine::TypeRegistry::Register<FAnalytics>("FAnalytics");
  engine::TypeRegistry::Register<KestraneProvider>("KestraneProvider");
  engine::TypeRegistry::Register<AdsManager>("AdsManager");
  engine::TypeRegistry::Register<PopupManager>("PopupManager");
  engine::TypeRegistry::Register<CollisionDismembermentPhysics>("CollisionDismembermentPhysics");
  // Filled in by each names function with the length of its table. The second call overwrites the
  // first length, so each table is registered before the next one is fetched.
  int n = 0;
  const auto* types = EquipmentTypeNames(n);
  RegisterEnumNames("EquipmentType", types, n);
  const auto* cats = EquipmentCategoryNames(n);
  RegisterEnumNames("EquipmentCategory", cats, n);
  // A new PicsNames value needs a row here, and the count passed below has to grow with it: too
  // large a count reads past the array, too small a one loses names.
  static const std::pair<PicsNames, std::string_view> pics[] = {
      {PicsNames::CrystalStage, "CrystalStage"}, {PicsNames::Gold, "Gold"}, {PicsNames::Gems, "Gems"}};
  RegisterEnumNames("PicsNames", pics, 3);
  // The same rule holds for this table: its four rows must match the count in the call below.
  static const std::pair<HealthStates, std::string_view> states[] = {{HealthStates::cold, "cold"},
                                                                     {HealthStates::hungry, "hungry"},
                                                                     {HealthStates::thirst, "thirst"},
                                                                     {HealthStates::health, "health"}};
  RegisterEnumNames("HealthStates", states, 4);
}

}  // namespace game

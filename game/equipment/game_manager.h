#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/reflect/asset_ref.h"
#include "engine/routine/routine.h"
#include "game/equipment/game_config.h"
#include "game/equipment/scene_names.h"
#include "game/npc/collision_dismemberment_physics.h"
#include "game/npc/drag_rag_doll.h"
#include "game/npc/ui_canvas_controller_inp.h"
#include "game/play/level1.h"
#include "game/play/level2.h"
#include "game/play/player_controller.h"
#include "game/play/ray_cast.h"
#include "game/play/swipe_input.h"
#include "game/play/zombie_waves.h"
#include "game/services/popup_manager.h"
#include "game/ui/npc_list_view.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_view.h"

namespace engine {
class Template;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class NPCController;

/// Play time spent in one scene this run.
struct SceneTime {
  SceneNames scene;
  float seconds;
  int minutes;
};

/// The hub of the base scene: scene references for every level part, level preparation and
/// tear-down, the back key, play-time accounting and the victory shortcut.
class GameManager : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> Cameras;
  engine::Ref<PopupManager> popupManager;
  engine::Ref<PlayerController> playerController;
  engine::Ref<game::RayCast> RayCast;
  engine::Ref<UIView> UiView;
  engine::Ref<game::DragRagDoll> DragRagDoll;
  /// The building kit's on-screen build controls.
  engine::Ref<engine::Component> buildControls;
  engine::Ref<UICanvasControllerInp> uiCanvasControllerInp;
  engine::Ref<UI_Controller> UiController;
  /// The virtual camera rig that follows a target.
  engine::Ref<engine::Component> cameraRig;
  std::vector<engine::AssetRef<engine::Template>> projectiles;
  std::vector<engine::AssetRef<engine::Template>> deathEffects;
  bool isFightOn = false;
  static inline bool isUnderControl = false;
  engine::Ref<NPCController> controlledNPC;
  engine::Ref<ZombieWaves> zombieWaves;
  engine::Ref<SwipeInput> swipeInput;
  engine::Ref<CollisionDismembermentPhysics> collisionDismembermentPhysics;
  engine::Ref<NPCListView> npcListView;
  engine::Ref<Level1> level1;
  engine::Ref<Level2> level2;
  engine::AssetRef<GameConfig> gameConfig;

  static inline engine::Ref<GameManager> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    isUnderControl = false;
    Instance.Reset();
  }

  /// Always false; guards diagnostic lines of the dismemberment kit.
  bool ShowDismemberDebug() const { return false; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  /// Start-up of the hub, called once by the scene loader.
  void onStart();
  /// Prepares the loader's current scene once the player record and the string table are there.
  engine::Routine LoadLevel();
  /// Tears the current level down before a scene change.
  void UnloadLevel();
  void OnLoadMainAssets();

  const std::vector<SceneTime>& timeSpend() const { return time_spend; }
  bool sessionStart() const { return isSessionStart; }
  /// The current level has been prepared by LoadLevel and not torn down since.
  bool levelPrepared() const { return isLevelPrepared; }

  static void Reflect(engine::TypeBuilder<GameManager>& t);

 private:
  void CheckBackKey();
  void AccountPlayTime();
  void CheckVictoryShortcut();

  bool isSessionStart = true;
  std::vector<SceneTime> time_spend;
  float currTime = 0;
  float spendStartTime = 0;
  bool isInit = false;
  float timer = 0;
  bool isLevelPrepared = false;
};

}  // namespace game

#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/lod_group.h"
#include "engine/routine/routine.h"
#include "game/kit/skinned_mesh_cutter.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// Cuts one skinned model into its body fragments, one queued fragment at a time: the model's renderers
/// are split at the fragment's bone, its effects spawned, its level-of-detail group cloned, and the bone
/// taken out of the skeleton. The original (animated) model hides the cut part; the parts body keeps it
/// as a falling piece.
class RagdollDismembermentVisual : public SkinnedMeshCutter {
 public:
  using DismemberOperationEvent = engine::Event<const std::string&>;

  /// One queued cut: the fragment's index in Fragments and whether it is cut on the original model.
  struct Operation {
    int fragment = 0;
    bool isOriginal = false;
  };

  /// Raised once per finished cut with the fragment's name.
  DismemberOperationEvent OnDismemberCompleted;
  /// The game's switch for the kit's diagnostic lines; none reads as off.
  static inline bool (*showDebug)() = nullptr;
  /// The root fragment's renderers have been collected.
  bool isInitialized = false;
  /// The queue, front first.
  std::vector<Operation> operations;
  /// The flag of the latest successful Dismember call.
  bool isOriginal = false;

  void Awake() override;
  void OnEnable() override;

  /// Queues the cut of the fragment named `FragmentName`; an unknown name is logged and nothing queued.
  void Dismember(const std::string& FragmentName, bool _isOriginal);
  /// Default definitions: one root fragment "ROOT" at this component's transform.
  void Reset();

  /// The first fragment of `candidates` whose bone is the nearest ancestor of `fragment`'s bone; -1
  /// for none. Indices are into `candidates`.
  static int GetNearestParent(const BodyFragment& fragment, const std::vector<const BodyFragment*>& candidates);
  /// Level i of `source` gets the renderers of `pieces` whose object name ends in the digit i.
  static std::vector<engine::LOD> CloneLods(const std::vector<engine::LOD>& source,
                                            const std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& pieces);

  static void Reflect(engine::TypeBuilder<RagdollDismembermentVisual>& t);

 private:
  void Initialize();
  void StartLoop();
  engine::Routine QueueLoop();
  void FinishOperation(BodyFragment& fragment, bool original);

  bool looping_ = false;
};

/// Registers BodyFragment for content.
void RegisterBodyFragment();

}  // namespace game

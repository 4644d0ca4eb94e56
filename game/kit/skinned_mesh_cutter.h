#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/routine/routine.h"
#include "game/kit/body_fragment.h"

namespace game {

/// The geometry of a dismemberment cut on one skinned model: marks the vertices of a renderer that fall
/// into fragment boxes, hands a renderer to a fragment whole or splits its mesh in two, and rebinds bones
/// so both halves keep their shape once the fragment's bone leaves the skeleton. The dismemberment
/// visual builds on it; one cut at a time per component, since the selection mask is shared.
class SkinnedMeshCutter : public engine::Behaviour {
 public:
  enum class BindposeReplacementMode { ReplaceParents = 0, ReplaceChildren = 1 };
  enum class SelectionMode { Add = 0, Replace = 1 };
  enum class SelectionStatus { Empty = 0, Mixed = 1, Full = 2 };

  /// What CutSkinnedMesh leaves once its routine has ended.
  struct CutResult {
    /// The routine ran to its end (it may still have failed).
    bool finished = false;
    /// True when the renderer went to the fragment whole and was destroyed; false when it stays.
    bool handedOver = false;
    /// The selection the cut found.
    SelectionStatus status = SelectionStatus::Empty;
    /// The fragment's new renderer (none for an empty selection).
    engine::Ref<engine::SkinnedMeshRenderer> piece;
    /// Why the cut failed; empty on success.
    std::string error;
    /// Time spent in the cut's own steps on the main thread, and in the split's worker tasks.
    double mainThreadSeconds = 0.0;
    double workerSeconds = 0.0;
  };

  /// The fragment definitions; entry 0 is the root fragment, the whole model.
  std::vector<BodyFragment> Fragments;
  /// Per vertex of the mesh last examined: selected. Grown to a mesh's vertex count, never shrunk.
  std::vector<bool> SelectionMask;
  /// Number of valid entries of SelectionMask: the vertex count of the mesh last examined.
  int SelectionMaskLength = 0;

  /// Marks the vertices of the renderer's mesh whose triangles have their centroid strictly inside the
  /// fragment's box (the unit cube placed by Position, Rotation and Size in the bone's bind-pose space).
  /// Replace clears the valid entries first. A missing bone, a zero edge or a bone the renderer does not
  /// use selects nothing.
  void GetSelection(engine::SkinnedMeshRenderer* skinnedMesh, const BodyFragment& fragment, SelectionMode mode);
  /// Empty when no valid entry is selected (or there are none), Full when all are, else Mixed.
  SelectionStatus GetSelectionStatus() const;

  /// Cuts the renderer at the fragment's bone, selecting with the boxes of the fragment and of every
  /// fragment of Fragments under its bone. Empty: the renderer is only rebound to the bone's parent.
  /// Full: a copy under the bone takes the renderer's place in the fragment and the renderer is
  /// destroyed. Mixed: the mesh is split (see MeshExtensions::SimpleSplit) and the copy under the bone
  /// draws the selected triangles. `fragment` is read and its SkinnedMeshes written before the first wait
  /// only. `result` is filled when the routine ends; a stopped cut leaves it unfinished.
  engine::Routine CutSkinnedMesh(engine::Ref<engine::SkinnedMeshRenderer> skinnedMesh, BodyFragment& fragment,
                                 std::shared_ptr<CutResult> result);

  /// Rebinds the renderer's bones at `crackedBone`. ReplaceParents: every bone neither it nor under it
  /// becomes it, with its bind pose. ReplaceChildren: it and every bone under it become its parent, with
  /// the parent's bind pose. When a bone is to be replaced and the target is not among the renderer's
  /// bones, nothing changes, a warning is logged and false is returned.
  bool ReplaceBindposes(engine::SkinnedMeshRenderer* skinnedMesh, engine::Transform* crackedBone,
                        BindposeReplacementMode mode);
};

}  // namespace game

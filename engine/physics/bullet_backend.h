#pragma once

// Bullet-facing records behind the physics components. Only the physics library's sources include this.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/physics/trigger_pairs.h"

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }
/// World pose of a transform without its scale.
inline btTransform PoseOf(const Transform* t) { return ToBt(t->position(), t->rotation()); }

struct BodyRecord;
struct JointRecord;

/// What a Bullet collision object is: a body's compound, a static collider or a trigger.
enum class OwnerKind { Body, Static, Trigger };

// The fields each step reads come first in every record, so a step touches few cache lines.

/// One Bullet collision object and the colliders whose shapes make it up (child i is colliders[i]).
struct Owner {
  OwnerKind kind = OwnerKind::Static;
  bool inWorld = false;
  bool dirty = true;
  bool queuedDirty = false;
  /// Whether frameToObject is the identity, so the object's pose is the frame's.
  bool frameIsObject = true;
  /// Contact callback bits the colliders' behaviours override (see ColliderRecord::listenMask), as found at
  /// step `listenStep`.
  uint32_t listenMask = 0;
  uint32_t listenStep = ~0u;
  /// Layers of the colliders and the layers they collide with.
  uint32_t layerBits = 0, collideMask = 0;
  /// Transform whose pose the object follows.
  Transform* frame = nullptr;
  std::unique_ptr<btRigidBody> object;
  std::unique_ptr<btCompoundShape> compound;
  /// The body (or, for a trigger, the body it is attached to).
  BodyRecord* body = nullptr;
  std::vector<struct ColliderRecord*> colliders;
  /// World matrix of the frame transform when it was last read.
  Matrix4x4 seenMatrix;
  /// The object's (centre of mass) frame relative to the frame transform, and its inverse.
  btTransform frameToObject = btTransform::getIdentity();
  btTransform objectToFrame = btTransform::getIdentity();

  Collider* ColliderAt(int childIndex) const;
  bool isDynamic() const;
};

/// Per-collider state: its Bullet shape and where it is attached.
struct ColliderRecord {
  Collider* collider = nullptr;
  /// The collider's object, which a component keeps for life.
  const GameObject* object = nullptr;
  /// Object holding the shape: the attached body's, or the collider's own.
  Owner* owner = nullptr;
  /// Body the collider belongs to (a trigger too), or null.
  BodyRecord* attached = nullptr;
  int layer = 0;
  bool shapeDirty = true;
  bool trigger = false;
  /// Contact callback bits (kCallContacts, kCallTriggerStay, kCallCollisionStay) the behaviours on the
  /// collider's object override, cached until the object's component list changes.
  uint32_t listenMask = 0;
  uint64_t listenStamp = ~0ull;
  /// World whose simulation holds the collider.
  PhysicsWorld::Impl* impl = nullptr;
  std::unique_ptr<Owner> ownOwner;
  std::unique_ptr<btCollisionShape> shape;
  /// World matrix of the collider transform when placed in a compound of another transform.
  Matrix4x4 seenMatrix;
  Vector3 builtScale{1, 1, 1};
  /// Squared lengths of the collider transform's axes, and whether they were mirrored, when its scale was
  /// last found to be builtScale; while they stay put the scale needs no new look (see ScaleChanged).
  Vector3 checkedAxes;
  bool checkedMirrored = false;
  bool scaleChecked = false;
  float volume = 1;
  /// Shape frame relative to the collider's transform (unscaled).
  btTransform shapeInTransform = btTransform::getIdentity();
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
};

/// Per-body state.
struct BodyRecord {
  Rigidbody* rb = nullptr;
  /// Pose a kinematic body moves to during the next step.
  bool hasMovePosition = false, hasMoveRotation = false, movedByTarget = false;
  /// Same as ColliderRecord::listenMask, for the body's object.
  uint32_t listenMask = 0;
  int depth = 0;
  Owner owner;
  uint64_t listenStamp = ~0ull;
  Vector3 movePosition;
  Quaternion moveRotation;
  std::vector<ColliderRecord*> attachedColliders;
  std::vector<JointRecord*> joints;
  btVector3 localInertia{1, 1, 1};
};

/// Per-joint state.
struct JointRecord {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* own = nullptr;
  BodyRecord* other = nullptr;
  bool dirty = true;
  bool driveDirty = true;
  bool framesKnown = false;
  bool broken = false;
  /// Whether `feedback` is being filled (see EnableLoad).
  bool recording = false;
  /// Someone asked for the current force or torque: recording stays on through rebuilds.
  bool loadAsked = false;
  float springForce = 0;
  /// Load the solver applied in the last step.
  btJointFeedback feedback;
  /// Joint frame in the own transform's space and in the connected transform's (or world) space.
  btTransform frameOwn = btTransform::getIdentity();
  btTransform frameOther = btTransform::getIdentity();
};

/// Backend of the current world, made on first use.
PhysicsWorld::Impl& CurrentImpl();
/// Backend of the current world if it has one.
PhysicsWorld::Impl* FindImpl();

/// Key of an unordered pair of colliders.
uint64_t PhysicsPairKey(const Collider* a, const Collider* b);

/// Force and torque (about the anchor) a joint's constraint applied to its own body in the last step.
void JointLoad(const JointRecord& jr, btVector3& force, btVector3& torque);
/// Whether a joint can break by force or torque.
bool Breakable(const Joint& j);
/// Starts recording the load of a built joint's constraint; it reads zero until the next step.
void EnableLoad(JointRecord& jr);

/// Builds the Bullet shape of a collider at the given lossy scale; returns its volume.
float BuildShape(ColliderRecord& rec, Vector3 scale, bool forBody);
/// World pose of a collider's shape.
btTransform ShapeWorldPose(const ColliderRecord& rec);

}  // namespace engine::detail

namespace engine {

/// Backend state of a PhysicsWorld.
struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& self);
  ~Impl();

  PhysicsWorld& self;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<detail::TriggerPairs> triggerPairs;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<detail::BodyRecord>> bodies;
  std::vector<std::unique_ptr<detail::ColliderRecord>> colliders;
  std::vector<std::unique_ptr<detail::JointRecord>> joints;
  std::unordered_map<const GameObject*, detail::BodyRecord*> bodyByObject;
  std::vector<detail::Owner*> dirtyOwners;
  bool bodyOrderDirty = true;
  /// Matrix version of the settings the filters were last computed from.
  int matrixVersion = -1;
  /// Transform::changeCount() when the poses were last mirrored; no change since means nothing to do.
  uint64_t posesSyncedAt = ~uint64_t{0};
  /// Pairs of colliders that never collide (keys of detail::PhysicsPairKey).
  std::unordered_set<uint64_t> ignoredPairs;
  float dampingStep = -1;
  Vector3 gravity{0, -9.81f, 0};
  uint32_t stepIndex = 0;

  struct ContactPair {
    Ref<Collider> a, b;
    bool trigger = false;
    uint32_t lastStep = 0;
  };
  std::unordered_map<uint64_t, ContactPair> pairs;
  struct PendingExit {
    Ref<Collider> a, b;
    bool trigger;
  };
  std::vector<PendingExit> pendingExits;

  /// Settings of this world.
  const PhysicsSettings& settings() const { return self.settings_; }
  /// Whether two layers collide under this world's matrix.
  bool LayersCollide(int a, int b) const { return (self.settings_.layerCollisionMasks[a & 31] >> (b & 31)) & 1u; }
  /// Whether Physics::IgnoreCollision was asked for the pair.
  bool Ignored(const Collider* a, const Collider* b) const {
    return !ignoredPairs.empty() && ignoredPairs.count(detail::PhysicsPairKey(a, b)) != 0;
  }
  /// Drops the ignored pairs of a collider that leaves the simulation.
  void ForgetIgnores(const Collider* c);

  // Registration.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void Reattach(detail::ColliderRecord& rec);
  detail::BodyRecord* FindBodyFor(const Transform* t) const;
  void DetachFromOwner(detail::ColliderRecord& rec);
  void MarkDirty(detail::Owner& owner);
  void TakeOutOfWorld(detail::Owner& owner);
  void DropJointsOf(detail::BodyRecord& body);
  void RemoveConstraint(detail::JointRecord& jr);
  void ForgetPairsOf(Collider* c);

  // Building.
  void Rebuild(detail::Owner& owner);
  void BuildJoint(detail::JointRecord& jr);
  void ApplyDrive(detail::JointRecord& jr);
  void ApplyBodySettings(detail::BodyRecord& body);
  void ApplyDamping(detail::BodyRecord& body, float dt);
  void RefreshFilters();
  void Refilter(detail::Owner& owner);
  bool ShouldCollide(const detail::Owner& a, const detail::Owner& b) const;

  // Stepping.
  void SyncTransforms();
  void PreStep(float dt);
  void WriteBack();
  void DispatchContacts();
  void CheckJointBreaks();
  /// Contact callback bits the behaviours of the collider's object and of its body's object override.
  uint32_t ListenMask(detail::ColliderRecord& rec);
  bool Listens(detail::ColliderRecord& rec) { return (ListenMask(rec) & kCallContacts) != 0; }
  /// Whether the collider's transform now has another scale than its shape was built for.
  static bool ScaleChanged(detail::ColliderRecord& rec);
  /// Set while a step syncs: the step updates the boxes of awake objects itself.
  bool stepping = false;
};

}  // namespace engine

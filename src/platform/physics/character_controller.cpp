#include "platform/physics/character_controller.h"

#include "platform/engine/reflect.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_COMPONENT(CharacterController, Collider) {
  type.fields<&Self::height, &Self::radius, &Self::slopeLimit, &Self::stepOffset, &Self::skinWidth,
              &Self::minMoveDistance>()
      .nonNegative<&Self::height, &Self::radius, &Self::stepOffset, &Self::skinWidth, &Self::minMoveDistance>();
}

physics::CharacterSettings CharacterController::Settings() const {
  *tree_ = Tree();
  return {{*this}, transform().position(), center, object().layer(), true, *tree_};
}

physics::Shape CharacterController::shape() const { return physics::Shape::Capsule(radius, height); }

physics::ColliderId CharacterController::Create(physics::PhysicsScene& scene) {
  *pose_ = {transform().position(), Quat::identity()};
  return scene.CreateCharacter(Settings());
}

void CharacterController::Refresh() {
  if (!live()) return;
  *layer_ = object().layer();
  *pose_ = {transform().position(), Quat::identity()};
  world().service<PhysicsService>().scene().SetCharacterSettings(*id_, Settings());
}

void CharacterController::SyncPose(physics::PhysicsScene&) {
  // Only a teleport by code: Move keeps the pose up to date itself.
  if (transform().position() != pose_->position) Refresh();
}

CollisionFlags CharacterController::Move(Vec3 motion) {
  if (!live() || !isActiveAndEnabled()) return physics::CollisionNone;
  auto& service = world().service<PhysicsService>();
  physics::PhysicsScene& scene = service.scene();
  // Taken before the transform changes, so velocity comes from the distance really covered: 0.1
  // units in a 0.02 s frame give 5 per second, however long the requested motion was.
  Vec3 start = transform().position();
  scene.SetCharacterSettings(*id_, Settings());  // height, radius, centre or a teleport may have changed
  if (motion.magnitude() < minMoveDistance) motion = Vec3{};
  CollisionFlags flags = scene.MoveCharacter(*id_, motion);
  Vec3 end = scene.GetCharacterSettings(*id_)->position;
  // pose_ is read back from the transform below, the same value SyncPose compares, so this move is
  // not mistaken for a teleport.
  transform().setPosition(end);
  *pose_ = {transform().position(), Quat::identity()};
  float dt = world().time.deltaTime;
  *velocity_ = dt > 0 ? (end - start) / dt : Vec3{};

  // Callbacks may move this controller again: work from a copy.
  std::vector<physics::ControllerHit> hits = scene.GetCharacterHits(*id_);
  // The shared pointers keep each component alive while a callback destroys it; the destroyed()
  // test then skips it.
  std::vector<std::shared_ptr<Component>> receivers = object().components();
  for (const physics::ControllerHit& h : hits) {
    // Looked up for each hit, since an earlier callback may have removed that collider.
    Collider* other = service.FindCollider(h.collider);
    if (!other) continue;
    ControllerHit hit{this, other, h.point, h.normal, h.moveDirection, h.moveLength};
    for (const auto& c : receivers)
      if (!c->destroyed()) c->OnControllerColliderHit(hit);
  }
  return flags;
}

bool CharacterController::isGrounded() const {
  auto* s = world().findService<PhysicsService>();
  return s && live() && s->scene().IsCharacterGrounded(*id_);
}

CollisionFlags CharacterController::collisionFlags() const {
  auto* s = world().findService<PhysicsService>();
  return s && live() ? s->scene().GetCharacterFlags(*id_) : physics::CollisionNone;
}

}  // namespace norvo

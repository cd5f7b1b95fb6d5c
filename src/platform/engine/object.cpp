#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/world.h"

namespace norvo {

namespace detail {
// Gives out the flag's address rather than its value, so a holder can see a later change. A
// transform has no flag of its own and shares its object's.
const bool* destroyedFlag(const SceneObject* o) { return &o->destroyed_; }
const bool* destroyedFlag(const Component* c) { return &c->destroyed_; }
const bool* destroyedFlag(const Transform* t) { return &t->object().destroyed_; }
}  // namespace detail

// ---- Transform ---------------------------------------------------------------------------

void Transform::recompute() const {
  // The same arithmetic as composing on every call, so a kept pose is the very same numbers.
  const Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    const WorldPose& up = parent_->cached();
    world_ = {up.matrix * local, up.rotation * localRotation_, up.matrix.MultiplyPoint3x4(localPosition_),
              Scale(up.scale, localScale_)};
  } else {
    world_ = {local, localRotation_, localPosition_, localScale_};
  }
  stale_ = false;
  inverseStale_ = true;
}

void Transform::poseChanged() {
  ++poseVersion_;
  if (stale_) return;
  stale_ = true;
  if (watched_ && owner_->registered_) owner_->world().poseMoved(*owner_);
  for (Transform* child : children_) child->poseChanged();
}

Mat4 Transform::worldToLocalMatrix() const {
  const Mat4& m = localToWorldMatrix();
  if (inverseStale_) {
    inverse_ = m.inverse();
    inverseStale_ = false;
  }
  return inverse_;
}

void Transform::setPosition(Vec3 p) { assign(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::setRotation(Quat q) { assign(localRotation_, (parent_ ? parent_->rotation().inverse() * q : q).normalized()); }

void Transform::Translate(Vec3 delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vec3 euler, bool worldSpace) {
  Quat r = Quat::Euler(euler);
  if (worldSpace) setRotation(r * rotation());
  else setLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  Vec3 d = worldPoint - position();
  // The limit is on squared length, so a target within about 1e-6 units gives no usable direction
  // and the rotation stays as it was.
  if (d.sqrMagnitude() > 1e-12f) setRotation(Quat::LookRotation(d, up));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Walks a path such as "Arm/Hand" one level of direct children at a time; an empty path yields
// this transform. Inactive children count, destroyed ones do not. The first match at each level is
// final: if two children are called "Arm" and just the second has a "Hand", the result is null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_->name == part && !c->owner_->destroyed()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// A transform counts as its own child here, which is what lets SetParent refuse to parent an
// object to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

// The index refers to the list after this transform has been taken out. With A, B, C, moving A to
// 1 gives B, A, C, and moving it to 9 puts it last. Roots are left alone.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    owner_->world().log().Error("Cannot make \"" + owner_->name + "\" a child of its own descendant");
    return;
  }
  SceneObject& self = *owner_;
  World& world = self.world();
  const bool wasActive = self.activeInHierarchy();
  Scene* oldScene = self.scene();
  Vec3 p = position();
  Quat q = rotation();
  Vec3 s = lossyScale();

  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  parent_ = parent;
  poseChanged();
  world.hierarchyChanged();
  self.refreshActiveChain();
  if (parent) {
    parent->children_.push_back(this);
    if (self.registered_) world.setRootScene(self, nullptr);
  } else if (self.registered_) {
    world.setRootScene(self, oldScene);
  }
  if (worldPositionStays) {
    setPosition(p);
    setRotation(q);
    Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    setLocalScale({div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)});
  }
  if (self.registered_) {
    const bool isActive = self.activeInHierarchy();
    if (!wasActive && isActive) world.activate(self);
    else if (wasActive && !isActive) world.deactivate(self);
  }
}

// ---- SceneObject -------------------------------------------------------------------------

ObjectTag& ObjectTag::operator=(std::string value) {
  if (value == value_) return *this;
  std::string old = std::exchange(value_, std::move(value));
  if (owner_->registered_ && !owner_->destroyed_) owner_->world().retagged(*owner_, old);
  return *this;
}

SceneObject::SceneObject(World& world, std::string n) : name(std::move(n)), world_(&world), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  layer_ = std::clamp(layer, 0, 31);
  world_->layerChanged();
}

// The root's scene_ decides for the whole tree, so moving a root between scenes needs no update of
// its descendants.
Scene* SceneObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->object().scene_;
}

void SceneObject::refreshActiveChain() {
  const Transform* parent = transform_.parent();
  const bool chain = activeSelf_ && (!parent || parent->object().activeChain_);
  if (chain == activeChain_) return;  // the descendants follow the old value already
  // Must be set before the recursion, because each child computes its own state from this value.
  activeChain_ = chain;
  for (const auto& c : components_) c->refreshTicking();
  for (Transform* child : transform_.children()) child->object().refreshActiveChain();
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  refreshActiveChain();
  if (!registered_) return;
  // Under an inactive parent both readings are false, so the world is not told; activeSelf_ still
  // takes effect once the parent becomes active.
  const bool now = activeInHierarchy();
  if (!was && now) world_->activate(*this);
  else if (was && !now) world_->deactivate(*this);
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
  // Returns the earliest added live component whose type is, or derives from, the requested one.
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type().isA(type)) return c.get();
  return nullptr;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (type.abstract()) {
    world_->log().Error("Cannot add component " + type.name() + ": it is abstract");
    return nullptr;
  }
  std::shared_ptr<Component> c = type.create();
  c->type_ = &type;  // known here; found from the class it would cost a registry look-up
  c->object_ = this;
  components_.push_back(c);
  if (registered_) world_->addComponentLive(*this, c);
  return c.get();
}

void SceneObject::visit(bool includeInactive, const std::function<void(const SceneObject&)>& fn) const {
  // An inactive registered object hides its whole subtree. Unregistered trees are walked in full
  // whatever their active state.
  if (!includeInactive && !activeInHierarchy() && registered_) return;
  fn(*this);
  for (const Transform* child : transform_.children()) child->object().visit(includeInactive, fn);
}

int SceneObject::deliverMessage(std::string_view method, const std::vector<std::any>& args) {
  int delivered = 0;
  // A receiver may add or remove components; walk a copy.
  auto list = components_;
  for (const auto& c : list) {
    if (c->destroyed_) continue;
    const MethodInfo* m = c->type().findMethod(method, static_cast<int>(args.size()));
    if (!m) continue;
    // A method matches by name and argument count first; if the argument types then fail, that is
    // logged and not counted as delivered.
    if (m->invoke(*c, args)) ++delivered;
    else world_->log().Error("SendMessage " + std::string(method) + " on " + c->type().name() +
                             ": the arguments do not match");
  }
  return delivered;
}

static void reportNoReceiver(SceneObject& o, std::string_view method, SendMessageOptions options, int delivered) {
  if (delivered == 0 && options == SendMessageOptions::RequireReceiver)
    o.world().log().Error("SendMessage " + std::string(method) + " has no receiver!");
}

void SceneObject::SendMessage(std::string_view method, std::vector<std::any> args, SendMessageOptions options) {
  reportNoReceiver(*this, method, options, deliverMessage(method, args));
}

void SceneObject::BroadcastMessage(std::string_view method, std::vector<std::any> args, SendMessageOptions options) {
  int delivered = 0;
  std::vector<SceneObject*> targets;
  // Targets are gathered before any delivery, because a receiver may reparent or destroy objects
  // while the tree would still be being walked.
  visit(false, [&](const SceneObject& o) { targets.push_back(const_cast<SceneObject*>(&o)); });
  // The report at the end uses this object, so it must outlive receivers that drop other owners.
  // This requires the object to be held by a shared_ptr.
  auto keep = shared_from_this();
  for (SceneObject* o : targets)
    if (!o->destroyed_) delivered += o->deliverMessage(method, args);
  reportNoReceiver(*this, method, options, delivered);
}

void SceneObject::SendMessageUpwards(std::string_view method, std::vector<std::any> args,
                                     SendMessageOptions options) {
  int delivered = 0;
  // Starts with this object itself and, unlike BroadcastMessage, does not skip inactive ones.
  for (Transform* t = &transform_; t; t = t->parent()) delivered += t->object().deliverMessage(method, args);
  reportNoReceiver(*this, method, options, delivered);
}

// ---- Component -----------------------------------------------------------------------------

World& Component::world() const { return object_->world(); }

const TypeInfo& Component::type() const {
  if (!type_) {
    // typeid sees the dynamic class only once construction is finished; a call from a base
    // constructor would cache the wrong type for good. Unregistered classes fall back to
    // Component's own entry.
    type_ = TypeRegistry::Instance().find(std::type_index(typeid(*this)));
    if (!type_) type_ = TypeRegistry::Instance().find<Component>();
  }
  return *type_;
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  refreshTicking();
  // Without a registered owner just the flag is kept.
  if (!object_ || !object_->registered_ || destroyed_) return;
  if (enabled) world().enableComponent(*this);
  else world().disableComponent(*this);
}


void Component::SendMessage(std::string_view method, std::vector<std::any> args, SendMessageOptions options) const {
  object_->SendMessage(method, std::move(args), options);
}

void Component::Invoke(std::string_view method, float delay) {
  world().scheduler().invoke(*this, std::string(method), delay, -1, nullptr);
}
void Component::InvokeRepeating(std::string_view method, float delay, float period) {
  // Clamping keeps a negative period from looking like the -1 that Invoke passes for a single
  // call.
  world().scheduler().invoke(*this, std::string(method), delay, std::max(0.0f, period), nullptr);
}
void Component::timerOfOtherClass(std::string_view method) const {
  world().log().Error("Trying to Invoke method: " + type().name() + "." + std::string(method) +
                      " couldn't be called: it is a method of another class.");
}
void Component::startTimer(std::string_view method, float delay, float period, void (*call)(Component&)) {
  // Passes a direct function along with the name, where Invoke and InvokeRepeating supply the name
  // alone; the period goes through unclamped.
  world().scheduler().invoke(*this, std::string(method), delay, period, call);
}
void Component::CancelInvoke() { world().scheduler().cancelInvoke(*this, ""); }
void Component::CancelInvoke(std::string_view method) { world().scheduler().cancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const { return world().scheduler().isInvoking(*this, method); }

RoutineId Component::StartCoroutine(Routine routine) { return world().scheduler().start(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { world().scheduler().stop(id); }
void Component::StopAllCoroutines() { world().scheduler().stopAll(*this); }

}  // namespace norvo

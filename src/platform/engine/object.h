#pragma once
// Scene objects: a name, a tag, a layer (0-31), an active flag, a transform in a parent/child
// hierarchy, and components. Objects are owned by their world; game code holds Refs.
#include <any>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <ostream>

#include "platform/engine/component.h"
#include "platform/engine/reflection.h"
#include "platform/math/matrix.h"

namespace norvo {

class Scene;
class SceneObject;

// Position, rotation and scale relative to the parent, and the hierarchy itself.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vec3 p) { assign(localPosition_, p); }
  void setLocalRotation(Quat q) { assign(localRotation_, q.normalized()); }
  void setLocalScale(Vec3 s) { assign(localScale_, s); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::Euler(e)); }

  Vec3 position() const { return cached().position; }
  Quat rotation() const { return cached().rotation; }
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const { return cached().scale; }
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
  }
  // Advances whenever its world pose may have changed (it, or a parent, moved, or it changed
  // parents): whoever keeps a copy of the pose compares it with the one the copy was taken at.
  uint64_t poseVersion() const {
    (void)cached();  // a pose read after this is what the number stands for
    return poseVersion_;
  }

  // From now on its moves, and its parents', list its object in its world's TakeMovedObjects:
  // a service that keeps copies of many world poses then visits only the ones that moved.
  // It is a pose read (poseVersion) that makes the next move count.
  void Watch() { watched_ = true; }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Mat4 localToWorldMatrix() const { return cached().matrix; }
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
  Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::up());

  Transform* parent() const { return parent_; }
  Transform& root();
  // Keeps the world pose when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path of names separated by '/'; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

 private:
  friend class SceneObject;
  friend class World;
  // The world pose composed from the local values up the parents. Kept between reads: most
  // objects of a level never move, and many are asked for their pose every step.
  struct WorldPose {
    Mat4 matrix;
    Quat rotation;
    Vec3 position;
    Vec3 scale;
  };
  const WorldPose& cached() const {
    if (stale_) recompute();
    return world_;
  }
  void recompute() const;
  // Sets a local value; one set to the very same bits again moves nothing (doors and the like
  // set their pose every frame whether it changed or not).
  template <class V>
  void assign(V& field, const V& value) {
    if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
    field = value;
    poseChanged();
  }
  // Its pose and every descendant's are to be composed again. A stale transform's descendants
  // are all stale already (a pose is composed only after its parent's), so the walk stops there.
  void poseChanged();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
  mutable WorldPose world_;
  mutable Mat4 inverse_;
  mutable bool stale_ = true;
  mutable bool inverseStale_ = true;
  bool watched_ = false;
  uint64_t poseVersion_ = 0;
};

// An object's tag. The world keeps its live objects by tag, so a change goes through here.
class ObjectTag {
 public:
  explicit ObjectTag(SceneObject& owner) : owner_(&owner) {}
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }
  ObjectTag& operator=(std::string value);
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  friend bool operator==(const ObjectTag& a, std::string_view b) { return a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const ObjectTag& t) { return out << t.value_; }

 private:
  SceneObject* owner_;
  std::string value_ = "Untagged";
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(World& world, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  std::string name;
  ObjectTag tag{*this};

  int layer() const { return layer_; }
  void setLayer(int layer);  // clamped to 0..31

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const;  // the scene of its root; nullptr for templates
  uint64_t instanceId() const { return id_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return registered_ && !destroyed_ && activeChain_; }
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }
  bool isTemplate() const { return isTemplate_; }
  // Data path of the template this object is (or was copied from); "" for plain scene objects.
  const std::string& templatePath() const { return templatePath_; }

  // Components, in the order they were added.
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;  // self first, then depth first
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;  // self first, then upwards
  Component* GetComponent(const TypeInfo& type) const;

  // Adds a component; on a live active object it is created (and enabled) at once.
  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);

  // Calls the named method on every component of this object that has it (enabled or not).
  // With RequireReceiver, nobody answering logs an error. The forms that take a member name
  // the message by it (see Component::SendMessage).
  void SendMessage(std::string_view method, std::vector<std::any> args = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  // This object and then its descendants (active ones only).
  void BroadcastMessage(std::string_view method, std::vector<std::any> args = {},
                        SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  // This object and then its ancestors.
  void SendMessageUpwards(std::string_view method, std::vector<std::any> args = {},
                          SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  template <auto Method, class... A>
  void SendMessage(A&&... args) {
    SendMessage(messageName<Method>(), detail::MessageArgs<Method>(std::forward<A>(args)...));
  }
  template <auto Method, class... A>
  void BroadcastMessage(A&&... args) {
    BroadcastMessage(messageName<Method>(), detail::MessageArgs<Method>(std::forward<A>(args)...));
  }
  template <auto Method, class... A>
  void SendMessageUpwards(A&&... args) {
    SendMessageUpwards(messageName<Method>(), detail::MessageArgs<Method>(std::forward<A>(args)...));
  }

  Ref<SceneObject> ref() { return Ref<SceneObject>(weak_from_this()); }

 private:
  friend class World;
  friend class Component;
  friend class Transform;
  friend class ObjectTag;
  friend const bool* detail::destroyedFlag(const SceneObject*);
  friend const bool* detail::destroyedFlag(const Transform*);
  friend class ObjectBuilder;
  friend class TemplateLibrary;
  friend std::vector<std::shared_ptr<SceneObject>> CloneTree(World&, SceneObject&);
  int deliverMessage(std::string_view method, const std::vector<std::any>& args);
  template <auto Method>
  static std::string_view messageName() {
    (void)detail::UseRecord<&detail::MessageUseProblem<Method>>::recorded;
    return detail::MemberName<Method>();
  }
  void visit(bool includeInactive, const std::function<void(const SceneObject&)>& fn) const;
  // Calls `each` with every component the object had as the walk began. Hooks called on the
  // way may add components; none is removed while a walk is under way.
  template <class F>
  void eachComponent(F&& each) const {
    for (size_t i = 0, n = components_.size(); i < n; ++i) each(*components_[i]);
  }
  // Brings activeChain_ of this object and its descendants up to date after a change above.
  void refreshActiveChain();

  World* world_;
  uint64_t id_ = 0;
  Transform transform_;
  int layer_ = 0;
  bool activeSelf_ = true;
  // This object and every ancestor are active themselves; kept by SetActive and SetParent,
  // as the per-frame passes ask it of every component.
  bool activeChain_ = true;
  bool isTemplate_ = false;
  bool registered_ = false;  // part of the live world (not a template or staging copy)
  bool destroyed_ = false;
  bool destroyPending_ = false;
  uint64_t liveOrder_ = 0;  // its place in the world's list of live objects
  bool movedListed_ = false;  // in the world's list of moved objects
  std::string templatePath_;
  Scene* scene_ = nullptr;  // only set on roots
  size_t rootSlot_ = 0;     // index in the scene's list of roots
  std::vector<std::shared_ptr<Component>> components_;
};

// ---- templates -------------------------------------------------------------------------

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  visit(includeInactive, [&](const SceneObject& o) {
    if (!found) found = o.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  visit(includeInactive, [&](const SceneObject& o) {
    auto v = o.GetComponents<T>();
    out.insert(out.end(), v.begin(), v.end());
  });
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->object().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* SceneObject::AddComponent() {
  const TypeInfo* type = TypeRegistry::Instance().find<T>();
  return type ? static_cast<T*>(AddComponent(*type)) : nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}
template <class T>
void Component::GetComponentUnlessSet(Ref<T>& field) const {
  if (!field) field = Ref<T>(GetComponent<T>());
}
inline Transform& Component::transform() const { return object_->transform(); }
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}
inline void Component::refreshTicking() { ticks_ = started_ && isActiveAndEnabled(); }

namespace detail {
template <class T>
std::weak_ptr<T> weakOf(T* target) {
  if (!target) return {};
  if constexpr (std::is_base_of_v<Component, T>) {
    return std::static_pointer_cast<T>(target->shared_from_this());
  } else if constexpr (std::is_same_v<T, SceneObject>) {
    return target->weak_from_this();
  } else {
    static_assert(std::is_same_v<T, Transform>, "Ref targets are objects, components or transforms");
    return std::shared_ptr<Transform>(target->object().shared_from_this(), target);
  }
}
}  // namespace detail

template <class T>
Ref<T>::Ref(T* target) : ptr_(detail::weakOf(target)), destroyed_(target ? detail::destroyedFlag(target) : nullptr) {}

}  // namespace norvo

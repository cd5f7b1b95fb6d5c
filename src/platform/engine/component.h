#pragma once
// Base of every component: the engine calls the lifecycle hooks below in a fixed order
// (creation order within each phase): Awake for every object of a loaded scene or instance,
// OnEnable, Start before the first per-frame call, then Update / LateUpdate / FixedUpdate /
// OnGUI each frame, OnDisable and OnDestroy. Inactive objects get none of them; a disabled
// component gets no per-frame calls.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

namespace norvo {

class SceneObject;
class Transform;
class World;
class TypeInfo;
class Collider;
struct Collision;
struct ControllerHit;

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  // A copy (instantiation) belongs to no object yet and has not been created or started.
  Component(const Component& other) : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const TypeInfo& type() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Messages by name to the components of this object (see SceneObject::SendMessage).
  void SendMessage(std::string_view method, std::vector<std::any> args = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;

  // Timers by method name, in seconds of scaled game time. They stop with the object.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float period);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  // Runs the routine at once up to its first wait; it stops when this object is deactivated
  // or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

  // Contact hooks, delivered by the physics service to the components of both objects.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnControllerColliderHit(const ControllerHit&) {}
  // The animator's inverse-kinematics pass.
  virtual void OnAnimatorIK(int /*layer*/) {}

 private:
  friend class SceneObject;
  friend class World;
  friend const bool* detail::destroyedFlag(const Component*);
  friend class ObjectBuilder;
  friend class TemplateLibrary;
  friend std::vector<std::shared_ptr<SceneObject>> CloneTree(World&, SceneObject&);
  SceneObject* object_ = nullptr;
  mutable const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableDelivered_ = false;  // OnEnable ran and OnDisable is owed
  bool started_ = false;
  bool destroyed_ = false;
  bool destroyPending_ = false;
  size_t order_ = 0;  // index in the world's creation-order list
};

}  // namespace norvo

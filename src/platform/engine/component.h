#pragma once
// Base of every component: the engine calls the lifecycle hooks below in a fixed order
// (creation order within each phase): Awake for every object of a loaded scene or instance,
// OnEnable, Start before the first per-frame call, then Update / LateUpdate / FixedUpdate /
// OnGUI each frame, OnDisable and OnDestroy. Inactive objects get none of them; a disabled
// component gets no per-frame calls. OnApplicationQuit is not one of them: it reaches every
// live component. A hook that throws is logged and the others still run.
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/member.h"
#include "platform/engine/ref.h"
#include "platform/engine/reflection.h"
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

// The hooks the world calls on every live component each frame (or physics step).
enum class FrameHook : uint8_t { Update, LateUpdate, FixedUpdate, OnGUI };
inline constexpr size_t kFrameHooks = 4;
constexpr uint8_t HookBit(FrameHook h) { return static_cast<uint8_t>(1u << static_cast<unsigned>(h)); }

namespace detail {
// The arguments of a message, converted here to the parameters of the method that names it.
template <auto Method, class... A>
std::vector<std::any> MessageArgs(A&&... args) {
  using Params = typename MemberOf<decltype(Method)>::Params;
  static_assert(sizeof...(A) == std::tuple_size_v<Params>, "a message takes every argument of its method");
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return std::vector<std::any>{std::any(static_cast<std::decay_t<std::tuple_element_t<I, Params>>>(args))...};
  }(std::index_sequence_for<A...>{});
}
}  // namespace detail

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  // A copy (instantiation) belongs to no object yet and has not been created or started.
  Component(const Component& other)
      : std::enable_shared_from_this<Component>(), type_(other.type_), enabled_(other.enabled_) {}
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
  // A reference the data left empty becomes this object's own component of its type.
  template <class T>
  void GetComponentUnlessSet(Ref<T>& field) const;

  // Messages by name to the components of this object (see SceneObject::SendMessage). Code
  // names the method instead: `SendMessage<&DamageManager::DirectDamage>(pack)` reaches the same
  // receivers (every component answering "DirectDamage"), with the arguments converted to the
  // method's parameters here; the method is registered on its class (checked at start-up).
  void SendMessage(std::string_view method, std::vector<std::any> args = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;
  template <auto Method, class... A>
  void SendMessage(A&&... args) const {
    SendMessage<Method>(SendMessageOptions::DontRequireReceiver, std::forward<A>(args)...);
  }
  template <auto Method, class... A>
  void SendMessage(SendMessageOptions options, A&&... args) const {
    (void)detail::UseRecord<&detail::MessageUseProblem<Method>>::recorded;
    SendMessage(detail::MemberName<Method>(), detail::MessageArgs<Method>(std::forward<A>(args)...), options);
  }

  // Timers by method name, in seconds of scaled game time. They stop with the object. Data
  // names a registered method; code names the member, `Invoke<&Grenade::Explode>(FuseTime)`,
  // which is called directly and answers to its name like any other timer.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float period);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;
  template <auto Method>
  void Invoke(float delay) {
    if (isA<Method>()) startTimer(detail::MemberName<Method>(), delay, -1, &callMember<Method>);
  }
  template <auto Method>
  void InvokeRepeating(float delay, float period) {
    if (isA<Method>()) startTimer(detail::MemberName<Method>(), delay, period < 0 ? 0 : period, &callMember<Method>);
  }
  template <auto Method>
  void CancelInvoke() {
    CancelInvoke(detail::MemberName<Method>());
  }
  template <auto Method>
  bool IsInvoking() const {
    return IsInvoking(detail::MemberName<Method>());
  }

  // Runs the routine at once up to its first wait; it stops when this object is deactivated
  // or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame hooks' own bodies only tell the world that the class has none, so that it
  // stops walking to it every frame; an override never calls them.
  virtual void Update() { noHooks_ |= HookBit(FrameHook::Update); }
  virtual void LateUpdate() { noHooks_ |= HookBit(FrameHook::LateUpdate); }
  virtual void FixedUpdate() { noHooks_ |= HookBit(FrameHook::FixedUpdate); }
  virtual void OnGUI() { noHooks_ |= HookBit(FrameHook::OnGUI); }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Every live component, active or not, once the application is quitting (World::Quit).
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
  template <auto Method>
  static void callMember(Component& c) {
    using C = typename detail::MemberOf<decltype(Method)>::Class;
    static_assert(detail::MemberOf<decltype(Method)>::arity == 0, "a timer calls a method without arguments");
    (static_cast<C&>(c).*Method)();
  }
  // Whether this component has the member's class; logs the mistake when not.
  template <auto Method>
  bool isA() const {
    using C = typename detail::MemberOf<decltype(Method)>::Class;
    if (dynamic_cast<const C*>(this)) return true;
    timerOfOtherClass(detail::MemberName<Method>());
    return false;
  }
  void timerOfOtherClass(std::string_view method) const;
  // Brings ticks_ up to date after a change of any of the states it stands for.
  void refreshTicking();
  void startTimer(std::string_view method, float delay, float period, void (*call)(Component&));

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
  bool startOwed_ = false;  // waiting in the world's list of Starts owed
  // Started, enabled, not destroyed, on an object active in the hierarchy: it gets the
  // per-frame calls. Kept where those states change, as the per-frame passes ask it of every
  // component and the object is a second memory access.
  bool ticks_ = false;
  bool destroyed_ = false;
  bool destroyPending_ = false;
  size_t order_ = 0;     // index in the world's creation-order list
  size_t typeSlot_ = 0;  // index in the world's list of live components of its type
  // The per-frame hooks its class turned out not to have, and its index in each hook's list.
  uint8_t noHooks_ = 0;
  std::array<size_t, kFrameHooks> hookSlot_{};
};

}  // namespace norvo

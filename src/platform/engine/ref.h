#pragma once
// Weak references to scene objects, components and transforms. A Ref reads as empty once its
// target has been destroyed (at the end of the frame in which Destroy was called), so "test
// the reference before each use" is always safe. Copying a Ref never keeps its target alive.
#include <memory>
#include <type_traits>

namespace norvo {

class SceneObject;
class Component;
class Transform;

namespace detail {
// The flag that marks the target destroyed; each referable type answers for itself. Kept in
// the Ref so that a Ref of a type that is only declared can still be tested.
const bool* destroyedFlag(const SceneObject* o);
const bool* destroyedFlag(const Component* c);
const bool* destroyedFlag(const Transform* t);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined in engine.h helpers; needs the target's owning pointer
  Ref(std::weak_ptr<T> w) : ptr_(std::move(w)) {
    if (auto s = ptr_.lock()) destroyed_ = detail::destroyedFlag(s.get());
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.weak()), destroyed_(other.destroyedFlag()) {}

  // The target, or nullptr once it is gone.
  T* get() const {
    auto s = ptr_.lock();
    if (!s || *destroyed_) return nullptr;
    return s.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }
  const bool* destroyedFlag() const { return destroyed_; }

 private:
  std::weak_ptr<T> ptr_;
  const bool* destroyed_ = nullptr;  // valid while ptr_ can be locked
};

// A member that each copy of its component starts afresh (value-initialised) instead of
// copying: engine handles, caches and anything that must not be shared by instances.
template <class T>
struct PerInstance {
  T value{};
  PerInstance() = default;
  PerInstance(const PerInstance&) : value{} {}
  PerInstance& operator=(const PerInstance&) { return *this; }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
  T& operator*() { return value; }
  const T& operator*() const { return value; }
};

}  // namespace norvo

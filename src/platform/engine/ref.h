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
// Whether the target still counts as alive; each referable type answers for itself.
bool refAlive(const SceneObject* o);
bool refAlive(const Component* c);
bool refAlive(const Transform* t);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined in engine.h helpers; needs the target's owning pointer
  Ref(std::weak_ptr<T> w) : ptr_(std::move(w)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.weak()) {}

  // The target, or nullptr once it is gone.
  T* get() const {
    auto s = ptr_.lock();
    if (!s || !detail::refAlive(static_cast<const T*>(s.get()))) return nullptr;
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

 private:
  std::weak_ptr<T> ptr_;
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

#pragma once
// Timers by method name and timed sequences (routines) of one world. Timers stop when their
// component is destroyed; routines also stop when their object is deactivated.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/routine.h"

namespace norvo {

class World;
class Component;
class SceneObject;

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();

  RoutineId start(Component& owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Component& owner);
  // Stops the routines of every component of the object and its descendants.
  void stopAllIn(const SceneObject& object);
  size_t activeRoutines() const;
  // Ends every routine and timer (the world is going away).
  void clear();

  // `call` runs the timer directly (a timer set by member); without it the method is found by name.
  void invoke(Component& owner, std::string method, float delay, float period, void (*call)(Component&));
  void cancelInvoke(const Component& owner, std::string_view method);  // "" cancels all
  bool isInvoking(const Component& owner, std::string_view method) const;
  void forgetTimers(const Component& owner);

  // Phase hooks, called by the world.
  void afterUpdate();
  void beginFixedStep() { ++fixedStepsBegun_; }
  void afterFixedStep();
  void endOfFrame();

  // Called by the awaiters of routine.h from inside a routine being run by this scheduler.
  void suspend(std::coroutine_handle<> leaf, detail::WaitKind kind, double seconds, std::function<bool()> condition);

 private:
  struct Entry {
    RoutineId id = 0;
    std::weak_ptr<Component> owner;
    const Component* ownerRaw = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;
    detail::WaitKind kind = detail::WaitKind::NextFrame;
    double due = 0;
    uint64_t frame = 0;      // frame in which the wait began
    uint64_t fixedStep = 0;  // physics steps begun when the wait began
    std::function<bool()> condition;
    bool dead = false;
  };
  struct Timer {
    std::weak_ptr<Component> owner;
    const Component* ownerRaw = nullptr;
    std::string method;
    double due = 0;
    float period = -1;  // < 0: once
    void (*call)(Component&) = nullptr;
    bool dead = false;
  };
  void resume(Entry& e);
  template <class Pred>
  void resumeWhere(Pred ready);
  void sweep();

  World& world_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<Timer> timers_;
  Entry* running_ = nullptr;
  RoutineId nextId_ = 1;
  uint64_t fixedStepsBegun_ = 0;
};

}  // namespace norvo

/*
 * Runs the timers and routines of one world from its phase hooks. start runs a routine up to its
 * first wait; the awaiter then reaches suspend, which records on the running entry what it waits
 * for, and a later hook resumes it once that holds. Stopping or cancelling just marks an entry
 * dead, because the code asking may be running inside that entry; removal follows when no routine
 * is running or a pass ends. running_ links resume and suspend, so waits work only inside resume.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace norvo {

// Rethrows the exception in flight to learn its type. The routine then reaches its final suspend
// and counts as finished, so one awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine stopped with an error: ") + e.what());
  } catch (...) {
    Log::Error("A routine stopped with an unknown error");
  }
}

namespace detail {
// A coroutine handle does not tell which scheduler runs it, so the current world supplies it.
void suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> condition) {
  World* w = World::Current();
  if (!w) {
    Log::Error("A routine waited outside of any world; it will not resume");
    return;
  }
  w->scheduler().suspend(h, kind, seconds, std::move(condition));
}
}  // namespace detail

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  // Dropping an entry destroys its root Routine and with it the suspended coroutine frame.
  entries_.clear();
  timers_.clear();
}

// Returns 0 when nothing was started; real ids begin at 1. The first stretch runs before this
// returns, so an id may belong to a routine that has already finished.
RoutineId Scheduler::start(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (!owner.object().activeInHierarchy() || owner.destroyed()) {
    world_.log().Error("Coroutine couldn't be started because the object \"" + owner.object().name +
                       "\" is inactive");
    return 0;
  }
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner.weak_from_this();
  e->ownerRaw = &owner;
  // Must come before the move, which empties routine.
  e->leaf = routine.handle();
  e->root = std::move(routine);
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  resume(ref);
  // Read before sweep, which frees the entry if the routine has already ended.
  RoutineId id = ref.id;
  if (!running_) sweep();
  return id;
}

// Resumes the innermost waiting coroutine; as each finishes, its final awaiter passes control to
// the one awaiting it, so the entry ends when root is done. The previous running_ is restored
// because routines nest: if A starts B, A's next wait must land on A's entry.
void Scheduler::resume(Entry& e) {
  World::Scope scope(world_);
  Entry* previous = running_;
  running_ = &e;
  e.leaf.resume();
  running_ = previous;
  if (e.root.done()) e.dead = true;
}

// An entry holds one wait at a time, so each call overwrites the last. With time at 10,
// WaitSeconds{1.5f} gives a due of 11.5.
void Scheduler::suspend(std::coroutine_handle<> leaf, detail::WaitKind kind, double seconds,
                        std::function<bool()> condition) {
  if (!running_) {
    world_.log().Error("A routine must be started with StartCoroutine before it can wait");
    return;
  }
  Entry& e = *running_;
  e.leaf = leaf;
  e.kind = kind;
  e.frame = world_.time.frameCount;
  e.fixedStep = fixedStepsBegun_;
  e.condition = std::move(condition);
  if (kind == detail::WaitKind::Seconds) e.due = world_.time.time + seconds;
  else if (kind == detail::WaitKind::RealSeconds) e.due = world_.time.realtimeSinceStartup + seconds;
}

void Scheduler::stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) e->dead = true;
  if (!running_) sweep();
}

void Scheduler::stopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e->ownerRaw == &owner) e->dead = true;
  if (!running_) sweep();
}

// Climbs from each owner to the top of its hierarchy, so a routine on Car/Wheel is stopped when
// object is Wheel or Car. Routines whose owner no longer exists are ended too.
void Scheduler::stopAllIn(const SceneObject& object) {
  for (auto& e : entries_) {
    auto owner = e->owner.lock();
    if (!owner) {
      e->dead = true;
      continue;
    }
    for (const Transform* t = &owner->transform(); t; t = t->parent())
      if (&t->object() == &object) e->dead = true;
  }
  if (!running_) sweep();
}

size_t Scheduler::activeRoutines() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; }));
}

void Scheduler::sweep() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                 entries_.end());
}

// The count is fixed first, so routines started during the pass are not examined in it. The locked
// owner keeps the component alive while its routine runs.
template <class Pred>
void Scheduler::resumeWhere(Pred ready) {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    auto owner = e.owner.lock();
    if (!owner || owner->destroyed()) {
      e.dead = true;
      continue;
    }
    if (ready(e)) resume(e);
  }
  sweep();
}

void Scheduler::afterUpdate() {
  const uint64_t frame = world_.time.frameCount;
  const double now = world_.time.time, real = world_.time.realtimeSinceStartup;

  // Timers by method name.
  size_t n = timers_.size();
  // Timers are indexed afresh each time, and method and call copied out, because a timed method
  // may add timers and reallocate the vector.
  for (size_t i = 0; i < n; ++i) {
    if (timers_[i].dead || now < timers_[i].due) continue;
    auto owner = timers_[i].owner.lock();
    if (!owner || owner->destroyed()) {
      timers_[i].dead = true;
      continue;
    }
    std::string method = timers_[i].method;
    void (*call)(Component&) = timers_[i].call;
    // Updated before the call, so the method can cancel its own timer. With due 2 and period 0.5,
    // firing at 2.1 sets 2.5; firing at 3.2 sets 3.2, so missed beats are dropped. A period of 0
    // fires on every pass.
    if (timers_[i].period < 0) timers_[i].dead = true;
    else timers_[i].due = timers_[i].period > 0 ? std::max(timers_[i].due + timers_[i].period, now) : now;
    if (call) {
      call(*owner);
      continue;
    }
    const MethodInfo* m = owner->type().findMethod(method, 0);
    if (!m) {
      world_.log().Error("Trying to Invoke method: " + owner->type().name() + "." + method + " couldn't be called.");
      timers_[i].dead = true;
      continue;
    }
    m->invoke(*owner, {});
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }), timers_.end());

  resumeWhere([&](const Entry& e) {
    // A wait never ends in the frame it began: WaitSeconds{0} begun in frame 7 resumes in frame 8
    // at the earliest.
    if (e.frame >= frame) return false;
    switch (e.kind) {
      case detail::WaitKind::Seconds: return now >= e.due;
      case detail::WaitKind::RealSeconds: return real >= e.due;
      case detail::WaitKind::NextFrame: return true;
      case detail::WaitKind::Condition: return e.condition && e.condition();
      default: return false;
    }
  });
}

// Relies on beginFixedStep having raised the counter: a wait begun at 4 passes once it is 5.
void Scheduler::afterFixedStep() {
  // A wait begun inside this step (in FixedUpdate, or by a routine resumed here) is for the next.
  resumeWhere([this](const Entry& e) { return e.kind == detail::WaitKind::FixedStep && e.fixedStep < fixedStepsBegun_; });
}

void Scheduler::endOfFrame() {
  // Needs no frame check: the pass visits each entry once, so a routine that waits for the end of
  // frame again stays suspended until the next call.
  resumeWhere([](const Entry& e) { return e.kind == detail::WaitKind::EndOfFrame; });
}

// Nothing runs here, even with a zero or negative delay; the earliest call is in afterUpdate.
// Repeated calls add separate timers.
void Scheduler::invoke(Component& owner, std::string method, float delay, float period, void (*call)(Component&)) {
  Timer t;
  t.owner = owner.weak_from_this();
  t.ownerRaw = &owner;
  t.method = std::move(method);
  t.call = call;
  t.due = world_.time.time + std::max(0.0f, delay);
  t.period = period;
  timers_.push_back(std::move(t));
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view method) {
  for (auto& t : timers_)
    if (t.ownerRaw == &owner && (method.empty() || t.method == method)) t.dead = true;
}

// A one-shot timer is marked dead before its method runs, so it no longer counts inside that
// method.
bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
    return !t.dead && t.ownerRaw == &owner && (method.empty() || t.method == method);
  });
}

void Scheduler::forgetTimers(const Component& owner) { cancelInvoke(owner, ""); }

}  // namespace norvo

#include "platform/engine/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/engine/data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/template_library.h"

namespace norvo {

namespace {
// One per thread, so worlds ticked on different threads do not replace each other as the current
// one.
thread_local World* g_current = nullptr;

// A variable that is set but empty counts as unset.
std::string defaultDataDir() {
  if (const char* env = std::getenv("NORVO_DATA_DIR"); env && *env) return env;
  return NORVO_DEFAULT_DATA_DIR;
}
}  // namespace

World* World::Current() { return g_current; }

// Collects all problems before throwing, so that one failed start shows the whole list. The
// process logger is used because the World constructor calls this before making its own log
// current.
void RequireRegistryBacksCode() {
  const std::vector<std::string> problems = TypeRegistry::Instance().useProblems();
  if (problems.empty()) return;
  std::string all;
  for (const std::string& p : problems) {
    Logger::Process().Error(p);
    all += "\n  " + p;
  }
  throw std::logic_error("The code uses members that the type registry does not know:" + all);
}

// Both old values are read before either is replaced, so scopes can nest; they must end in reverse
// order.
World::Scope::Scope(World& w) : previous_(g_current), previousLog_(&Logger::Current()) {
  g_current = &w;
  Logger::SetCurrent(&w.log());
}

World::Scope::~Scope() {
  g_current = previous_;
  // A previous world supplies its own log. Without one, the earlier logger comes back, and the
  // process logger is restored by passing nullptr rather than its address.
  Logger::SetCurrent(previous_ ? &previous_->log() : (previousLog_ == &Logger::Process() ? nullptr : previousLog_));
}

// Members initialise in declaration order: random takes the seed before options is moved away, and
// dataDir_ reads options_, which is filled by then. The scope makes this world current while its
// parts are constructed.
World::World(WorldOptions options)
    : random(options.seed),
      options_(std::move(options)),
      dataDir_(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir),
      log_(std::make_unique<Logger>(options_.name)) {
  RequireRegistryBacksCode();
  Scope scope(*this);
  application.version = options_.version;
  prefs_ = std::make_unique<Preferences>(options_.prefsPath, *log_);
  scheduler_ = std::make_unique<Scheduler>(*this);
  templates_ = std::make_unique<TemplateLibrary>(*this);
  keptScene_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  keptScene_->loaded_ = true;
  scenes_ = std::make_unique<SceneManager>(*this);
}

namespace detail {
size_t NextWorldSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace detail

World::~World() {
  Scope scope(*this);
  // Routine frames go first, before the objects they may point to.
  scheduler_->clear();
  // Components hear OnDisable/OnDestroy while every service is still there, and their scenes
  // read as unloaded.
  for (Scene* scene : scenes_->loadedScenes()) scene->loaded_ = false;
  keptScene_->loaded_ = false;
  std::vector<std::shared_ptr<SceneObject>> roots;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform().parent()) roots.push_back(o);
  for (auto& r : roots) destroyNow(*r);
  startsOwed_.clear();
  tagged_.clear();
  moved_.clear();
  objects_.clear();
  order_.clear();
  for (auto& list : hooked_) list.clear();
  byType_.clear();
  singletons_.clear();
  templates_.reset();
  services_.clear();
  scenes_.reset();
  prefs_.reset();
}

// ---- the frame ---------------------------------------------------------------------------

void World::Tick(float realDt) {
  Scope scope(*this);
  inFrame_ = true;
  realDt = std::max(0.0f, realDt);
  time.unscaledDeltaTime = realDt;
  time.deltaTime = std::min(realDt, time.maximumDeltaTime) * time.timeScale;
  time.time += time.deltaTime;
  time.realtimeSinceStartup += realDt;
  time.frameCount++;

  forEachService(&WorldService::beginFrame);
  runStarts();
  runFixedSteps();
  forEachLive<FrameHook::Update, &Component::Update>();
  scheduler_->afterUpdate();
  forEachLive<FrameHook::LateUpdate, &Component::LateUpdate>();
  forEachService(&WorldService::lateFrame);
  forEachLive<FrameHook::OnGUI, &Component::OnGUI>();
  forEachService(&WorldService::drawFrame);

  scheduler_->endOfFrame();
  processDestroys();
  scenes_->endFrame();
  prefs_->Save();
  forEachService(&WorldService::endFrame);
  compactOrder();
  inFrame_ = false;
}

// The components owed a Start, taken in creation order. One that a Start enables joins the
// pass when it comes later in that order and existed as the pass began, as it would if every
// component were walked; any other waits for the next frame.
struct World::StartPass {
  std::vector<std::shared_ptr<Component>> queue;  // a heap, the earliest created on top
  size_t cursor = 0;                              // creation index of the one starting now
  size_t end = 0;                                 // components existing as the pass began
  // The standard heap keeps its largest element on top, so ordering by "later" brings the lowest
  // creation index there.
  static bool later(const std::shared_ptr<Component>& a, const std::shared_ptr<Component>& b) {
    return a->order_ > b->order_;
  }
  void push(std::shared_ptr<Component> c) {
    queue.push_back(std::move(c));
    std::push_heap(queue.begin(), queue.end(), later);
  }
  // With cursor 3 and end 10, component 5 joins; component 2 was already passed, and component 12
  // did not exist when the pass began.
  bool joins(const Component& c) const { return c.order_ > cursor && c.order_ < end; }
};

// startOwed_ keeps a component from being queued twice when it is disabled and enabled again
// before its Start. Once started, it is not owed another.
void World::oweStart(Component& c) {
  if (c.started_ || c.startOwed_) return;
  c.startOwed_ = true;
  if (startPass_ && startPass_->joins(c)) startPass_->push(c.shared_from_this());
  else startsOwed_.push_back(c.weak_from_this());
}

// Turns the owed list into a heap, then starts components until the heap is empty, including those
// that oweStart pushes in from a running Start.
void World::runStarts() {
  if (startsOwed_.empty()) return;
  StartPass pass;
  pass.end = order_.size();
  // Emptying the member first lets components that miss this pass gather there for the next frame.
  // Those already freed fail to lock and drop out.
  for (const auto& owed : std::exchange(startsOwed_, {}))
    if (auto c = owed.lock()) pass.queue.push_back(std::move(c));
  std::make_heap(pass.queue.begin(), pass.queue.end(), StartPass::later);
  startPass_ = &pass;
  while (!pass.queue.empty()) {
    std::pop_heap(pass.queue.begin(), pass.queue.end(), StartPass::later);
    // This strong reference keeps the component alive through its own Start, even if the hook
    // destroys it.
    std::shared_ptr<Component> c = std::move(pass.queue.back());
    pass.queue.pop_back();
    pass.cursor = c->order_;
    c->startOwed_ = false;
    // Disabled or deactivated since: owed again when it is next enabled.
    if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      // Set before the hook runs, so a Start that throws is not repeated and the component still
      // takes part in later passes.
      c->started_ = true;
      c->refreshTicking();
      guarded(*c, &Component::Start);
    }
  }
  startPass_ = nullptr;
}

void World::runFixedSteps() {
  const float step = time.fixedDeltaTime;
  if (step <= 0) return;
  fixedAccumulator_ += time.deltaTime;
  const float frameDelta = time.deltaTime;
  // A little slack so that 0.02 s frames give exactly one step despite rounding.
  while (fixedAccumulator_ >= step - 1e-6) {
    fixedAccumulator_ -= step;
    time.inFixedStep = true;
    time.deltaTime = step;
    time.fixedTime += step;
    scheduler_->beginFixedStep();
    forEachLive<FrameHook::FixedUpdate, &Component::FixedUpdate>();
    // By index: a hook may bring a new service into being.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->fixedStep(step);
    scheduler_->afterFixedStep();
    time.inFixedStep = false;
    time.deltaTime = frameDelta;
  }
}

void World::forEachService(void (WorldService::*hook)()) {
  // By index: a hook may bring a new service into being.
  for (size_t i = 0; i < services_.size(); ++i) (services_[i].get()->*hook)();
}

template <FrameHook Hook, void (Component::*Call)()>
void World::forEachLive() {
  // One guard for the whole pass rather than one per call: after a failure the pass goes on
  // with the next component. Components created during the pass wait for the next one.
  std::vector<Component*>& list = hooked_[static_cast<size_t>(Hook)];
  const size_t n = list.size();
  size_t i = 0;
  while (i < n) {
    Component* c = nullptr;
    try {
      for (; i < n; ++i) {
        c = list[i];
        assert(!c || c->ticks_ == (c->started_ && c->isActiveAndEnabled()));
        if (!c || !c->ticks_) continue;
        (c->*Call)();
        // Only the empty base hook sets the bit, and it destroys nothing: c is still there.
        if (list[i] == c && (c->noHooks_ & HookBit(Hook))) {
          list[i] = nullptr;
          orderDirty_ = true;
        }
      }
    } catch (const std::exception& e) {
      reportFailure(*c, e);
      ++i;
    }
  }
}

void World::guarded(Component& c, void (Component::*hook)()) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    reportFailure(c, e);
  }
}

void World::reportFailure(const Component& c, const std::exception& e) {
  // One component's failure is logged and the frame goes on for the others.
  log_->Error(c.type().name() + " on \"" + c.object().name + "\" failed: " + e.what());
}

void World::Quit() {
  if (application.isQuitting) return;
  Scope scope(*this);
  application.isQuitting = true;
  // Strong references taken up front, since a hook may create or destroy components. Those
  // destroyed before their turn are skipped below.
  std::vector<std::shared_ptr<Component>> all;
  all.reserve(order_.size());
  for (Component* c : order_)
    if (c) all.push_back(c->shared_from_this());
  for (const auto& c : all)
    if (!c->destroyed_) guarded(*c, &Component::OnApplicationQuit);
}

// ---- objects -------------------------------------------------------------------------------

std::shared_ptr<SceneObject> World::newObject(std::string name) {
  // The object is only staged: it is in none of the world's lists until adopt, which is why
  // templates can be made this way too.
  auto o = std::make_shared<SceneObject>(*this, std::move(name));
  o->id_ = nextId_++;
  return o;
}

SceneObject* World::CreateObject(std::string name) {
  auto o = newObject(std::move(name));
  adopt({o}, &scenes_->activeScene());
  return o.get();
}

void World::setRootScene(SceneObject& root, Scene* scene) {
  if (root.scene_ == scene) return;
  if (Scene* old = root.scene_; old && !old->unloading_) {
    // A root leaves a hole in its slot; the list closes up once half of it is holes.
    old->roots_[root.rootSlot_].reset();
    if (++old->rootHoles_ * 2 > old->roots_.size()) {
      std::erase_if(old->roots_, [](const std::weak_ptr<SceneObject>& w) { return w.expired(); });
      old->rootHoles_ = 0;
      for (size_t i = 0; i < old->roots_.size(); ++i)
        if (auto o = old->roots_[i].lock()) o->rootSlot_ = i;
    }
  }
  root.scene_ = scene;
  if (scene) {
    root.rootSlot_ = scene->roots_.size();
    scene->roots_.push_back(root.weak_from_this());
  }
}

void World::adopt(const std::vector<std::shared_ptr<SceneObject>>& tree, Scene* scene) {
  for (const auto& o : tree) {
    o->registered_ = true;
    o->isTemplate_ = false;
    // Pre-order: the parent's chain is known, in the batch or already live. Staging may have
    // set the active flags directly.
    const Transform* parent = o->transform().parent();
    o->activeChain_ = o->activeSelf_ && (!parent || parent->object().activeChain_);
    o->liveOrder_ = nextLiveOrder_++;
    objects_.push_back(o);
    indexTag(*o);
    if (!o->transform().parent()) setRootScene(*o, scene);
    for (const auto& c : o->components_) indexComponent(*c);
  }
  // Every object of the batch exists before any of them is created; creation order within.
  for (const auto& o : tree) {
    o->eachComponent([&](Component& c) {
      if (o->activeInHierarchy()) createComponent(c);
    });
  }
}

// Awake runs once in a component's life, OnEnable once for each time it becomes enabled on an
// active object. Both flags are set before their hooks, so a hook that leads back here does not
// trigger the same call again.
void World::createComponent(Component& c) {
  if (c.destroyed_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    for (const TypeInfo* t = &c.type(); t; t = t->base())
      if (t->singleton()) {
        auto& list = singletons_[t];
        if (!list.empty())
          log_->Warning("A second " + t->name() + " woke in world \"" + name() + "\"; the newest is the one from now on");
        // Listed before Awake, so the hook can already find itself through Singleton, which reads
        // the last entry. When that one is destroyed, the one that woke before it takes over
        // again.
        list.push_back(&c);
      }
    guarded(c, &Component::Awake);
  }
  // Everything is checked anew because Awake may have disabled or destroyed the component, or
  // deactivated its object.
  if (c.enabled_ && !c.enableDelivered_ && !c.destroyed_ && c.object().activeInHierarchy()) {
    c.enableDelivered_ = true;
    oweStart(c);
    guarded(c, &Component::OnEnable);
  }
}

void World::addComponentLive(SceneObject& o, const std::shared_ptr<Component>& c) {
  indexComponent(*c);
  if (o.activeInHierarchy()) createComponent(*c);
}

void World::indexComponent(Component& c) {
  c.order_ = order_.size();
  order_.push_back(&c);
  for (size_t h = 0; h < kFrameHooks; ++h)
    if (!(c.noHooks_ & HookBit(static_cast<FrameHook>(h)))) {
      c.hookSlot_[h] = hooked_[h].size();
      hooked_[h].push_back(&c);
    }
  auto& list = byType_[&c.type()];
  c.typeSlot_ = list.size();
  list.push_back(&c);
}

void World::forgetComponent(Component& c) {
  c.destroyed_ = true;
  c.ticks_ = false;
  if (c.order_ < order_.size() && order_[c.order_] == &c) order_[c.order_] = nullptr;
  for (size_t h = 0; h < kFrameHooks; ++h)
    if (c.hookSlot_[h] < hooked_[h].size() && hooked_[h][c.hookSlot_[h]] == &c) hooked_[h][c.hookSlot_[h]] = nullptr;
  if (auto it = byType_.find(&c.type()); it != byType_.end() && c.typeSlot_ < it->second.size() &&
                                         it->second[c.typeSlot_] == &c)
    it->second[c.typeSlot_] = nullptr;
  if (c.awoken_)
    for (const TypeInfo* t = &c.type(); t; t = t->base())
      if (t->singleton()) std::erase(singletons_[t], &c);
  orderDirty_ = true;
}

namespace {
// Calls `each` with the list of live components of `type` and of each type derived from it.
template <class F>
void eachListOfType(const std::unordered_map<const TypeInfo*, std::vector<Component*>>& byType, const TypeInfo* type,
                    F&& each) {
  // A type that is not registered finds nothing.
  if (!type) return;
  for (const TypeInfo* t : type->selfAndDerived())
    if (auto it = byType.find(t); it != byType.end()) each(it->second);
}

bool findable(const Component* c, bool includeInactive) {
  return c && !c->destroyed() && (includeInactive || c->object().activeInHierarchy());
}
}  // namespace

Component* World::firstOfType(const TypeInfo* type, bool includeInactive) const {
  Component* first = nullptr;
  // Each list is in creation order: its first findable one competes with the other types' firsts.
  eachListOfType(byType_, type, [&](const std::vector<Component*>& list) {
    for (Component* c : list)
      if (findable(c, includeInactive)) {
        // If the first findable ones of two types have creation indexes 7 and 3, the second wins;
        // the rest of each list can only be later.
        if (!first || c->order_ < first->order_) first = c;
        break;
      }
  });
  return first;
}

std::vector<Component*> World::allOfType(const TypeInfo* type, bool includeInactive) const {
  std::vector<Component*> out;
  eachListOfType(byType_, type, [&](const std::vector<Component*>& list) {
    for (Component* c : list)
      if (findable(c, includeInactive)) out.push_back(c);
  });
  // The lists are in creation order only within their own type, so the joined result needs
  // sorting.
  std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  return out;
}

void World::enableComponent(Component& c) {
  if (c.object().activeInHierarchy()) createComponent(c);
}

// OnDisable goes only to a component that was given OnEnable. Clearing the flag first stops a
// second delivery if the hook disables the component again.
void World::disableComponent(Component& c) {
  if (c.enableDelivered_) {
    c.enableDelivered_ = false;
    guarded(c, &Component::OnDisable);
  }
}

namespace {
// The object and the descendants that are active in the hierarchy below it, pre-order.
void collectActive(SceneObject& o, std::vector<SceneObject*>& out) {
  // The starting object is taken whatever its state. Children are judged by their own flag,
  // because deactivate runs when the hierarchy above them is already inactive; an inactive child
  // cuts off its whole branch.
  out.push_back(&o);
  for (Transform* child : o.transform().children())
    if (child->object().activeSelf()) collectActive(child->object(), out);
}
// Includes inactive branches and holds strong references, so the tree outlives whatever its hooks
// release.
void collectAll(SceneObject& o, std::vector<std::shared_ptr<SceneObject>>& out) {
  out.push_back(o.shared_from_this());
  for (Transform* child : o.transform().children()) collectAll(child->object(), out);
}
}  // namespace

// Lists the objects before any hook runs, so that reparenting inside a hook does not disturb the
// walk, and asks for activity again before each component.
void World::activate(SceneObject& object) {
  std::vector<SceneObject*> list;
  collectActive(object, list);
  for (SceneObject* o : list)
    o->eachComponent([&](Component& c) {
      if (o->activeInHierarchy()) createComponent(c);
    });
}

void World::deactivate(SceneObject& object) {
  std::vector<SceneObject*> list;
  collectActive(object, list);
  for (SceneObject* o : list) {
    o->eachComponent([&](Component& c) { disableComponent(c); });
    scheduler_->stopAllIn(*o);
  }
}

SceneObject* World::Instantiate(SceneObject& original) {
  auto tree = CloneTree(*this, original);
  // A copy of a live object joins that object's scene; a template belongs to none, so its copy
  // goes to the active one. The next line keeps copies of kept objects from being kept as well.
  Scene* scene = original.registered_ && original.scene() ? original.scene() : &scenes_->activeScene();
  if (scene == keptScene_.get()) scene = &scenes_->activeScene();
  adopt(tree, scene);
  return tree.front().get();
}

SceneObject* World::Instantiate(SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
  auto tree = CloneTree(*this, original);
  SceneObject& root = *tree.front();
  if (parent) root.transform().SetParent(&parent->transform(), false);
  // Placed before adopt, so Awake and OnEnable already see the final position and parent.
  root.transform().SetPositionAndRotation(position, rotation);
  adopt(tree, parent ? nullptr : &scenes_->activeScene());
  return &root;
}

SceneObject* World::Instantiate(SceneObject& original, SceneObject* parent, bool worldPositionStays) {
  auto tree = CloneTree(*this, original);
  SceneObject& root = *tree.front();
  if (parent) {
    // Carries over the original's world position and rotation; the scale stays the copied local
    // one. Without a parent, worldPositionStays has no effect.
    Vec3 p = original.transform().position();
    Quat q = original.transform().rotation();
    root.transform().SetParent(&parent->transform(), false);
    if (worldPositionStays) root.transform().SetPositionAndRotation(p, q);
  }
  adopt(tree, parent ? nullptr : &scenes_->activeScene());
  return &root;
}

void World::Destroy(SceneObject* object, float delay) {
  if (!object || object->destroyed_) return;
  if (object->isTemplate_) {
    log_->Error("Destroying the template \"" + object->name + "\" is not permitted");
    return;
  }
  // Due in game time, so a pause by timeScale also holds back a delayed destruction. Asked at 10 s
  // with a delay of 2, it happens at the end of the first frame whose time has reached 12. The
  // weak pointer does not keep the object alive until then.
  pendingDestroys_.push_back({object->weak_from_this(), {}, time.time + std::max(0.0f, delay)});
}

void World::Destroy(Component* component, float delay) {
  if (!component || component->destroyed_) return;
  pendingDestroys_.push_back({{}, component->weak_from_this(), time.time + std::max(0.0f, delay)});
}

void World::DestroyImmediate(SceneObject* object) {
  if (!object || object->destroyed_) return;
  destroyNow(*object);
  compactIfIdle();
}

// Each pass takes the requests now due, and the next one takes those their hooks added. What
// remains after eight passes waits for the next frame, so an endless chain cannot hang this one.
void World::processDestroys() {
  // OnDestroy may destroy more; those go in the same frame, within reason.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<PendingDestroy> due;
    // Requests not yet due move to the front. The partition is not stable, so nothing may depend
    // on the order in which requests due together are carried out.
    auto keep = std::partition(pendingDestroys_.begin(), pendingDestroys_.end(),
                               [&](const PendingDestroy& p) { return p.due > time.time; });
    // Moved out before any hook runs, because a hook that calls Destroy appends to
    // pendingDestroys_.
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pendingDestroys_.end()));
    pendingDestroys_.erase(keep, pendingDestroys_.end());
    if (due.empty()) return;
    for (auto& p : due) {
      if (auto o = p.object.lock()) {
        // It may have been requested twice, or have gone already with its parent.
        if (!o->destroyed_) destroyNow(*o);
      } else if (auto c = p.component.lock()) {
        if (!c->destroyed_) destroyComponentNow(*c);
      }
    }
  }
}

void World::destroyNow(SceneObject& object) {
  std::vector<std::shared_ptr<SceneObject>> tree;
  collectAll(object, tree);
  for (auto& o : tree) o->eachComponent([&](Component& c) { disableComponent(c); });
  for (auto& o : tree)
    o->eachComponent([&](Component& c) {
      if (c.awoken_ && !c.destroyed_) guarded(c, &Component::OnDestroy);
    });
  for (auto& o : tree) {
    for (const auto& c : o->components_) {
      scheduler_->stopAll(*c);
      scheduler_->forgetTimers(*c);
      forgetComponent(*c);
    }
    o->destroyed_ = true;
  }
  if (Transform* parent = object.transform().parent()) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform()), siblings.end());
    object.transform().parent_ = nullptr;
    object.transform().poseChanged();
  } else {
    setRootScene(object, nullptr);
  }
  orderDirty_ = true;
}

void World::destroyComponentNow(Component& c) {
  // The object's list may hold the last other reference, so this one keeps the component alive
  // until the end and also serves to find its entry.
  auto keep = c.shared_from_this();
  disableComponent(c);
  if (c.awoken_) guarded(c, &Component::OnDestroy);
  scheduler_->stopAll(c);
  scheduler_->forgetTimers(c);
  forgetComponent(c);
  auto& list = c.object_->components_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
}

void World::compactOrder() {
  if (!orderDirty_) return;
  orderDirty_ = false;
  order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end());
  for (size_t i = 0; i < order_.size(); ++i) order_[i]->order_ = i;
  for (size_t h = 0; h < kFrameHooks; ++h) {
    std::erase(hooked_[h], nullptr);
    for (size_t i = 0; i < hooked_[h].size(); ++i) hooked_[h][i]->hookSlot_[h] = i;
  }
  for (auto& [type, list] : byType_) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->typeSlot_ = i;
  }
  for (auto& [tag, list] : tagged_) std::erase_if(list, [](const SceneObject* o) { return o->destroyed_; });
  std::erase_if(moved_, [](const SceneObject* o) { return o->destroyed_; });
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->destroyed_; }),
                 objects_.end());
  // A destroyed component owes no start; a world that loads without running frames would
  // otherwise keep every unloaded component's memory through these weak pointers.
  std::erase_if(startsOwed_, [](const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    return !c || c->destroyed_;
  });
}

void World::unloadSceneObjects(Scene& scene) {
  // What goes with its scene can tell from it that it is not being destroyed on its own.
  scene.loaded_ = false;
  std::vector<std::shared_ptr<SceneObject>> roots;
  for (const auto& w : scene.roots_)
    if (auto o = w.lock()) roots.push_back(std::move(o));
  scene.unloading_ = true;
  for (const auto& root : roots)
    if (!root->destroyed_) destroyNow(*root);
  scene.unloading_ = false;
  scene.roots_.clear();
  scene.rootHoles_ = 0;
  compactIfIdle();
}

void World::DontDestroyOnLoad(SceneObject* object) {
  // Staged objects and templates are not registered, so they are ignored.
  if (!object || object->destroyed_ || !object->registered_) return;
  setRootScene(object->transform().root().object(), keptScene_.get());
}

std::vector<SceneObject*> World::objects() const {
  std::vector<SceneObject*> out;
  // Destroyed objects stay listed until the next compaction and have to be filtered out.
  for (const auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

// A plain name matches at any depth, the earliest created first. For "a/b/c", a root named "a" is
// sought and "b/c" is looked up below it; if that fails, the search goes on with the next root
// named "a".
SceneObject* World::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroyed_ || !o->activeInHierarchy() || o->name != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (o->transform().parent()) continue;  // a path starts at a root
    Transform* t = o->transform().Find(path.substr(slash + 1));
    if (t && t->object().activeInHierarchy()) return &t->object();
  }
  return nullptr;
}

void World::poseMoved(SceneObject& object) {
  if (object.movedListed_) return;
  object.movedListed_ = true;
  moved_.push_back(&object);
}

std::vector<SceneObject*> World::TakeMovedObjects() {
  for (SceneObject* o : moved_) o->movedListed_ = false;
  return std::exchange(moved_, {});
}

void World::indexTag(SceneObject& object) {
  std::vector<SceneObject*>& list = tagged_[object.tag.str()];
  auto at = std::upper_bound(list.begin(), list.end(), object.liveOrder_,
                             [](uint64_t order, const SceneObject* o) { return order < o->liveOrder_; });
  list.insert(at, &object);
}

void World::retagged(SceneObject& object, const std::string& old) {
  if (auto it = tagged_.find(old); it != tagged_.end()) std::erase(it->second, &object);
  indexTag(object);
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (!o->destroyed_ && o->activeInHierarchy()) return o;
  return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return out;
  for (SceneObject* o : it->second)
    if (!o->destroyed_ && o->activeInHierarchy()) out.push_back(o);
  return out;
}

}  // namespace norvo

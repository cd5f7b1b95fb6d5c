#pragma once
// A World is one device: its scenes, objects, clocks, scheduler, random source, preference
// store, log and engine services (physics, network, input, ...). Several worlds can live in one
// process; the one being ticked is the current one, and whatever the game calls "static"
// lives in World::local<T>() of the current world.
#include <exception>
#include <functional>
#include <map>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"

namespace norvo {

class World;
class Scheduler;
class SceneManager;
class TemplateLibrary;

namespace detail {
size_t NextWorldSlot();
// A small number per type, the same in every world: where a world keeps its service or
// local of that type, found without comparing type names.
template <class T>
size_t WorldSlot() {
  static const size_t slot = NextWorldSlot();
  return slot;
}
}  // namespace detail

// An engine service living in one world. Services are created on first use and get the
// frame's hooks in the order they were created.
class WorldService {
 public:
  explicit WorldService(World& world) : world_(world) {}
  virtual ~WorldService() = default;
  World& world() const { return world_; }

  virtual void beginFrame() {}                  // before Start and the physics steps (network, input)
  virtual void fixedStep(float /*dt*/) {}       // after every FixedUpdate pass
  virtual void lateFrame() {}                   // after LateUpdate (animation, sending, audio)
  virtual void drawFrame() {}                   // after OnGUI (rendering)
  virtual void endFrame() {}                    // after the frame's destructions and loads
  virtual void sceneLoaded(const Scene& /*scene*/) {}

 private:
  World& world_;
};

struct Application {
  std::string version;       // the game's version string
  bool isQuitting = false;   // set once Quit() has been asked for
};

struct WorldOptions {
  std::string name = "world";       // prefixes this world's log lines
  std::string dataDir;              // root of scenes and templates; "" = the built-in data folder
  std::string prefsPath;            // "" keeps preferences in memory
  uint32_t seed = 5489u;
  std::string version = "0.1.0";

  WorldOptions& withName(std::string v) { name = std::move(v); return *this; }
  WorldOptions& withData(std::string v) { dataDir = std::move(v); return *this; }
  WorldOptions& withPrefs(std::string v) { prefsPath = std::move(v); return *this; }
  WorldOptions& withSeed(uint32_t v) { seed = v; return *this; }
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  // Makes a world current for the scope (tests calling into a world between frames).
  class Scope {
   public:
    explicit Scope(World& w);
    ~Scope();
   private:
    World* previous_;
    Logger* previousLog_;
  };

  const std::string& name() const { return options_.name; }
  const std::string& dataDir() const { return dataDir_; }

  // ---- the frame ----
  // One frame of `realDt` seconds: network and input, Start, the physics steps the clock owes,
  // Update, timers and routines, LateUpdate, OnGUI, end of frame (routines waiting for it,
  // destructions, scene loads, preference commit).
  void Tick(float realDt);
  bool inFrame() const { return inFrame_; }
  // Marks the application quitting, then tells every live component (OnApplicationQuit),
  // active or not, enabled or not: quitting is news about the application, not a step of a
  // component's life, and a thing on an inactive object must not take the teardown that
  // follows for its own end.
  void Quit();

  Time time;
  RandomSource random;
  Application application;
  Logger& log() { return *log_; }
  Preferences& prefs() { return *prefs_; }
  Scheduler& scheduler() { return *scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  TemplateLibrary& templates() { return *templates_; }

  // ---- services and world-local state ----
  template <class T>
  T& service() {
    const size_t slot = detail::WorldSlot<T>();
    if (slot < servicesBySlot_.size() && servicesBySlot_[slot]) return static_cast<T&>(*servicesBySlot_[slot]);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    if (slot >= servicesBySlot_.size()) servicesBySlot_.resize(slot + 1);
    servicesBySlot_[slot] = s.get();
    services_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* findService() const {
    const size_t slot = detail::WorldSlot<T>();
    return slot < servicesBySlot_.size() ? static_cast<T*>(servicesBySlot_[slot]) : nullptr;
  }
  template <class T>
  T& local() {
    const size_t slot = detail::WorldSlot<T>();
    if (slot >= localsBySlot_.size()) localsBySlot_.resize(slot + 1);
    auto& held = localsBySlot_[slot];
    if (!held) held = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(held.get());
  }

  // ---- objects ----
  // A new empty object at the root of the active scene.
  SceneObject* CreateObject(std::string name);
  // Copies the object tree with every field; references inside the copied tree point to the
  // copies, references outside stay. The copy is created (Awake/OnEnable) before this returns.
  SceneObject* Instantiate(SceneObject& original);
  SceneObject* Instantiate(SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  SceneObject* Instantiate(SceneObject& original, SceneObject* parent, bool worldPositionStays = false);
  // Deferred to the end of this frame (or `delay` seconds of game time later); children go too.
  void Destroy(SceneObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  void DestroyImmediate(SceneObject* object);
  // Keeps the root of `object` alive across single-mode scene loads.
  void DontDestroyOnLoad(SceneObject* object);

  // Active objects by name ("a/b" walks children), by tag, by component type (loaded scenes).
  // By type, the first in creation order; found through an index of live components by type.
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(firstOfType(registeredType<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : allOfType(registeredType<T>(), includeInactive))
      out.push_back(static_cast<T*>(c));
    return out;
  }

  // The one T of this world: the last T to wake that is not destroyed, active or not; nullptr
  // when there is none. T is registered with singleton().
  template <class T>
  T* Singleton() const {
    static_assert(std::is_base_of_v<Component, T>);
    (void)detail::UseRecord<&detail::SingletonUseProblem<T>>::recorded;
    static const TypeInfo* type = TypeRegistry::Instance().find<T>();
    auto it = singletons_.find(type);
    return it == singletons_.end() || it->second.empty() ? nullptr : static_cast<T*>(it->second.back());
  }
  // Live objects in creation order.
  std::vector<SceneObject*> objects() const;
  // Goes up whenever an object changes parent: what keeps the result of a walk up the tree
  // checks it to know the walk still holds.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // Goes up whenever an object's layer is set.
  uint64_t layersVersion() const { return layersVersion_; }
  // The live objects whose watched transform (Transform::Watch) moved since the last call,
  // each once, in no promised order.
  std::vector<SceneObject*> TakeMovedObjects();

  // ---- internal: used by objects, the loader and the scene manager ----
  std::shared_ptr<SceneObject> newObject(std::string name);
  // Registers a staged tree (roots and their descendants) and runs Awake/OnEnable for it.
  void adopt(const std::vector<std::shared_ptr<SceneObject>>& roots, Scene* scene);
  void activate(SceneObject& object);    // after SetActive(true)
  void deactivate(SceneObject& object);  // after SetActive(false)
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void addComponentLive(SceneObject& o, const std::shared_ptr<Component>& c);
  // Destroys every live object of the scene at once (single-mode loads).
  void unloadSceneObjects(Scene& scene);
  Scene* dontDestroyOnLoadScene() { return keptScene_.get(); }
  void setRootScene(SceneObject& root, Scene* scene);
  void hierarchyChanged() { ++hierarchyVersion_; }
  void layerChanged() { ++layersVersion_; }
  void poseMoved(SceneObject& object);
  // A live object's tag changed from `old`.
  void retagged(SceneObject& object, const std::string& old);
  // By index: a service may come into being while another hears of the load.
  void notifySceneLoaded(const Scene& scene) {
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->sceneLoaded(scene);
  }

 private:
  void runStarts();
  void oweStart(Component& c);
  void runFixedSteps();
  // Calls the hook on every started, active and enabled component, in creation order.
  template <FrameHook Hook, void (Component::*Call)()>
  void forEachLive();
  void forEachService(void (WorldService::*hook)());
  void guarded(Component& c, void (Component::*hook)());
  void reportFailure(const Component& c, const std::exception& e);
  void processDestroys();
  // Disables and destroys the object's tree; the caller compacts the lists (compactOrder).
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& c);
  void createComponent(Component& c);  // Awake, then OnEnable when enabled
  void compactOrder();
  void compactIfIdle() {
    if (!inFrame_) compactOrder();
  }
  void indexComponent(Component& c);
  void forgetComponent(Component& c);
  // Live components that are `type` or derive from it, in creation order.
  Component* firstOfType(const TypeInfo* type, bool includeInactive) const;
  std::vector<Component*> allOfType(const TypeInfo* type, bool includeInactive) const;
  template <class T>
  static const TypeInfo* registeredType() {
    static_assert(std::is_base_of_v<Component, T>);
    (void)detail::UseRecord<&detail::TypeUseProblem<T>>::recorded;
    static const TypeInfo* type = TypeRegistry::Instance().find<T>();
    return type;
  }

  WorldOptions options_;
  std::string dataDir_;
  std::unique_ptr<Logger> log_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<TemplateLibrary> templates_;
  std::unique_ptr<Scene> keptScene_;
  std::vector<std::unique_ptr<WorldService>> services_;
  // By WorldSlot: services and locals are asked for every frame, often many times.
  std::vector<WorldService*> servicesBySlot_;
  std::vector<std::shared_ptr<void>> localsBySlot_;

  std::vector<std::shared_ptr<SceneObject>> objects_;  // live objects, creation order
  // Live objects by tag, in the order of objects_: the game looks for its players by tag
  // every frame, among thousands of objects. Destroyed ones go at the next compaction.
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tagged_;
  uint64_t nextLiveOrder_ = 0;
  void indexTag(SceneObject& object);
  std::vector<Component*> order_;                      // live components, creation order
  // By FrameHook: the live components whose class may have that hook, creation order; the
  // frame's passes walk these rather than every component. Holes until the next compaction.
  std::array<std::vector<Component*>, kFrameHooks> hooked_;
  // Live components by their exact type, creation order; holes until the next compaction.
  std::unordered_map<const TypeInfo*, std::vector<Component*>> byType_;
  // Woken components of singleton types, by each singleton type they are, in waking order.
  std::unordered_map<const TypeInfo*, std::vector<Component*>> singletons_;
  // Components owed a Start: enabled on an active object since the last start pass.
  std::vector<std::weak_ptr<Component>> startsOwed_;
  struct StartPass;
  StartPass* startPass_ = nullptr;  // the start pass under way
  bool orderDirty_ = false;
  uint64_t hierarchyVersion_ = 1;
  uint64_t layersVersion_ = 1;
  // For TakeMovedObjects, each once however often it moves until then (a paused game's physics
  // takes none for a while); destroyed ones go at compaction.
  std::vector<SceneObject*> moved_;
  uint64_t nextId_ = 1;
  bool inFrame_ = false;
  double fixedAccumulator_ = 0;

  struct PendingDestroy {
    std::weak_ptr<SceneObject> object;
    std::weak_ptr<Component> component;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroys_;
};

// Throws std::logic_error (and logs each problem) when code names a member that the type
// registry does not back: a synchronised setter, networked call, typed message or singleton of
// a member or type that is not registered. Every world checks it as it starts.
void RequireRegistryBacksCode();

// Destroys through the object's own world.
inline void Destroy(SceneObject* object, float delay = 0) {
  if (object) object->world().Destroy(object, delay);
}
inline void Destroy(Component* component, float delay = 0) {
  if (component) component->world().Destroy(component, delay);
}

}  // namespace norvo

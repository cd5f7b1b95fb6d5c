/*
 * Brings scenes from data files into the world in two stages: reading the file and building its
 * objects, then swapping them in. LoadScene and LoadSceneAsync both go through stage and activate,
 * so a file that fails to read or build is reported before a loaded scene is touched. LoadScene
 * reads on the calling thread and activates at once, or queues the result when the world is inside
 * a frame. The asynchronous path moves just the reading to another thread; endFrame then stages
 * and activates it, after the queued loads.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "platform/engine/data_file.h"
#include "platform/engine/object_builder.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
// A function-local static, so a registration made during static initialisation of another source
// file still finds a constructed map.
std::map<std::string, SceneSettingsHandler>& settingsHandlers() {
  static std::map<std::string, SceneSettingsHandler> handlers;
  return handlers;
}
}  // namespace

void RegisterSceneSettings(const std::string& key, SceneSettingsHandler handler) {
  settingsHandlers()[key] = std::move(handler);
}

std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> out;
  for (const auto& w : roots_)
    if (auto o = w.lock(); o && !o->destroyed()) out.push_back(o.get());
  return out;
}

// Holds what activate needs to bring a scene in, and keeps the built objects alive until the world
// adopts them.
struct SceneManager::Staged {
  std::string name;
  std::string file;
  Json settings;
  std::vector<std::shared_ptr<SceneObject>> objects;
};

// The future comes from std::async, so destroying an entry whose read is still running blocks
// until that read ends.
struct SceneManager::Async {
  std::shared_ptr<SceneLoadHandle> handle;
  std::future<Json> file;
  LoadSceneMode mode;
  std::string path;
};

SceneManager::SceneManager(World& world) : world_(world) {
  // A world always has an active scene; objects made by code before any load go there.
  scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
  // Scenes sit behind unique_ptr, so this pointer stays valid when scenes_ grows.
  active_ = scenes_.back().get();
  active_->loaded_ = true;
}

// Defined here because Staged and Async are incomplete types in the header.
SceneManager::~SceneManager() = default;

std::string SceneManager::fileOf(const std::string& name) const {
  return world_.dataDir() + "/scenes/" + name + ".json";
}

// The index is the position in the build list: with ["menu", "level1"], "level1" gives 1 and an
// unlisted name gives -1. The flag is set before reading, so a bad file is logged once and not
// read again.
int SceneManager::buildIndexOf(const std::string& name) {
  if (!buildListRead_) {
    buildListRead_ = true;
    std::string path = world_.dataDir() + "/scenes/build.json";
    if (std::filesystem::exists(path)) {
      try {
        Json doc = ReadDataFile(path);
        DataContext ctx(world_, path);
        DataContext::At at(ctx, "scenes");
        if (!doc.is_object() || !doc.contains("scenes")) ctx.fail("expected {\"scenes\": [names...]}");
        readValue(buildList_, ValueOf(doc["scenes"]), ctx);
      } catch (const DataError& e) {
        world_.log().Error(e.what());
      }
    }
  }
  auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void SceneManager::reportFailure(const std::string& what) { world_.log().Error("Scene load failed: " + what); }

// Problems leave as DataError, which both callers catch. Fields are applied after the whole array
// is built, not object by object.
std::unique_ptr<SceneManager::Staged> SceneManager::stage(const std::string& name, const DataValue& value) {
  const Json& doc = JsonOf(value);
  auto s = std::make_unique<Staged>();
  s->name = name;
  s->file = fileOf(name);
  DataContext ctx(world_, s->file);
  if (!doc.is_object()) ctx.fail("a scene file holds an object with \"objects\" (and optional \"settings\")");
  // A misspelt key such as "object" is refused; if ignored, the file would load as an empty scene.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "settings") {
      DataContext::At at(ctx, it.key());
      ctx.fail("unknown key \"" + it.key() + "\" of a scene");
    }
  if (doc.contains("settings")) {
    DataContext::At at(ctx, "settings");
    const Json& settings = doc["settings"];
    if (!settings.is_object()) ctx.fail("expected an object");
    // activate looks handlers up with operator[], which would insert an empty function for an
    // unregistered key, and calling that throws std::bad_function_call. Names are therefore
    // checked here first.
    for (auto it = settings.begin(); it != settings.end(); ++it)
      if (!settingsHandlers().count(it.key())) {
        DataContext::At atKey(ctx, it.key());
        std::vector<std::string> blocks;
        for (const auto& [key, handler] : settingsHandlers()) blocks.push_back(key);
        ctx.fail("unknown settings block \"" + it.key() + "\"" + Suggest(it.key(), blocks));
      }
    s->settings = settings;
  }
  ObjectBuilder builder(world_, ctx);
  if (doc.contains("objects")) {
    DataContext::At at(ctx, "objects");
    const Json& list = doc["objects"];
    if (!list.is_array()) ctx.fail("expected an array of objects");
    for (size_t i = 0; i < list.size(); ++i) {
      DataContext::At atIndex(ctx, i);
      builder.build(list[i]);
    }
  }
  builder.applyFields();
  s->objects = std::move(builder.objects);
  return s;
}

// For a queued load, true means read and built but not yet active; if a service refuses the
// settings later, that shows in the log alone.
bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!IsSafeDataPath(name)) {
    reportFailure("\"" + name + "\" is not a scene name");
    return false;
  }
  std::unique_ptr<Staged> staged;
  try {
    const Json doc = ReadDataFile(fileOf(name));
    staged = stage(name, ValueOf(doc));
  } catch (const DataError& e) {
    reportFailure(e.what());
    return false;
  }
  // Inside a frame the swap waits, since a Single load would unload objects whose code may still
  // be running.
  if (!world_.inFrame()) return activate(*staged, mode);
  queued_.push_back({std::move(staged), mode});
  return true;
}

// The returned handle is never null. A bad name gives one already done and failed; otherwise
// progress stays at 0 until endFrame finds the read finished.
std::shared_ptr<SceneLoadHandle> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto handle = std::make_shared<SceneLoadHandle>();
  handle->sceneName_ = name;
  if (!IsSafeDataPath(name)) {
    reportFailure("\"" + name + "\" is not a scene name");
    handle->failed_ = handle->done_ = true;
    return handle;
  }
  std::string path = fileOf(name);
  // Reading and parsing touch no world state, so they run beside the frame.
  auto file = std::async(std::launch::async, [path] { return ReadDataFile(path); });
  async_.push_back({handle, std::move(file), mode, path});
  return handle;
}

bool SceneManager::activate(Staged& staged, LoadSceneMode mode) {
  // Settings first: a service that refuses them leaves the loaded scenes untouched.
  try {
    DataContext ctx(world_, staged.file);
    DataContext::At at(ctx, "settings");
    for (auto it = staged.settings.begin(); it != staged.settings.end(); ++it) {
      DataContext::At atKey(ctx, it.key());
      settingsHandlers()[it.key()](world_, ValueOf(it.value()), ctx);
    }
  } catch (const DataError& e) {
    reportFailure(e.what());
    return false;
  }
  if (mode == LoadSceneMode::Single) {
    for (auto& s : scenes_) world_.unloadSceneObjects(*s);
    // Scene pointers handed out earlier end here, and active_ with them; it is set again below,
    // before the loaded handlers run.
    scenes_.clear();
  }
  scenes_.push_back(std::make_unique<Scene>(staged.name, buildIndexOf(staged.name)));
  Scene& scene = *scenes_.back();
  scene.loaded_ = true;
  if (mode == LoadSceneMode::Single || !active_) active_ = &scene;
  world_.time.levelLoadTime = world_.time.time;
  world_.adopt(staged.objects, &scene);
  world_.notifySceneLoaded(scene);
  // Iterates over a copy so handlers may add or remove handlers. The count check skips one removed
  // by an earlier handler; one added now waits for the next load.
  for (auto& [token, h] : std::map<int, LoadedHandler>(handlers_))
    if (handlers_.count(token)) h(scene, mode);
  return true;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  for (auto& s : scenes_)
    if (s.get() == &scene) {
      active_ = &scene;
      return true;
    }
  return false;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  return out;
}

// The same scene can be loaded additively more than once; the earliest one still loaded is
// returned.
Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (const auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

int SceneManager::addLoadedHandler(LoadedHandler handler) {
  handlers_[nextToken_] = std::move(handler);
  return nextToken_++;
}

void SceneManager::removeLoadedHandler(int token) { handlers_.erase(token); }

void SceneManager::endFrame() {
  // Taken out first, so a load queued by a handler during these activations waits for the next
  // endFrame instead of changing the list being walked.
  auto queued = std::move(queued_);
  queued_.clear();
  for (auto& q : queued) activate(*q.staged, q.mode);

  // Walked by index because handlers may start further async loads and grow the vector. After an
  // erase, i already names the next entry.
  for (size_t i = 0; i < async_.size();) {
    Async& a = async_[i];
    if (a.file.valid() && a.file.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++i;
      continue;
    }
    a.handle->progress_ = 0.9f;
    if (!a.handle->allowSceneActivation) {
      ++i;
      continue;
    }
    // Moved out and erased before activation: the reference a would dangle if a handler made
    // async_ reallocate.
    Async done = std::move(a);
    async_.erase(async_.begin() + static_cast<long>(i));
    try {
      // An exception thrown while reading on the other thread is rethrown by get(), so it is
      // reported here like a staging error.
      const Json doc = done.file.get();
      auto staged = stage(done.handle->sceneName_, ValueOf(doc));
      if (activate(*staged, done.mode)) done.handle->progress_ = 1.0f;
      else done.handle->failed_ = true;
    } catch (const DataError& e) {
      reportFailure(e.what());
      done.handle->failed_ = true;
    }
    // Set last, for success and failure alike. A failed load ends done with progress still at 0.9.
    done.handle->done_ = true;
  }
}

}  // namespace norvo

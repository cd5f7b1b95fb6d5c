#pragma once
// Loading scenes by name, synchronously or asynchronously, in single mode (replacing the loaded
// scenes except the objects kept across loads) or additively, with a scene-loaded event.
// A load asked for during a frame takes effect at the end of that frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/data.h"
#include "platform/engine/scene.h"

namespace norvo {

class World;

// Engine services read their part of a scene file's "settings" block (e.g. "physics").
using SceneSettingsHandler = std::function<void(World&, const DataValue&, DataContext&)>;
void RegisterSceneSettings(const std::string& key, SceneSettingsHandler handler);

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  // False (and one error in the log naming the file and place) when the scene cannot be read;
  // the loaded scenes are then left as they are.
  bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneLoadHandle> LoadSceneAsync(const std::string& name,
                                                  LoadSceneMode mode = LoadSceneMode::Single);

  Scene& activeScene() { return *active_; }
  const std::string& activeSceneName() const { return active_->name(); }
  int activeBuildIndex() const { return active_->buildIndex(); }
  bool SetActiveScene(Scene& scene);
  std::vector<Scene*> loadedScenes() const;
  Scene* GetSceneByName(const std::string& name) const;
  bool isLoaded(const std::string& name) const { return GetSceneByName(name) != nullptr; }
  int buildIndexOf(const std::string& name);
  std::string fileOf(const std::string& name) const;

  using LoadedHandler = std::function<void(const Scene&, LoadSceneMode)>;
  int addLoadedHandler(LoadedHandler handler);
  void removeLoadedHandler(int token);

  void endFrame();

 private:
  struct Staged;
  std::unique_ptr<Staged> stage(const std::string& name, const DataValue& doc);
  bool activate(Staged& staged, LoadSceneMode mode);
  void reportFailure(const std::string& what);

  World& world_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  std::vector<std::string> buildList_;
  bool buildListRead_ = false;
  std::map<int, LoadedHandler> handlers_;
  int nextToken_ = 1;

  struct Queued {
    std::unique_ptr<Staged> staged;
    LoadSceneMode mode;
  };
  std::vector<Queued> queued_;
  struct Async;  // a file being read beside the frame
  std::vector<Async> async_;
};

}  // namespace norvo

#pragma once
// Scenes are data files loaded by name: "data/scenes/<name>.json". The build list
// (data/scenes/build.json) gives each scene its build index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvo {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  // Root objects in creation order (live ones only).
  std::vector<SceneObject*> rootObjects() const;

 private:
  friend class World;
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  bool loaded_ = false;
  std::vector<std::weak_ptr<SceneObject>> roots_;  // in the order they became roots; empty where one left
  size_t rootHoles_ = 0;
  bool unloading_ = false;  // its roots are all going: their slots need no upkeep
};

// Handle of an asynchronous load: progress runs 0 -> 0.9 while the file is read and checked,
// and reaches 1 (isDone) once the scene's objects exist. A failed load is done with failed().
class SceneLoadHandle {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return sceneName_; }
  // When false the parsed scene waits at 0.9 until it is set true again.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  std::string sceneName_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace norvo

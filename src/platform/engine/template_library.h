#pragma once
// Object templates of one world: live, inactive object trees loaded from data files
// ("templates/enemy" -> <data>/templates/enemy.json) on first use and kept for the world's life.
// The game may change a template; every later copy carries the change.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvo {

class World;
class SceneObject;
class DataContext;

class TemplateLibrary {
 public:
  explicit TemplateLibrary(World& world) : world_(world) {}
  // What the file asking for a template does with it: a copy needs the whole tree, a reference
  // only its root, so a template may refer to one that contains it but never contain itself.
  enum class Use { Copy, Reference };
  // The template's root; loads it on first use. A load error is raised through `from`, so the
  // file that asked for it fails too; so is a template that contains itself, directly or not.
  SceneObject* Get(const std::string& path, DataContext& from, Use use = Use::Copy);
  // For code: nullptr (and one error in the log) when the template cannot be loaded.
  SceneObject* Load(const std::string& path);
  bool isLoaded(const std::string& path) const { return trees_.count(path) > 0; }
  // Adds an object tree made by code as a template under `path` (for tests and tools).
  SceneObject* Register(const std::string& path, std::vector<std::shared_ptr<SceneObject>> tree);

 private:
  struct Building {
    std::string path, file;
    const std::vector<std::shared_ptr<SceneObject>>* objects;  // made so far, root first
  };
  World& world_;
  std::map<std::string, std::vector<std::shared_ptr<SceneObject>>> trees_;
  std::vector<Building> building_;  // templates whose trees are being made, outermost first
};

// Copies an object tree without creating it in the world: components are copied with every
// field, then references into the tree are redirected to the copies. Pre-order, root first.
std::vector<std::shared_ptr<SceneObject>> CloneTree(World& world, SceneObject& source);

}  // namespace norvo

#pragma once
// Reading scene and template data: JSON files under the data folder (comments allowed).
// Every error names the file and the place (line:column for syntax, a JSON pointer such as
// /objects/2/components/0/BotNumber for content) and makes the whole load fail.
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ref.h"

namespace norvo {

class World;
class SceneObject;
class Component;
using Json = nlohmann::json;

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a data file; throws DataError "<file>:<line>:<column>: <what>" on a syntax error or
// "<file>: cannot be read" when it is missing.
Json ReadDataFile(const std::string& path);

// True for a relative data path made of plain names ("templates/enemy", "scenes/boot"): no
// "..", no absolute paths, no empty parts. Data can only name files inside the data folder.
bool IsSafeDataPath(const std::string& path);

// Where a load stands: the file, the place inside it and the ids seen so far.
class DataContext {
 public:
  DataContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}

  World& world() const { return world_; }
  const std::string& file() const { return file_; }

  // Scoped step into a key or an array index of the document.
  class At {
   public:
    At(DataContext& c, const std::string& key) : c_(c), n_(1) { c_.path_.push_back(key); }
    At(DataContext& c, size_t index) : c_(c), n_(1) { c_.path_.push_back(std::to_string(index)); }
    // Returns to a place recorded earlier with path().
    At(DataContext& c, const std::vector<std::string>& place) : c_(c), n_(place.size()) {
      c_.path_.insert(c_.path_.end(), place.begin(), place.end());
    }
    ~At() { c_.path_.resize(c_.path_.size() - n_); }
    At(const At&) = delete;
    At& operator=(const At&) = delete;
   private:
    DataContext& c_;
    size_t n_;
  };
  const std::vector<std::string>& path() const { return path_; }
  std::string place() const;
  [[noreturn]] void fail(const std::string& what) const;

  // Ids of this file: objects and components.
  void defineObject(const std::string& id, const std::shared_ptr<SceneObject>& o);
  void defineComponent(const std::string& id, const std::shared_ptr<Component>& c);
  std::shared_ptr<SceneObject> objectById(const std::string& id) const;
  std::shared_ptr<Component> componentById(const std::string& id) const;

  // A reference value: null, {"ref": "<id>"} or {"template": "<path>"}. Returns the object,
  // or (for component refs) the first component of `type` on it; fails on a broken reference.
  std::shared_ptr<SceneObject> resolveObject(const Json& value);
  template <class T>
  std::shared_ptr<T> resolveComponent(const Json& value);

 private:
  std::shared_ptr<Component> componentOn(const std::shared_ptr<SceneObject>& o, bool (*matches)(const Component&),
                                         const char* typeName);
  World& world_;
  std::string file_;
  std::vector<std::string> path_;
  std::unordered_map<std::string, std::shared_ptr<SceneObject>> objects_;
  std::unordered_map<std::string, std::shared_ptr<Component>> components_;
};

// Redirects references into a copied tree: object -> copy, component -> copy.
class RefRemap {
 public:
  std::unordered_map<const SceneObject*, std::shared_ptr<SceneObject>> objects;
  std::unordered_map<const Component*, std::shared_ptr<Component>> components;

  template <class T>
  void apply(Ref<T>& ref) const;
};

}  // namespace norvo

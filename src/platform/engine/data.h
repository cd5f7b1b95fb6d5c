#pragma once
// Reading and writing scene and template data: JSON files under the data folder (comments
// allowed). Components see a value of a file through DataValue and write one through
// DataWriter; the JSON library itself stays inside the engine (data_file.h). Every read error
// names the file and the place (line:column for syntax, a JSON pointer such as
// /objects/2/components/0/BotNumber for content) and makes the whole load fail.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/ref.h"

namespace norvo {

class World;
class SceneObject;
class Component;

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a file; throws DataError "<path>: not a regular file" for a folder, pipe or device
// and "<path>: cannot be read" when it is missing or unreadable.
std::string ReadWholeFile(const std::string& path);

// True for a relative data path made of plain names ("templates/enemy", "scenes/boot"): no
// "..", no absolute paths, no empty parts. Data can only name files inside the data folder.
bool IsSafeDataPath(const std::string& path);

// What an error about an unknown name adds: "; did you mean \"Box\"?" for the nearest of the
// valid names, else the list of them when it is short, else nothing.
std::string Suggest(std::string_view name, const std::vector<std::string>& valid);

// A kind of asset file: "<data>/<folder>/<name><extension>".
struct AssetKind {
  const char* what;  // for messages: "texture"
  const char* folder;
  const char* extension;
};

// The asset folders of data.
inline constexpr AssetKind kTextureAsset{"texture", "textures", ".png"};
inline constexpr AssetKind kHeightMapAsset{"terrain height map", "terrain", ".png"};
inline constexpr AssetKind kAudioAsset{"sound clip", "audio", ".wav"};
inline constexpr AssetKind kAnimatorControllerAsset{"animator controller", "animation", ".json"};

// A field naming an asset file of one kind ("" for none). Data names it with a string, and a load
// fails when the name leaves the data folder or its file does not exist; code sets it freely.
template <const AssetKind& Kind>
class AssetName {
 public:
  AssetName() = default;
  AssetName(std::string name) : name_(std::move(name)) {}  // code names assets with strings
  AssetName(const char* name) : name_(name) {}
  const std::string& name() const { return name_; }
  operator const std::string&() const { return name_; }
  bool empty() const { return name_.empty(); }
  bool operator==(const AssetName&) const = default;
  static constexpr const AssetKind& kind = Kind;

 private:
  std::string name_;
};

// One value of a loaded data file: a view that is valid while the document it came from lives
// (for the length of a load). The as...() readers expect the kind their test confirms.
class DataValue {
 public:
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  bool isInteger() const;   // a whole number
  bool isUnsigned() const;  // a whole number written without a minus sign
  bool isString() const;
  bool isArray() const;
  bool isObject() const;

  bool asBool() const;
  int64_t asInt() const;
  uint64_t asUnsigned() const;
  double asDouble() const;
  std::string asString() const;

  size_t size() const;                                // elements of an array, members of an object
  DataValue operator[](size_t index) const;           // an element of an array
  bool contains(std::string_view key) const;          // a member of an object
  DataValue operator[](std::string_view key) const;   // a member that contains() confirmed
  std::vector<std::pair<std::string, DataValue>> members() const;
  std::string text() const;  // the value as compact JSON, for messages

  // The engine's own readers wrap and unwrap the JSON node (data_file.h).
  explicit DataValue(const void* node) : node_(node) {}
  const void* node() const { return node_; }

 private:
  const void* node_;
};

// Writes one data value, element by element, in the form the readers take back.
class DataWriter {
 public:
  // The id under which the file being written knows an object (component == nullptr) or a
  // component; "" when it has none.
  using IdOf = std::function<std::string(const SceneObject* object, const Component* component)>;

  explicit DataWriter(IdOf ids = {});
  ~DataWriter();
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;

  void Null();
  void Bool(bool v);
  void Int(int64_t v);
  void UInt(uint64_t v);
  void Float(double v);
  void String(std::string_view v);
  void BeginArray();
  void EndArray();
  void BeginObject();
  void Key(std::string_view key);
  void EndObject();
  // null, {"ref": "<id>"} or, for a template's root, {"template": "<path>"}; throws DataError for
  // a target the file cannot name.
  void Reference(const SceneObject* object, const Component* component);

  // What has been written: as compact JSON text, and as a value to read (valid while this
  // writer lives and writes nothing more).
  std::string text() const;
  DataValue value() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  IdOf ids_;
};

// Where a load stands: the file, the place inside it and the ids seen so far.
class DataContext {
 public:
  DataContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}

  World& world() const { return world_; }
  const std::string& file() const { return file_; }

  // Scoped step into a key or an array index of the document.
  class At {
   public:
    At(DataContext& c, std::string_view key) : c_(c), n_(1) { c_.path_.emplace_back(key); }
    At(DataContext& c, size_t index) : c_(c), n_(1) { c_.path_.push_back(std::to_string(index)); }
    // Returns to a place recorded earlier with path().
    At(DataContext& c, std::span<const std::string> place) : c_(c), n_(place.size()) {
      c_.path_.insert(c_.path_.end(), place.begin(), place.end());
    }
    ~At() { c_.path_.resize(c_.path_.size() - n_); }
    At(const At&) = delete;
    At& operator=(const At&) = delete;
   private:
    DataContext& c_;
    size_t n_;
  };
  // Scoped: errors name the object being read, as the file names it.
  class InObject {
   public:
    InObject(DataContext& c, std::string name) : c_(c), outer_(std::move(c.object_)) { c_.object_ = std::move(name); }
    ~InObject() { c_.object_ = std::move(outer_); }
    void name(std::string name) { c_.object_ = std::move(name); }  // once the file has named it
    InObject(const InObject&) = delete;
    InObject& operator=(const InObject&) = delete;
   private:
    DataContext& c_;
    std::string outer_;
  };
  const std::vector<std::string>& path() const { return path_; }
  // The name of the object being read as the file names it; "" when it does not.
  const std::string& objectName() const { return object_; }
  // A JSON pointer (zero-based indices), with the object's name when there is one.
  std::string place() const;
  [[noreturn]] void fail(const std::string& what) const;

  // An asset name of data (a string, null or "" for none): a plain relative name whose file
  // exists. Fails otherwise; returns the name.
  std::string readAssetName(const DataValue& value, const AssetKind& kind);

  // Ids of this file: objects and components.
  void defineObject(const std::string& id, const std::shared_ptr<SceneObject>& o);
  void defineComponent(const std::string& id, const std::shared_ptr<Component>& c);
  std::shared_ptr<SceneObject> objectById(const std::string& id) const;
  std::shared_ptr<Component> componentById(const std::string& id) const;

  // A reference value: null, {"ref": "<id>"} or {"template": "<path>"}. Returns the object,
  // or (for component refs) the first component of `type` on it; fails on a broken reference.
  std::shared_ptr<SceneObject> resolveObject(const DataValue& value);
  template <class T>
  std::shared_ptr<T> resolveComponent(const DataValue& value);

 private:
  std::shared_ptr<Component> componentOn(const std::shared_ptr<SceneObject>& o, bool (*matches)(const Component&),
                                         const std::string& typeName);
  World& world_;
  std::string file_;
  std::vector<std::string> path_;
  std::string object_;  // the name of the object being read; "" outside objects
  std::unordered_map<std::string, std::shared_ptr<SceneObject>> objects_;
  std::unordered_map<std::string, std::shared_ptr<Component>> components_;
};

// Redirects references into a copied tree: object -> copy, component -> copy. Filled with
// `add`, then `seal`ed before the first `apply`. Sorted lists, not hash maps: a copy is made of a
// few dozen objects, and instantiation pays for every node a map allocates.
class RefRemap {
 public:
  void add(const SceneObject* source, std::shared_ptr<SceneObject> copy) {
    objects_.emplace_back(source, std::move(copy));
  }
  void add(const Component* source, std::shared_ptr<Component> copy) {
    components_.emplace_back(source, std::move(copy));
  }
  void reserve(size_t objects, size_t components) {
    objects_.reserve(objects);
    components_.reserve(components);
  }
  void seal();
  // The copy of `source`, or nullptr when it is not in the copied tree.
  const std::shared_ptr<SceneObject>* copyOf(const SceneObject* source) const { return find(objects_, source); }
  const std::shared_ptr<Component>* copyOf(const Component* source) const { return find(components_, source); }

  template <class T>
  void apply(Ref<T>& ref) const;

 private:
  template <class S, class C>
  static const std::shared_ptr<C>* find(const std::vector<std::pair<const S*, std::shared_ptr<C>>>& list,
                                        const S* source) {
    auto it = std::lower_bound(list.begin(), list.end(), source,
                               [](const auto& entry, const S* s) { return std::less<const S*>()(entry.first, s); });
    return it != list.end() && it->first == source ? &it->second : nullptr;
  }
  std::vector<std::pair<const SceneObject*, std::shared_ptr<SceneObject>>> objects_;
  std::vector<std::pair<const Component*, std::shared_ptr<Component>>> components_;
};

}  // namespace norvo

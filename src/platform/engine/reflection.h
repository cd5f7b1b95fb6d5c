#pragma once
// The type registry: every component type registers its name, base type, the fields that data
// may set, and the methods that can be reached by name (messages, timers, buttons bound in
// data). One registry serves data loading, instantiation, messaging and networking, which
// keeps its own per-type tables as extensions.
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace norvo {

class Component;
class DataContext;
class RefRemap;
using Json = nlohmann::json;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, DataContext&)> read;  // throws DataError
  std::function<void(Component&, RefRemap&)> remap;                // empty if it holds no reference
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  // False when the arguments do not match the parameters.
  std::function<bool(Component&, std::span<const std::any>)> invoke;
  // Converts one data value per parameter (for methods bound in data); throws DataError.
  std::function<std::vector<std::any>(const Json&, DataContext&)> argsFromJson;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  const TypeInfo* base() const { return base_; }
  bool isA(const TypeInfo& other) const;

  // Own fields/methods only; the find functions also search the base chain.
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  const std::vector<MethodInfo>& ownMethods() const { return methods_; }
  const FieldInfo* findField(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name, int arity) const;
  // Every field in declaration order, base class fields first.
  std::vector<const FieldInfo*> allFields() const;

  std::shared_ptr<Component> create() const { return create_(); }
  std::shared_ptr<Component> clone(const Component& c) const { return clone_(c); }
  bool abstract() const { return !create_; }

  // Per-type data of other engine services (e.g. the network tables), created on first use.
  template <class X>
  X& extension() {
    auto& slot = extensions_[std::type_index(typeid(X))];
    if (!slot.has_value()) slot = std::make_shared<X>();
    return *std::any_cast<std::shared_ptr<X>&>(slot);
  }
  template <class X>
  const X* findExtension() const {
    auto it = extensions_.find(std::type_index(typeid(X)));
    return it == extensions_.end() ? nullptr : std::any_cast<const std::shared_ptr<X>&>(it->second).get();
  }

  // Registration (used by the TypeBuilder).
  void addField(FieldInfo f) { fields_.push_back(std::move(f)); }
  void addMethod(MethodInfo m) { methods_.push_back(std::move(m)); }
  void setFactory(std::function<std::shared_ptr<Component>()> create,
                  std::function<std::shared_ptr<Component>(const Component&)> clone) {
    create_ = std::move(create);
    clone_ = std::move(clone);
  }
  void setBaseType(std::type_index base) { baseType_ = base; }

 private:
  friend class TypeRegistry;
  std::string name_;
  std::type_index type_;
  std::optional<std::type_index> baseType_;
  const TypeInfo* base_ = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::function<std::shared_ptr<Component>()> create_;
  std::function<std::shared_ptr<Component>(const Component&)> clone_;
  std::map<std::type_index, std::any> extensions_;
};

// Process-wide and immutable once static initialisation is over: it describes types, not state.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  TypeInfo& add(std::string name, std::type_index type);
  const TypeInfo* find(std::string_view name);
  const TypeInfo* find(std::type_index type);
  template <class T>
  const TypeInfo* find() {
    return find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> all();

 private:
  void link();
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  bool linked_ = false;
};

}  // namespace norvo

#pragma once
// The type registry: every component type registers its name, base type, the fields that data
// may set, and the methods that can be reached by name (messages, timers, buttons bound in
// data). One registry serves data loading, instantiation, messaging and networking, which
// keeps its own per-type tables as extensions.
//
// Code that names a member at compile time (a synchronised setter, a networked call, a typed
// message, a world singleton) records a check of that use; the first world to start runs them
// all, so a use the registry does not back stops the program at start-up with the type and the
// member named, instead of doing nothing at the moment it is reached.
#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/member.h"

namespace norvo {

class Component;
class DataContext;
class DataValue;
class DataWriter;
class RefRemap;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const DataValue&, DataContext&)> read;  // throws DataError
  std::function<void(const Component&, DataWriter&)> write;               // the value as data reads it
  std::function<void(Component&, RefRemap&)> remap;                       // empty if it holds no reference
  // Ref<T> and [Ref<T>] fields: T (SceneObject, Transform or a component type); else nullptr.
  const std::type_info* refTarget = nullptr;
  // How data writes the value ("float", "vector3", "[LevelPreset]"), for the type reference.
  std::string (*dataType)() = nullptr;
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  // False when the arguments do not match the parameters.
  std::function<bool(Component&, std::span<const std::any>)> invoke;
  // Converts one data value per parameter (for methods bound in data); throws DataError.
  std::function<std::vector<std::any>(const DataValue&, DataContext&)> argsFromData;
  // Writes arguments of the parameters' types as data, the form argsFromData reads.
  std::function<void(std::span<const std::any>, DataWriter&)> argsToData;
  // The parameters as data writes them, for the type reference.
  std::vector<std::string> (*parameterTypes)() = nullptr;
};

// A record (NORVO_RECORD) or an enumeration (NORVO_ENUM) as data sees it, for the type reference.
struct DataTypeDescription {
  struct Field {
    std::string name;
    std::string type;
    std::string defaultValue;  // a default-constructed record's value, as data writes it
  };
  struct Value {
    std::string name;
    long long number;
  };
  std::string name;
  std::vector<Field> fields;  // a record's
  std::vector<Value> values;  // an enumeration's, in registration order
  bool enumeration = false;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  const TypeInfo* base() const { return base_; }
  bool isA(const TypeInfo& other) const;
  // Bytes of one instance (what a copy of it holds in place).
  size_t size() const { return size_; }
  // Registered, or derived from a type registered, as the one of its kind in a world
  // (World::Singleton).
  bool singleton() const { return singleton_ || (base_ && base_->singleton()); }

  // Own fields/methods only; the find functions also search the base chain.
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  const std::vector<MethodInfo>& ownMethods() const { return methods_; }
  const FieldInfo* findField(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name, int arity) const;
  // Every field in declaration order, base class fields first.
  std::vector<const FieldInfo*> allFields() const;
  // The fields holding references, base class fields included: what a copy redirects.
  const std::vector<const FieldInfo*>& refFields() const { return refFields_; }
  // This type and every registered type derived from it.
  const std::vector<const TypeInfo*>& selfAndDerived() const { return derived_; }

  std::shared_ptr<Component> create() const { return create_(); }
  std::shared_ptr<Component> clone(const Component& c) const { return clone_(c); }
  // A type only derived from (abstract in C++, or registered as such) is never created by name.
  bool abstract() const { return abstract_ || !create_; }
  // Runs the type's own rules, and its bases', on a component whose fields data has just set;
  // they fail through `data`.
  void checkData(const Component& c, DataContext& data) const;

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
  void addField(FieldInfo f);
  void addMethod(MethodInfo m) { methods_.push_back(std::move(m)); }
  FieldInfo* ownField(std::string_view name);
  void addDataCheck(std::function<void(const Component&, DataContext&)> check) { checks_.push_back(std::move(check)); }
  void setAbstract() { abstract_ = true; }
  void setFactory(std::function<std::shared_ptr<Component>()> create,
                  std::function<std::shared_ptr<Component>(const Component&)> clone) {
    create_ = std::move(create);
    clone_ = std::move(clone);
  }
  void setBaseType(std::type_index base) { baseType_ = base; }
  void setSize(size_t size) { size_ = size; }
  void setSingleton() { singleton_ = true; }

 private:
  friend class TypeRegistry;
  std::string name_;
  std::type_index type_;
  std::optional<std::type_index> baseType_;
  const TypeInfo* base_ = nullptr;
  std::vector<const TypeInfo*> derived_;
  std::vector<const FieldInfo*> refFields_;
  size_t size_ = 0;
  bool singleton_ = false;
  bool abstract_ = false;
  std::vector<FieldInfo> fields_;
  std::vector<std::function<void(const Component&, DataContext&)>> checks_;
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
  // Looked up once per type and kept: types are never unregistered, and the pointer stays put.
  // Not kept while T is unregistered, as static initialisation may register it later.
  template <class T>
  const TypeInfo* find() {
    static std::atomic<const TypeInfo*> known{nullptr};
    const TypeInfo* type = known.load(std::memory_order_acquire);
    if (!type && (type = find(std::type_index(typeid(T))))) known.store(type, std::memory_order_release);
    return type;
  }
  std::vector<const TypeInfo*> all();
  // True when some registered type answers a method of that name and arity by name.
  bool anyMethod(std::string_view name, int arity);

  // The records and enumerations data can write, described on demand (after static
  // initialisation, when every name they mention is registered); in name order.
  void addDataType(DataTypeDescription (*describe)());
  std::vector<DataTypeDescription> dataTypes();

  // What the recorded uses of the code find wrong with the registry; empty when it backs them all.
  std::vector<std::string> useProblems();

 private:
  friend class TypeInfo;
  void link();
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<DataTypeDescription (*)()> dataTypes_;
  bool linked_ = false;
};

namespace detail {
// A check of one use: "" when the registry backs it, else what is wrong.
using UseCheck = std::string (*)();
bool RecordUse(UseCheck check);
// Odr-using `recorded` from a template function records its check once, at static
// initialisation, for every instantiation the program contains.
template <UseCheck Check>
struct UseRecord {
  static inline const bool recorded = RecordUse(Check);
};
// The C++ name of a type, as written in code ("norvo::DamageManager").
std::string CodeName(const std::type_info& type);

// The name T is registered under, or its name in code when it is not registered.
template <class T>
std::string RegisteredName() {
  const TypeInfo* type = TypeRegistry::Instance().find<T>();
  return type ? type->name() : CodeName(typeid(T));
}

// The problem of a use of component type T by code, or "".
template <class T>
std::string TypeUseProblem() {
  if (TypeRegistry::Instance().find<T>()) return {};
  return "the code looks up " + CodeName(typeid(T)) + ", which is not a registered component type";
}

template <class T>
std::string SingletonUseProblem() {
  const TypeInfo* type = TypeRegistry::Instance().find<T>();
  if (!type) return TypeUseProblem<T>();
  if (type->singleton()) return {};
  return "World::Singleton<" + type->name() + ">: " + type->name() + " is not registered as a singleton";
}

// A typed message must reach the class that names it: the method is registered there.
template <auto Method>
std::string MessageUseProblem() {
  using C = typename MemberOf<decltype(Method)>::Class;
  const TypeInfo* type = TypeRegistry::Instance().find<C>();
  if (!type) return TypeUseProblem<C>();
  if (type->findMethod(MemberName<Method>(), MemberOf<decltype(Method)>::arity)) return {};
  return "the message " + type->name() + "::" + std::string(MemberName<Method>()) +
         " is sent by member, but the method is not registered on " + type->name();
}

}  // namespace detail

}  // namespace norvo

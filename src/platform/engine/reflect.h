#pragma once
// Registering component types, records and enumerations, for the .cpp file of each class:
//
//   NORVO_COMPONENT(GameManager, Component) {
//     type.field("BotNumber", &GameManager::BotNumber);
//     type.method("UpdateProfile", &GameManager::UpdateProfile);
//   }
//   NORVO_RECORD(LevelPreset) { record.field("LevelName", &LevelPreset::LevelName); }
//   NORVO_ENUM(NorvoGameType, {{"Connect", NorvoGameType::Connect}, ...});
//
// Field values in data: numbers, strings, booleans, [x, y, z] vectors, rotations as Euler
// [pitch, yaw, roll] or a quaternion [x, y, z, w], colours as "#RRGGBB(AA)" or [r, g, b(, a)],
// enumerations by name or number, arrays, records as objects, and references as null,
// {"ref": "<id>"} or {"template": "<path>"}.
#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/data.h"
#include "platform/engine/object.h"
#include "platform/engine/reflection.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"

namespace norvo {

// ---- records and enumerations ------------------------------------------------------------

template <class T>
struct RecordInfo {
  struct Field {
    std::string name;
    std::function<void(T&, const Json&, DataContext&)> read;
    std::function<void(T&, RefRemap&)> remap;
  };
  std::vector<Field> fields;
  bool registered = false;
  static RecordInfo& Get() {
    static RecordInfo info;
    return info;
  }
};

template <class E>
struct EnumInfo {
  std::vector<std::pair<std::string, E>> names;
  static EnumInfo& Get() {
    static EnumInfo info;
    return info;
  }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---- field traits: how a value of type T is read from data and redirected on copy -------

template <class T, class = void>
struct FieldTraits;

template <class T>
void readValue(T& out, const Json& v, DataContext& ctx);
template <class T>
void remapValue(T& value, RefRemap& remap);
template <class T>
constexpr bool HoldsRefs();

template <>
struct FieldTraits<bool> {
  static void read(bool& out, const Json& v, DataContext& ctx) {
    if (!v.is_boolean()) ctx.fail("expected true or false");
    out = v.get<bool>();
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& out, const Json& v, DataContext& ctx) {
    if (!v.is_number_integer()) ctx.fail("expected a whole number");
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) ctx.fail("number out of range");
      out = static_cast<T>(u);
      return;
    }
    auto i = v.get<int64_t>();
    if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
      ctx.fail("number out of range");
    out = static_cast<T>(i);
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& out, const Json& v, DataContext& ctx) {
    if (!v.is_number()) ctx.fail("expected a number");
    out = v.get<T>();
  }
};

template <>
struct FieldTraits<std::string> {
  static void read(std::string& out, const Json& v, DataContext& ctx) {
    if (!v.is_string()) ctx.fail("expected a string");
    out = v.get<std::string>();
  }
};

void readFloats(float* out, size_t minCount, size_t maxCount, const Json& v, DataContext& ctx, size_t* count);

template <>
struct FieldTraits<Vec2> {
  static void read(Vec2& out, const Json& v, DataContext& ctx) { readFloats(&out.x, 2, 2, v, ctx, nullptr); }
};
template <>
struct FieldTraits<Vec3> {
  static void read(Vec3& out, const Json& v, DataContext& ctx) { readFloats(&out.x, 3, 3, v, ctx, nullptr); }
};
template <>
struct FieldTraits<Quat> {
  static void read(Quat& out, const Json& v, DataContext& ctx);
};
template <>
struct FieldTraits<Color> {
  static void read(Color& out, const Json& v, DataContext& ctx);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& out, const Json& v, DataContext& ctx) {
    if (v.is_string()) {
      for (const auto& [n, e] : EnumInfo<E>::Get().names)
        if (n == v.get<std::string>()) {
          out = e;
          return;
        }
      ctx.fail("unknown value \"" + v.get<std::string>() + "\"");
    }
    std::underlying_type_t<E> raw{};
    FieldTraits<std::underlying_type_t<E>>::read(raw, v, ctx);
    out = static_cast<E>(raw);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(std::vector<T>& out, const Json& v, DataContext& ctx) {
    if (!v.is_array()) ctx.fail("expected an array");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      DataContext::At at(ctx, i);
      readValue(out[i], v[i], ctx);
    }
  }
  static void remap(std::vector<T>& value, RefRemap& r) {
    for (auto& e : value) remapValue(e, r);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static void read(Ref<T>& out, const Json& v, DataContext& ctx) {
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = Ref<SceneObject>(std::weak_ptr<SceneObject>(ctx.resolveObject(v)));
    } else if constexpr (std::is_same_v<T, Transform>) {
      auto o = ctx.resolveObject(v);
      out = o ? Ref<Transform>(&o->transform()) : Ref<Transform>();
    } else {
      out = Ref<T>(std::weak_ptr<T>(ctx.template resolveComponent<T>(v)));
    }
  }
  static void remap(Ref<T>& value, RefRemap& r) { r.apply(value); }
};

// Any other class is a record registered with NORVO_RECORD.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> && !IsRef<T>::value && !IsVector<T>::value>> {
  static void read(T& out, const Json& v, DataContext& ctx) {
    const auto& info = RecordInfo<T>::Get();
    if (!v.is_object()) ctx.fail("expected an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
      DataContext::At at(ctx, it.key());
      const typename RecordInfo<T>::Field* f = nullptr;
      for (const auto& candidate : info.fields)
        if (candidate.name == it.key()) f = &candidate;
      if (!f) ctx.fail("unknown field \"" + it.key() + "\"");
      f->read(out, it.value(), ctx);
    }
  }
  static void remap(T& value, RefRemap& r) {
    for (const auto& f : RecordInfo<T>::Get().fields)
      if (f.remap) f.remap(value, r);
  }
};

template <class T>
void readValue(T& out, const Json& v, DataContext& ctx) {
  FieldTraits<T>::read(out, v, ctx);
}

template <class T, class = void>
struct HasRemap : std::false_type {};
template <class T>
struct HasRemap<T, std::void_t<decltype(&FieldTraits<T>::remap)>> : std::true_type {};

template <class T>
void remapValue(T& value, RefRemap& r) {
  if constexpr (HasRemap<T>::value) FieldTraits<T>::remap(value, r);
}

// ---- methods reachable by name --------------------------------------------------------

namespace detail {
template <class P>
bool argAs(const std::any& a, P& out) {
  if (auto* p = std::any_cast<P>(&a)) {
    out = *p;
    return true;
  }
  if constexpr (std::is_arithmetic_v<P> || std::is_enum_v<P>) {
    // Numbers convert among themselves, as a message sender rarely knows the exact width.
    if (auto* i = std::any_cast<int>(&a)) return out = static_cast<P>(*i), true;
    if (auto* f = std::any_cast<float>(&a)) return out = static_cast<P>(*f), true;
    if (auto* d = std::any_cast<double>(&a)) return out = static_cast<P>(*d), true;
    if (auto* u = std::any_cast<uint8_t>(&a)) return out = static_cast<P>(*u), true;
    if (auto* b = std::any_cast<bool>(&a)) return out = static_cast<P>(*b), true;
  }
  if constexpr (std::is_same_v<P, std::string>) {
    if (auto* c = std::any_cast<const char*>(&a)) return out = *c, true;
  }
  return false;
}

template <class C, class R, class... P, size_t... I>
bool invokeWith(C& self, R (C::*fn)(P...), std::span<const std::any> args, std::index_sequence<I...>) {
  std::tuple<std::decay_t<P>...> values;
  (void)args;
  if (!(argAs(args[I], std::get<I>(values)) && ...)) return false;
  (self.*fn)(std::get<I>(std::move(values))...);
  return true;
}
}  // namespace detail

// ---- the builder used inside NORVO_COMPONENT --------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeInfo& info() { return info_; }

  template <class F>
  TypeBuilder& field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const Json& v, DataContext& ctx) {
      readValue(static_cast<T&>(c).*member, v, ctx);
    };
    if constexpr (HoldsRefs<F>())
      f.remap = [member](Component& c, RefRemap& r) { remapValue(static_cast<T&>(c).*member, r); };
    info_.addField(std::move(f));
    return *this;
  }

  template <class C, class R, class... P>
  TypeBuilder& method(std::string name, R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name = std::move(name);
    m.arity = sizeof...(P);
    m.invoke = [fn](Component& c, std::span<const std::any> args) {
      // A result of a method called by name is dropped.
      if (args.size() != sizeof...(P)) return false;
      return detail::invokeWith(static_cast<C&>(static_cast<T&>(c)), fn, args, std::index_sequence_for<P...>{});
    };
    m.argsFromJson = [](const Json& v, DataContext& ctx) {
      std::vector<std::any> out;
      if constexpr (sizeof...(P) > 0) {
        const Json args = v.is_array() ? v : Json::array({v});
        if (args.size() != sizeof...(P)) ctx.fail("expected " + std::to_string(sizeof...(P)) + " argument(s)");
        [&]<size_t... I>(std::index_sequence<I...>) {
          (
              [&] {
                std::decay_t<std::tuple_element_t<I, std::tuple<P...>>> value{};
                DataContext::At at(ctx, I);
                readValue(value, args[I], ctx);
                out.emplace_back(std::move(value));
              }(),
              ...);
        }(std::index_sequence_for<P...>{});
      }
      return out;
    };
    info_.addMethod(std::move(m));
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
class RecordBuilder {
 public:
  template <class F>
  RecordBuilder& field(std::string name, F T::*member) {
    typename RecordInfo<T>::Field f;
    f.name = std::move(name);
    f.read = [member](T& self, const Json& v, DataContext& ctx) { readValue(self.*member, v, ctx); };
    if constexpr (HoldsRefs<F>()) f.remap = [member](T& self, RefRemap& r) { remapValue(self.*member, r); };
    RecordInfo<T>::Get().fields.push_back(std::move(f));
    RecordInfo<T>::Get().registered = true;
    return *this;
  }
};

template <class T>
constexpr bool HoldsRefs() {
  if constexpr (IsRef<T>::value) return true;
  else if constexpr (IsVector<T>::value) return HoldsRefs<typename T::value_type>();
  else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, Vec2> &&
                     !std::is_same_v<T, Vec3> && !std::is_same_v<T, Quat> && !std::is_same_v<T, Color>)
    return true;  // records: decided per field at run time
  else return false;
}

namespace detail {
template <class T, class Base>
TypeInfo& registerType(const char* name) {
  TypeInfo& info = TypeRegistry::Instance().add(name, typeid(T));
  if constexpr (!std::is_same_v<T, Base>) info.setBaseType(typeid(Base));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.setFactory([] { return std::static_pointer_cast<Component>(std::make_shared<T>()); },
                    [](const Component& c) {
                      return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
                    });
  }
  return info;
}
}  // namespace detail

// ---- templates declared in data.h ------------------------------------------------------

template <class T>
std::shared_ptr<T> DataContext::resolveComponent(const Json& value) {
  auto o = resolveObject(value);
  if (!o) return nullptr;
  // A component id names the component itself.
  if (value.is_object() && value.contains("ref"))
    if (auto c = componentById(value["ref"].get<std::string>())) {
      if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
      fail("component \"" + value["ref"].get<std::string>() + "\" is not of the expected type");
    }
  auto c = componentOn(
      o, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, typeid(T).name());
  return std::static_pointer_cast<T>(c);
}

template <class T>
void RefRemap::apply(Ref<T>& ref) const {
  T* target = ref.get();
  if (!target) return;
  if constexpr (std::is_same_v<T, SceneObject>) {
    auto it = objects.find(target);
    if (it != objects.end()) ref = Ref<SceneObject>(std::weak_ptr<SceneObject>(it->second));
  } else if constexpr (std::is_same_v<T, Transform>) {
    auto it = objects.find(&target->object());
    if (it != objects.end()) ref = Ref<Transform>(&it->second->transform());
  } else {
    auto it = components.find(target);
    if (it != components.end()) ref = Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(it->second)));
  }
}

}  // namespace norvo

#define NORVO_CONCAT_INNER(a, b) a##b
#define NORVO_CONCAT(a, b) NORVO_CONCAT_INNER(a, b)

// Registers component type T (derived from Base) under its class name; the body fills `type`.
#define NORVO_COMPONENT(T, Base)                                                            \
  static void NORVO_CONCAT(norvoDescribe_, T)(::norvo::TypeBuilder<T> & type);              \
  static const bool NORVO_CONCAT(norvoRegistered_, T) = [] {                                \
    ::norvo::TypeBuilder<T> builder(::norvo::detail::registerType<T, Base>(#T));            \
    NORVO_CONCAT(norvoDescribe_, T)(builder);                                               \
    return true;                                                                            \
  }();                                                                                      \
  static void NORVO_CONCAT(norvoDescribe_, T)([[maybe_unused]] ::norvo::TypeBuilder<T> & type)

// Registers a plain record read from data; the body fills `record`.
#define NORVO_RECORD(T)                                                                     \
  static void NORVO_CONCAT(norvoDescribeRecord_, T)(::norvo::RecordBuilder<T> & record);    \
  static const bool NORVO_CONCAT(norvoRecordRegistered_, T) = [] {                          \
    ::norvo::RecordBuilder<T> builder;                                                      \
    NORVO_CONCAT(norvoDescribeRecord_, T)(builder);                                         \
    return true;                                                                            \
  }();                                                                                      \
  static void NORVO_CONCAT(norvoDescribeRecord_, T)([[maybe_unused]] ::norvo::RecordBuilder<T> & record)

// Names the values of an enumeration for data: NORVO_ENUM(E, {{"A", E::A}, ...}).
#define NORVO_ENUM(E, ...)                                                                  \
  static const bool NORVO_CONCAT(norvoEnumRegistered_, E) = [] {                            \
    ::norvo::EnumInfo<E>::Get().names = __VA_ARGS__;                                        \
    return true;                                                                            \
  }()

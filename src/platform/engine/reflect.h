#pragma once
// Registering component types, records and enumerations, in the .cpp file of each class. A
// member is named once, by its pointer; the registered name is the member's own:
//
//   NORVO_COMPONENT(GameManager, Component) {
//     type.fields<&Self::UserName, &Self::BotNumber>()
//         .methods<&Self::UpdateProfile, &Self::StartLoadLevel>();
//   }
//   NORVO_RECORD(LevelPreset) { record.fields<&Self::LevelName, &Self::SceneName>(); }
//   NORVO_ENUM(NorvoGameType, {{"Connect", NorvoGameType::Connect}, ...});
//
// An overloaded method is named with its signature:
// `methods<static_cast<void (Self::*)(int)>(&Self::ReSpawn)>()`. `singleton()` makes the type
// the one of its kind in a world (World::Singleton).
//
// Field values in data: numbers, strings, booleans, [x, y, z] vectors, rotations as Euler
// [pitch, yaw, roll] or a quaternion [x, y, z, w], colours as "#RRGGBB(AA)" or [r, g, b(, a)],
// enumerations by name or number, arrays, records as objects, and references as null,
// {"ref": "<id>"} or {"template": "<path>"}.
#include <algorithm>
#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/data.h"
#include "platform/engine/member.h"
#include "platform/engine/object.h"
#include "platform/engine/reflection.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"

namespace norvo {

// ---- records and enumerations ------------------------------------------------------------

template <class T>
struct RecordInfo {
  // One registered member. The functions are plain pointers because the member is a template
  // argument of the lambdas in RecordBuilder, which thus capture nothing.
  struct Field {
    std::string name;
    void (*read)(T&, const DataValue&, DataContext&);
    void (*write)(const T&, DataWriter&);
    void (*remap)(T&, RefRemap&);  // nullptr if it holds no reference
    // Asked for when needed and not stored as text, as the member's own record or enumeration may
    // be registered later than this one.
    std::string (*dataType)();
  };
  std::string name;
  std::vector<Field> fields;
  // A function-local static exists from its first use, so registrations may run in any order
  // across .cpp files.
  static RecordInfo& Get() {
    static RecordInfo info;
    return info;
  }
};

template <class E>
struct EnumInfo {
  std::string name;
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
template <class T>
struct IsAssetName : std::false_type {};
template <const AssetKind& Kind>
struct IsAssetName<AssetName<Kind>> : std::true_type {};

// ---- field traits: how a value of type T is read from data, written back and redirected on copy

template <class T, class = void>
struct FieldTraits;

// Declared ahead because the traits below call these for nested values, while these in turn call
// the traits.
template <class T>
void readValue(T& out, const DataValue& v, DataContext& ctx);
template <class T>
void writeValue(const T& value, DataWriter& w);
template <class T>
void remapValue(T& value, RefRemap& remap);
template <class T>
constexpr bool HoldsRefs();

template <>
struct FieldTraits<bool> {
  static void read(bool& out, const DataValue& v, DataContext& ctx) {
    if (!v.isBool()) ctx.fail("expected true or false");
    out = v.asBool();
  }
  static void write(bool v, DataWriter& w) { w.Bool(v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& out, const DataValue& v, DataContext& ctx) {
    if (!v.isInteger()) ctx.fail("expected a whole number");
    // Handled apart, since a value above the int64_t maximum has no signed form. For uint8_t, 255
    // passes and 300 fails.
    if (v.isUnsigned()) {
      auto u = v.asUnsigned();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) ctx.fail("number out of range");
      out = static_cast<T>(u);
      return;
    }
    auto i = v.asInt();
    // The upper bound is tested only for positive numbers, because a negative one cast to uint64_t
    // would look huge. For int8_t, -5 passes and -200 fails; for an unsigned type the minimum is
    // 0, so -1 fails.
    if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
      ctx.fail("number out of range");
    out = static_cast<T>(i);
  }
  static void write(T v, DataWriter& w) {
    if constexpr (std::is_signed_v<T>) w.Int(v);
    else w.UInt(v);
  }
};

// A number that a float holds: finite in single precision.
float ReadSingle(const DataValue& v, DataContext& ctx);

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& out, const DataValue& v, DataContext& ctx) {
    if constexpr (std::is_same_v<T, float>) {
      out = ReadSingle(v, ctx);
    } else {
      if (!v.isNumber()) ctx.fail("expected a number");
      out = static_cast<T>(v.asDouble());
    }
  }
  static void write(T v, DataWriter& w) { w.Float(v); }
};

template <>
struct FieldTraits<std::string> {
  static void read(std::string& out, const DataValue& v, DataContext& ctx) {
    if (!v.isString()) ctx.fail("expected a string");
    out = v.asString();
  }
  static void write(const std::string& v, DataWriter& w) { w.String(v); }
};

void readFloats(float* out, size_t minCount, size_t maxCount, const DataValue& v, DataContext& ctx, size_t* count);
void writeFloats(const float* values, size_t count, DataWriter& w);

template <>
struct FieldTraits<Vec2> {
  // Passes x as the start of a run of floats, so the members have to lie next to each other in the
  // order of the data.
  static void read(Vec2& out, const DataValue& v, DataContext& ctx) { readFloats(&out.x, 2, 2, v, ctx, nullptr); }
  static void write(const Vec2& v, DataWriter& w) { writeFloats(&v.x, 2, w); }
};
template <>
struct FieldTraits<Vec3> {
  static void read(Vec3& out, const DataValue& v, DataContext& ctx) { readFloats(&out.x, 3, 3, v, ctx, nullptr); }
  static void write(const Vec3& v, DataWriter& w) { writeFloats(&v.x, 3, w); }
};
template <>
struct FieldTraits<Quat> {
  static void read(Quat& out, const DataValue& v, DataContext& ctx);
  // Written as four numbers, the quaternion form, so no angles have to be converted on the way
  // back.
  static void write(const Quat& v, DataWriter& w) { writeFloats(&v.x, 4, w); }
};
template <>
struct FieldTraits<Color> {
  static void read(Color& out, const DataValue& v, DataContext& ctx);
  static void write(const Color& v, DataWriter& w) { writeFloats(&v.r, 4, w); }
};

template <const AssetKind& Kind>
struct FieldTraits<AssetName<Kind>> {
  static void read(AssetName<Kind>& out, const DataValue& v, DataContext& ctx) { out = ctx.readAssetName(v, Kind); }
  static void write(const AssetName<Kind>& v, DataWriter& w) { w.String(v.name()); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& out, const DataValue& v, DataContext& ctx) {
    if (v.isString()) {
      const std::string name = v.asString();
      for (const auto& [n, e] : EnumInfo<E>::Get().names)
        if (n == name) {
          out = e;
          return;
        }
      ctx.fail("unknown value \"" + name + "\"" + Suggest(name, valueNames()));
    }
    // Read through the underlying type's traits, which check the range: an enumeration over
    // uint8_t refuses 300 before names are looked at.
    std::underlying_type_t<E> raw{};
    FieldTraits<std::underlying_type_t<E>>::read(raw, v, ctx);
    const auto& names = EnumInfo<E>::Get().names;
    // A number names one of the values; an enumeration without names takes any of its type.
    if (!names.empty() && std::none_of(names.begin(), names.end(), [&](const auto& n) { return n.second == static_cast<E>(raw); })) {
      // Gives a text such as "no value numbered 7; the values are Off = 0, On = 1"; beyond 12
      // names the list is left out.
      std::string valid;
      for (const auto& [n, e] : names)
        valid += (valid.empty() ? "" : ", ") + n + " = " + std::to_string(static_cast<int64_t>(e));
      ctx.fail("no value numbered " + std::to_string(static_cast<int64_t>(raw)) +
               (names.size() <= 12 ? "; the values are " + valid : std::string()));
    }
    out = static_cast<E>(raw);
  }
  static std::vector<std::string> valueNames() {
    std::vector<std::string> out;
    for (const auto& [n, e] : EnumInfo<E>::Get().names) out.push_back(n);
    return out;
  }
  static void write(E v, DataWriter& w) {
    for (const auto& [n, e] : EnumInfo<E>::Get().names)
      if (e == v) return w.String(n);
    // A value without a name is written as its number.
    FieldTraits<std::underlying_type_t<E>>::write(static_cast<std::underlying_type_t<E>>(v), w);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(std::vector<T>& out, const DataValue& v, DataContext& ctx) {
    if (!v.isArray()) ctx.fail("expected an array");
    // Emptied first, so that resize() makes every element afresh; a record element whose data
    // leaves out a key would otherwise keep an old value.
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      DataContext::At at(ctx, i);
      readValue(out[i], v[i], ctx);
    }
  }
  static void write(const std::vector<T>& value, DataWriter& w) {
    w.BeginArray();
    for (const auto& e : value) writeValue(e, w);
    w.EndArray();
  }
  static void remap(std::vector<T>& value, RefRemap& r) {
    for (auto& e : value) remapValue(e, r);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static void read(Ref<T>& out, const DataValue& v, DataContext& ctx) {
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = Ref<SceneObject>(std::weak_ptr<SceneObject>(ctx.resolveObject(v)));
    } else if constexpr (std::is_same_v<T, Transform>) {
      auto o = ctx.resolveObject(v);
      // Data names the object, and the transform is taken from it; a null object gives an empty
      // Ref.
      out = o ? Ref<Transform>(&o->transform()) : Ref<Transform>();
    } else {
      out = Ref<T>(std::weak_ptr<T>(ctx.template resolveComponent<T>(v)));
    }
  }
  static void write(const Ref<T>& value, DataWriter& w) {
    // get() gives nullptr for a destroyed target, so a stale Ref is written like an empty one. The
    // second argument of Reference() is set only when a component is meant.
    const T* target = value.get();
    if constexpr (std::is_same_v<T, SceneObject>) w.Reference(target, nullptr);
    else if constexpr (std::is_same_v<T, Transform>) w.Reference(target ? &target->object() : nullptr, nullptr);
    else w.Reference(target ? &target->object() : nullptr, target);
  }
  static void remap(Ref<T>& value, RefRemap& r) { r.apply(value); }
};

// Any other class is a record registered with NORVO_RECORD.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> && !IsRef<T>::value && !IsVector<T>::value &&
                                       !IsAssetName<T>::value>> {
  // Keys absent from the data leave their members as they were, so a fresh T keeps its defaults. A
  // class that was never registered has no fields here, so its first key fails as unknown and it
  // writes as an empty object.
  static void read(T& out, const DataValue& v, DataContext& ctx) {
    const auto& info = RecordInfo<T>::Get();
    if (!v.isObject()) ctx.fail("expected an object");
    for (const auto& [key, value] : v.members()) {
      DataContext::At at(ctx, key);
      const typename RecordInfo<T>::Field* f = nullptr;
      for (const auto& candidate : info.fields)
        if (candidate.name == key) f = &candidate;
      if (!f) {
        std::vector<std::string> names;
        for (const auto& candidate : info.fields) names.push_back(candidate.name);
        ctx.fail("unknown field \"" + key + "\"" + Suggest(key, names));
      }
      f->read(out, value, ctx);
    }
  }
  static void write(const T& value, DataWriter& w) {
    w.BeginObject();
    for (const auto& f : RecordInfo<T>::Get().fields) {
      w.Key(f.name);
      f.write(value, w);
    }
    w.EndObject();
  }
  static void remap(T& value, RefRemap& r) {
    for (const auto& f : RecordInfo<T>::Get().fields)
      if (f.remap) f.remap(value, r);
  }
};

template <class T>
void readValue(T& out, const DataValue& v, DataContext& ctx) {
  FieldTraits<T>::read(out, v, ctx);
}

template <class T>
void writeValue(const T& value, DataWriter& w) {
  FieldTraits<T>::write(value, w);
}

template <class T, class = void>
struct HasRemap : std::false_type {};
// Chosen when the traits declare a static remap(); remapValue() does nothing for the rest, such as
// numbers and strings.
template <class T>
struct HasRemap<T, std::void_t<decltype(&FieldTraits<T>::remap)>> : std::true_type {};

template <class T>
void remapValue(T& value, RefRemap& r) {
  if constexpr (HasRemap<T>::value) FieldTraits<T>::remap(value, r);
}

template <class T>
constexpr bool HoldsRefs() {
  // Looks through nested arrays: std::vector<Ref<T>> gives true, std::vector<int> false. A class
  // not named below counts as a record, so it gets a remap function; if its traits have no
  // remap(), that function does nothing.
  if constexpr (IsRef<T>::value) return true;
  else if constexpr (IsVector<T>::value) return HoldsRefs<typename T::value_type>();
  else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, Vec2> &&
                     !std::is_same_v<T, Vec3> && !std::is_same_v<T, Quat> && !std::is_same_v<T, Color> &&
                     !IsAssetName<T>::value)
    return true;  // records: decided per field at run time
  else return false;
}

// How data writes a value of type T, for the type reference: "bool", "int", "uint8", "float",
// "string", "vector3", "rotation", "colour", an enumeration's or record's name, "[T]" for an
// array, "object reference" or "<Type> reference". A type with its own FieldTraits names itself
// with a static dataType(); else it is called by its name in code.
template <class T>
std::string DataTypeName() {
  if constexpr (requires { FieldTraits<T>::dataType(); }) {
    return FieldTraits<T>::dataType();
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_integral_v<T>) {
    const std::string bits = std::to_string(8 * sizeof(T));
    // int32_t gives "int", int16_t "int16", uint8_t "uint8" and uint32_t "uint32": only the signed
    // 32-bit type goes without its width.
    return std::is_signed_v<T> ? (sizeof(T) == 4 ? "int" : "int" + bits) : "uint" + bits;
  } else if constexpr (std::is_floating_point_v<T>) {
    return sizeof(T) == sizeof(float) ? "float" : "double";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return "vector2";
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return "vector3";
  } else if constexpr (std::is_same_v<T, Quat>) {
    return "rotation";
  } else if constexpr (std::is_same_v<T, Color>) {
    return "colour";
  } else if constexpr (std::is_enum_v<T>) {
    const std::string& name = EnumInfo<T>::Get().name;
    // Without NORVO_ENUM the registered name is empty and the name in code stands in.
    return name.empty() ? detail::CodeName(typeid(T)) : name;
  } else if constexpr (IsVector<T>::value) {
    // Appended, not "[" + ... + "]": GCC 12 warns falsely (-Wrestrict) on inserting at the front.
    std::string array(1, '[');
    // Nested arrays nest the brackets: std::vector<std::vector<float>> gives "[[float]]".
    array += DataTypeName<typename T::value_type>();
    return array += ']';
  } else if constexpr (IsRef<T>::value) {
    using Target = std::remove_reference_t<decltype(*std::declval<T>())>;
    // Both are written as a reference to the object, so they read the same here.
    if constexpr (std::is_same_v<Target, SceneObject> || std::is_same_v<Target, Transform>) return "object reference";
    else return detail::RegisteredName<Target>() + " reference";
  } else {
    const std::string& name = RecordInfo<T>::Get().name;
    return name.empty() ? detail::CodeName(typeid(T)) : name;
  }
}

// The T of a Ref<T> or std::vector<Ref<T>> field, for tools that follow references.
template <class T>
const std::type_info* RefTargetOf() {
  if constexpr (IsRef<T>::value) {
    return &typeid(std::remove_reference_t<decltype(*std::declval<T>())>);
  } else if constexpr (IsVector<T>::value) {
    // Looks one array deep: references in an array of arrays or inside a record give nullptr.
    if constexpr (IsRef<typename T::value_type>::value) return RefTargetOf<typename T::value_type>();
    else return nullptr;
  } else {
    return nullptr;
  }
}

// ---- methods reachable by name --------------------------------------------------------

namespace detail {
template <class P>
bool argAs(const std::any& a, P& out) {
  // An exact type is taken first; out is left untouched when nothing fits, which argsToData()
  // relies on.
  if (auto* p = std::any_cast<P>(&a)) {
    out = *p;
    return true;
  }
  // Only the five source types tested below convert; another, such as int64_t, must match the
  // parameter exactly.
  if constexpr (std::is_arithmetic_v<P> || std::is_enum_v<P>) {
    // Numbers convert among themselves, as a message sender rarely knows the exact width.
    if (auto* i = std::any_cast<int>(&a)) return out = static_cast<P>(*i), true;
    // The cast cuts off the fraction: 2.9f becomes 2 for an int parameter.
    if (auto* f = std::any_cast<float>(&a)) return out = static_cast<P>(*f), true;
    if (auto* d = std::any_cast<double>(&a)) return out = static_cast<P>(*d), true;
    if (auto* u = std::any_cast<uint8_t>(&a)) return out = static_cast<P>(*u), true;
    if (auto* b = std::any_cast<bool>(&a)) return out = static_cast<P>(*b), true;
  }
  if constexpr (std::is_same_v<P, std::string>) {
    // A string literal stored in std::any is a const char*, not a std::string.
    if (auto* c = std::any_cast<const char*>(&a)) return out = *c, true;
  }
  return false;
}

// Calls Method with args converted to its parameter types and tells whether it was called. args
// must hold at least as many entries as there are parameters; addMethod() checks the count before.
template <auto Method, class C, class... P, size_t... I>
bool invokeWith(C& self, std::span<const std::any> args, std::index_sequence<I...>) {
  // Decayed copies give const std::string& and the like something to refer to. They are passed on
  // as rvalues, so a method taking a non-const lvalue reference doesn't compile.
  std::tuple<std::decay_t<P>...> values;
  (void)args;
  // Converts left to right and stops at the first misfit, before the method has run.
  if (!(argAs(args[I], std::get<I>(values)) && ...)) return false;
  (self.*Method)(std::get<I>(std::move(values))...);
  return true;
}

template <class... P>
std::vector<std::any> argsFromData(const DataValue& v, DataContext& ctx) {
  std::vector<std::any> out;
  // An array must have one element per parameter; a bare value will do for exactly one. A single
  // array parameter therefore needs an outer array: [[1, 2]] passes one std::vector<int>, while
  // [1, 2] counts as two arguments. Without parameters the data isn't looked at.
  if constexpr (sizeof...(P) > 0) {
    if (v.isArray() ? v.size() != sizeof...(P) : sizeof...(P) != 1)
      ctx.fail("expected " + std::to_string(sizeof...(P)) + " argument(s)");
    [&]<size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            std::decay_t<std::tuple_element_t<I, std::tuple<P...>>> value{};
            DataContext::At at(ctx, I);
            readValue(value, v.isArray() ? v[I] : v, ctx);
            // Stored as the parameter's own decayed type, so argAs() later finds an exact match.
            out.emplace_back(std::move(value));
          }(),
          ...);
    }(std::index_sequence_for<P...>{});
  }
  return out;
}

template <class... P>
void argsToData(std::span<const std::any> args, DataWriter& w) {
  w.BeginArray();
  [&]<size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          std::decay_t<std::tuple_element_t<I, std::tuple<P...>>> value{};
          // A missing or unfitting argument is written as the type's default value, so the array
          // has one element per parameter whatever args holds.
          if (I < args.size()) argAs(args[I], value);
          writeValue(value, w);
        }(),
        ...);
  }(std::index_sequence_for<P...>{});
  w.EndArray();
}

}  // namespace detail

// ---- the builders used inside NORVO_COMPONENT and NORVO_RECORD ---------------------------

// Shared by the plain and the networked builder; each step returns the builder it was called on.
template <class T, class Builder>
class TypeBuilderBase {
 public:
  explicit TypeBuilderBase(TypeInfo& info) : info_(info) {}
  TypeInfo& info() { return info_; }

  // Fields that data may set, in declaration order.
  template <auto... Members>
  Builder& fields() {
    (addField<Members>(), ...);
    return self();
  }
  // Methods reachable by name: messages, timers, events bound in data.
  template <auto... Methods>
  Builder& methods() {
    (addMethod<Methods>(Methods), ...);
    return self();
  }
  Builder& singleton() {
    info_.setSingleton();
    return self();
  }
  // Only derived from: data and code never create it by name.
  Builder& abstract() {
    info_.setAbstract();
    return self();
  }
  // Registered float fields that data may not set below zero (sizes, radii, distances).
  template <auto... Members>
  Builder& nonNegative() {
    (requireNonNegative<Members>(), ...);
    return self();
  }
  // A rule over several fields, run once data has set them all: `void CheckData(DataContext&)
  // const` fails through the context (which stands at the component) when they do not fit.
  template <auto Check>
  Builder& dataCheck() {
    // The component is passed as const, so a check can refuse data but not correct it.
    info_.addDataCheck([](const Component& c, DataContext& data) { (static_cast<const T&>(c).*Check)(data); });
    return self();
  }

 protected:
  // Valid only because Builder derives from this class with itself as the argument, as TypeBuilder
  // does.
  Builder& self() { return static_cast<Builder&>(*this); }

  template <auto Member>
  void addField() {
    using F = typename detail::MemberOf<decltype(Member)>::Value;
    static_assert(std::is_base_of_v<typename detail::MemberOf<decltype(Member)>::Class, T>,
                  "a field belongs to the registered class or one of its bases");
    FieldInfo f;
    f.name = std::string(detail::MemberName<Member>());
    // The casts are unchecked: a field's functions must be given a component that is a T. The
    // member is a template argument, so the lambdas capture nothing.
    f.read = [](Component& c, const DataValue& v, DataContext& ctx) { readValue(static_cast<T&>(c).*Member, v, ctx); };
    f.write = [](const Component& c, DataWriter& w) { writeValue(static_cast<const T&>(c).*Member, w); };
    if constexpr (HoldsRefs<F>())
      f.remap = [](Component& c, RefRemap& r) { remapValue(static_cast<T&>(c).*Member, r); };
    f.refTarget = RefTargetOf<F>();
    f.dataType = &DataTypeName<F>;
    info_.addField(std::move(f));
  }

  template <auto Member>
  void requireNonNegative() {
    // The field has to be registered first, so nonNegative() comes after fields() in a
    // description.
    FieldInfo* f = info_.ownField(detail::MemberName<Member>());
    // Thrown while a registration macro runs in static initialisation, this ends the program at
    // startup.
    if (!f) throw std::logic_error("nonNegative names a field that is not registered: " + std::string(detail::MemberName<Member>()));
    // Wraps the reader that addField() made. The member has its new value by the time the test
    // runs: -0.5 is stored and then refused, 0 passes.
    f->read = [read = std::move(f->read)](Component& c, const DataValue& v, DataContext& ctx) {
      read(c, v, ctx);
      if (static_cast<T&>(c).*Member < 0) ctx.fail("must not be negative");
    };
  }

  // The method is passed twice by methods(): as a template argument to name and call it, and as a
  // function argument so that C and P can be deduced. The pattern has no const, so const methods
  // don't match.
  template <auto Method, class C, class R, class... P>
  void addMethod(R (C::*)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name = std::string(detail::MemberName<Method>());
    m.arity = sizeof...(P);
    m.invoke = [](Component& c, std::span<const std::any> args) {
      // A result of a method called by name is dropped.
      if (args.size() != sizeof...(P)) return false;
      // Goes through T because C may be a base of T that is unrelated to Component, which a cast
      // straight from Component& couldn't reach.
      return detail::invokeWith<Method, C, P...>(static_cast<C&>(static_cast<T&>(c)), args,
                                                 std::index_sequence_for<P...>{});
    };
    m.argsFromData = &detail::argsFromData<P...>;
    m.argsToData = &detail::argsToData<P...>;
    // Worked out when asked, by which time the enumerations and records among the parameters can
    // have their names.
    m.parameterTypes = [] { return std::vector<std::string>{DataTypeName<std::decay_t<P>>()...}; };
    info_.addMethod(std::move(m));
  }

 private:
  TypeInfo& info_;
};

template <class T>
class TypeBuilder : public TypeBuilderBase<T, TypeBuilder<T>> {
 public:
  using TypeBuilderBase<T, TypeBuilder<T>>::TypeBuilderBase;
};

// Holds no state: each field goes straight into RecordInfo<T>::Get(), in the order named, which is
// also the order of writing.
template <class T>
class RecordBuilder {
 public:
  template <auto... Members>
  RecordBuilder& fields() {
    (addField<Members>(), ...);
    return *this;
  }

 private:
  template <auto Member>
  static void addField() {
    using F = typename detail::MemberOf<decltype(Member)>::Value;
    typename RecordInfo<T>::Field f;
    f.name = std::string(detail::MemberName<Member>());
    f.read = [](T& self, const DataValue& v, DataContext& ctx) { readValue(self.*Member, v, ctx); };
    f.write = [](const T& self, DataWriter& w) { writeValue(self.*Member, w); };
    // A raw pointer in Field has no initial value, so it is set even where no reference can occur.
    f.remap = nullptr;
    if constexpr (HoldsRefs<F>()) f.remap = [](T& self, RefRemap& r) { remapValue(self.*Member, r); };
    f.dataType = &DataTypeName<F>;
    // Appends without looking for duplicates, so registering a record twice would list its fields
    // twice.
    RecordInfo<T>::Get().fields.push_back(std::move(f));
  }
};

namespace detail {
// NORVO_RECORD hands this function over before the fields are added, so it gives the full list
// only when called after registration is done.
template <class T>
DataTypeDescription DescribeRecord() {
  DataTypeDescription d;
  d.name = RecordInfo<T>::Get().name;
  // Writing a default-built T shows the default of each field, so T must be default-constructible.
  const T fresh{};
  for (const auto& f : RecordInfo<T>::Get().fields) {
    DataWriter w;
    f.write(fresh, w);
    d.fields.push_back({f.name, f.dataType(), w.text()});
  }
  return d;
}

template <class E>
DataTypeDescription DescribeEnum() {
  DataTypeDescription d;
  d.name = EnumInfo<E>::Get().name;
  d.enumeration = true;
  for (const auto& [name, value] : EnumInfo<E>::Get().names) d.values.push_back({name, static_cast<long long>(value)});
  return d;
}
}  // namespace detail

namespace detail {
template <class T, class Base>
TypeInfo& registerType(const char* name) {
  TypeInfo& info = TypeRegistry::Instance().add(name, typeid(T));
  // A type registered with itself as base is a root and gets no base type.
  if constexpr (!std::is_same_v<T, Base>) info.setBaseType(typeid(Base));
  info.setSize(sizeof(T));
  // Abstract types, and those that need constructor arguments, get no factory; make_shared<T>()
  // wouldn't compile for them.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.setFactory([] { return std::static_pointer_cast<Component>(std::make_shared<T>()); },
                    [](const Component& c) {
                      // The copy goes through T's copy constructor, so PerInstance members start
                      // afresh. The argument must be a T, as the cast isn't checked, and a derived
                      // object would be sliced.
                      return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
                    });
  }
  return info;
}
}  // namespace detail

// ---- templates declared in data.h ------------------------------------------------------

template <class T>
std::shared_ptr<T> DataContext::resolveComponent(const DataValue& value) {
  auto o = resolveObject(value);
  if (!o) return nullptr;
  // A component id names the component itself.
  if (value.contains("ref"))
    if (auto c = componentById(value["ref"].asString())) {
      if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
      fail("component \"" + value["ref"].asString() + "\" is not of the expected type");
    }
  auto c = componentOn(
      o,
      [](const Component& c) {
        // Every component is a T when T is Component itself (a cast the compiler sees through).
        if constexpr (std::is_base_of_v<T, Component>) return true;
        else return dynamic_cast<const T*>(&c) != nullptr;
      },
      detail::RegisteredName<T>());
  return std::static_pointer_cast<T>(c);
}

template <class T>
void RefRemap::apply(Ref<T>& ref) const {
  T* target = ref.get();
  if (!target) return;
  if constexpr (std::is_same_v<T, SceneObject>) {
    if (auto* copy = copyOf(target)) ref = Ref<SceneObject>(std::weak_ptr<SceneObject>(*copy));
  } else if constexpr (std::is_same_v<T, Transform>) {
    if (auto* copy = copyOf(&target->object())) ref = Ref<Transform>(&(*copy)->transform());
  } else {
    if (auto* copy = copyOf(static_cast<const Component*>(target)))
      ref = Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(*copy)));
  }
}

}  // namespace norvo

// The extra level lets macro arguments expand before ## joins them.
#define NORVO_CONCAT_INNER(a, b) a##b
// T in the macros below becomes part of an identifier, so it must be a plain name: a::B would give
// NorvoDescribe_a::B.
#define NORVO_CONCAT(a, b) NORVO_CONCAT_INNER(a, b)

// Registers type T (derived from Base) under its class name with a builder of type Builder;
// the body that follows fills `type`, and names members as &Self::member.
#define NORVO_DESCRIBE_TYPE(T, Base, Builder)                                               \
  namespace {                                                                               \
  struct NORVO_CONCAT(NorvoDescribe_, T) {                                                  \
    using Self = T;                                                                         \
    static void describe(Builder& type);                                                    \
  };                                                                                        \
  const bool NORVO_CONCAT(norvoRegistered_, T) = [] {                                       \
    Builder builder(::norvo::detail::registerType<T, Base>(#T));                            \
    NORVO_CONCAT(NorvoDescribe_, T)::describe(builder);                                     \
    return true;                                                                            \
  }();                                                                                      \
  }                                                                                         \
  void NORVO_CONCAT(NorvoDescribe_, T)::describe([[maybe_unused]] Builder& type)

// Registers component type T, derived from Base.
#define NORVO_COMPONENT(T, Base) NORVO_DESCRIBE_TYPE(T, Base, ::norvo::TypeBuilder<T>)

// Registers a plain record read from data; the body fills `record`.
#define NORVO_RECORD(T)                                                                     \
  namespace {                                                                               \
  struct NORVO_CONCAT(NorvoDescribeRecord_, T) {                                            \
    using Self = T;                                                                         \
    static void describe(::norvo::RecordBuilder<T>& record);                                \
  };                                                                                        \
  const bool NORVO_CONCAT(norvoRecordRegistered_, T) = [] {                                 \
    ::norvo::RecordInfo<T>::Get().name = #T;                                                \
    ::norvo::TypeRegistry::Instance().addDataType(&::norvo::detail::DescribeRecord<T>);     \
    ::norvo::RecordBuilder<T> builder;                                                      \
    NORVO_CONCAT(NorvoDescribeRecord_, T)::describe(builder);                               \
    return true;                                                                            \
  }();                                                                                      \
  }                                                                                         \
  void NORVO_CONCAT(NorvoDescribeRecord_, T)::describe([[maybe_unused]] ::norvo::RecordBuilder<T>& record)

// Names the values of an enumeration for data: NORVO_ENUM(E, {{"A", E::A}, ...}).
#define NORVO_ENUM(E, ...)                                                                  \
  static const bool NORVO_CONCAT(norvoEnumRegistered_, E) = [] {                            \
    ::norvo::EnumInfo<E>::Get().name = #E;                                                  \
    ::norvo::EnumInfo<E>::Get().names = __VA_ARGS__;                                        \
    ::norvo::TypeRegistry::Instance().addDataType(&::norvo::detail::DescribeEnum<E>);       \
    return true;                                                                            \
  }()

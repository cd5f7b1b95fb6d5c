#pragma once
// What the compiler knows of a member pointer given as a template argument: its class, its
// type, and its name as written in the class. Registrations and typed calls take the name from
// here, so a registered name cannot disagree with the member it stands for.
#include <string_view>
#include <tuple>

namespace norvo::detail {

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
  using Class = C;
  using Value = V;
};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...)> {
  using Class = C;
  using Params = std::tuple<P...>;
  static constexpr int arity = sizeof...(P);
};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...) const> {
  using Class = C;
  using Params = std::tuple<P...>;
  static constexpr int arity = sizeof...(P);
};

// "&norvo::DamageManager::HP" as the compiler spells the argument -> "HP". GCC writes
// "[with auto Member = &norvo::DamageManager::HP; ...]", clang "[Member = &norvo::DamageManager::HP]".
constexpr std::string_view MemberNameIn(std::string_view signature) {
  constexpr std::string_view marker = "Member = ";
  const size_t at = signature.find(marker);
  if (at == std::string_view::npos) return {};
  const size_t start = at + marker.size();
  const size_t end = signature.find_first_of(";]", start);
  const std::string_view spelled = signature.substr(start, end - start);
  const size_t colons = spelled.rfind("::");
  return colons == std::string_view::npos ? std::string_view{} : spelled.substr(colons + 2);
}

template <auto Member>
constexpr std::string_view MemberName() {
  constexpr std::string_view name = MemberNameIn(__PRETTY_FUNCTION__);
  static_assert(!name.empty(), "the compiler's spelling of a member pointer was not understood");
  return name;
}

}  // namespace norvo::detail

#include "platform/engine/reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/engine/component.h"
#include "platform/engine/reflect.h"
#include "platform/math/curve.h"

namespace norvo {

NORVO_COMPONENT(Component, Component) { type.abstract(); }

NORVO_RECORD(CurveKey) { record.fields<&Self::time, &Self::value, &Self::inTangent, &Self::outTangent>(); }
NORVO_RECORD(Curve) { record.fields<&Self::keys>(); }

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

void TypeInfo::addField(FieldInfo f) {
  fields_.push_back(std::move(f));
  TypeRegistry::Instance().linked_ = false;  // the lists of fields it keeps are out of date
}

// Searches this type alone, not its bases. The pointer goes into the field vector, so a later
// addField can invalidate it.
FieldInfo* TypeInfo::ownField(std::string_view name) {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

void TypeInfo::checkData(const Component& c, DataContext& data) const {
  // Bases go first, so a derived type's rules run after those of the types it builds on.
  if (base_) base_->checkData(c, data);
  for (const auto& check : checks_) check(c, data);
}

// The walk starts at the most derived type, so a field there hides a base field of the same name.
const FieldInfo* TypeInfo::findField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& m : t->methods_)
      if (m.name == name) return &m;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view name, int arity) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& m : t->methods_)
      if (m.name == name && m.arity == arity) return &m;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  // Inserting at the front reverses the walk: for C derived from B derived from A, the chain
  // becomes A, B, C.
  for (const TypeInfo* t = this; t; t = t->base_) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (const auto& f : t->fields_) out.push_back(&f);
  return out;
}

TypeRegistry& TypeRegistry::Instance() {
  // Built on first call, so registrations from other source files can use it during static
  // initialisation, whatever their order.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
  auto it = byName_.find(name);
  // A name already taken yields its existing entry, and the type passed in is ignored.
  if (it != byName_.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>(name, type);
  TypeInfo& ref = *info;
  byType_.emplace(type, &ref);
  byName_.emplace(std::move(name), std::move(info));
  // The next lookup must link again to take in the new type.
  linked_ = false;
  return ref;
}

void TypeRegistry::link() {
  if (linked_) return;
  // Bases are known by type at registration time, which static initialisation may run in any
  // order; they are tied together on first lookup.
  for (auto& [name, info] : byName_) {
    info->derived_.clear();
    if (!info->baseType_) continue;
    auto it = byType_.find(*info->baseType_);
    info->base_ = it == byType_.end() ? nullptr : it->second;
  }
  for (auto& [name, info] : byName_) {
    for (TypeInfo* t = info.get(); t; t = const_cast<TypeInfo*>(t->base_)) t->derived_.push_back(info.get());
    info->refFields_.clear();
    for (const FieldInfo* f : info->allFields())
      if (f->remap) info->refFields_.push_back(f);
  }
  linked_ = true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  link();
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) {
  link();
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  link();
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

bool TypeRegistry::anyMethod(std::string_view name, int arity) {
  for (const TypeInfo* t : all())
    for (const auto& m : t->ownMethods())
      if (m.name == name && m.arity == arity) return true;
  return false;
}

void TypeRegistry::addDataType(DataTypeDescription (*describe)()) { dataTypes_.push_back(describe); }

std::vector<DataTypeDescription> TypeRegistry::dataTypes() {
  std::vector<DataTypeDescription> out;
  for (auto describe : dataTypes_) out.push_back(describe());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

namespace {
std::vector<detail::UseCheck>& recordedUses() {
  static std::vector<detail::UseCheck> uses;
  return uses;
}
}  // namespace

std::vector<std::string> TypeRegistry::useProblems() {
  std::vector<std::string> problems;
  for (detail::UseCheck check : recordedUses())
    if (std::string problem = check(); !problem.empty()) problems.push_back(std::move(problem));
  return problems;
}

namespace detail {
bool RecordUse(UseCheck check) {
  recordedUses().push_back(check);
  return true;
}

std::string CodeName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : type.name();
  // The demangler allocates with malloc, and the text has been copied by now; freeing null is
  // harmless.
  std::free(readable);
  return out;
}
}  // namespace detail

}  // namespace norvo

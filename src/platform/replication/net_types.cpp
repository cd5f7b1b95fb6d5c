#include "platform/replication/net_types.h"

#include <bit>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/log/log.h"

namespace norvo {

namespace {
std::mutex& tableMutex() {
  static std::mutex m;
  return m;
}

// Bits of one class's own variables, after its bases'. Returns the highest bit in use.
uint64_t resolveBits(const TypeInfo& type) {
  // Bases come first: if they end at 2, automatic variables get 4, then 8; after an explicit 32
  // the next gets 64. An explicit bit below the highest doesn't lower the count.
  uint64_t highest = type.base() ? resolveBits(*type.base()) : 0;
  const NetTypeInfo* own = type.findExtension<NetTypeInfo>();
  if (!own) return highest;
  for (const SyncVarInfo& v : own->vars) {
    if (v.explicitBit) {
      v.bit = v.explicitBit;
    } else if (highest == (uint64_t{1} << 63)) {
      Logger::Process().Error("Too many synchronised variables in " + type.name() + ": " + v.name + " is not sent");
      // Bit 0 marks the variable as unsendable, and NetTable leaves it out.
      v.bit = 0;
    } else {
      v.bit = highest ? highest << 1 : 1;
    }
    if (v.bit > highest) highest = v.bit;
  }
  return highest;
}
}  // namespace

const NetClassTable& NetTable(const TypeInfo& type) {
  static std::unordered_map<const TypeInfo*, std::unique_ptr<NetClassTable>> cache;
  std::lock_guard<std::mutex> lock(tableMutex());
  auto it = cache.find(&type);
  if (it != cache.end()) return *it->second;

  auto table = std::make_unique<NetClassTable>();
  resolveBits(type);
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = &type; t; t = t->base()) chain.insert(chain.begin(), t);
  for (const TypeInfo* t : chain) {
    const NetTypeInfo* own = t->findExtension<NetTypeInfo>();
    if (!own) continue;
    for (const SyncVarInfo& v : own->vars) {
      if (!v.bit) continue;
      table->vars.push_back(&v);
      table->allBits |= v.bit;
    }
    for (const SyncVarGroup& g : own->groups) {
      const uint64_t first = own->vars[g.first].bit;
      if (!first) continue;
      uint64_t bits = 0;
      for (size_t k = 0; k < g.count; ++k) bits |= own->vars[g.first + k].bit;
      table->codecs.push_back({bits, std::countr_zero(first), &g});
    }
    for (const NetCallInfo& c : own->calls) {
      c.index = static_cast<uint32_t>(table->calls.size());
      table->calls.push_back(&c);
    }
  }
  return *cache.emplace(&type, std::move(table)).first->second;
}

const SyncVarInfo* FindSyncVar(const TypeInfo& declaring, const std::any& member,
                               bool (*same)(const std::any&, const std::any&)) {
  // Called for its effect: it resolves the bits, which on first use would still be 0 in the
  // returned entry.
  NetTable(declaring);
  if (const NetTypeInfo* own = declaring.findExtension<NetTypeInfo>())
    for (const SyncVarInfo& v : own->vars)
      if (same(v.member, member)) return &v;
  return nullptr;
}

const NetCallInfo* FindNetCall(const TypeInfo& declaring, const std::any& method,
                               bool (*same)(const std::any&, const std::any&)) {
  if (const NetTypeInfo* own = declaring.findExtension<NetTypeInfo>())
    for (const NetCallInfo& c : own->calls)
      if (same(c.method, method)) return &c;
  return nullptr;
}

}  // namespace norvo

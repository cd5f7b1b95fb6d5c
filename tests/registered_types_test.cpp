// Every component type the program registers, driven by the registry itself: it is created, its
// fields are loaded from data (references pointed inside its own object tree), it is copied from
// its template and copied again once live, and both copies are run and torn down. What it proves
// for each type: every registered field reads back what data gave it; every reference into the
// copied tree is redirected into the copy; and a copy holds nothing of the tree it was copied
// from, so a reference kept outside the registry, or a per-instance member shared by copies,
// fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/data_file.h"
#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "support/test_data.h"

namespace norvo {
namespace {

std::vector<std::string> ConcreteTypeNames() {
  std::vector<std::string> out;
  for (const TypeInfo* t : TypeRegistry::Instance().all())
    if (!t->abstract()) out.push_back(t->name());
  return out;
}

// A concrete registered type that is (or derives from) `target`, for a reference to point at.
const TypeInfo* ConcreteTypeFor(const std::type_info& target) {
  const TypeInfo* t = TypeRegistry::Instance().find(std::type_index(target));
  if (!t) return nullptr;
  for (const TypeInfo* candidate : t->selfAndDerived())
    if (!candidate->abstract()) return candidate;
  return nullptr;
}

bool IsObjectRef(const std::type_info& target) { return target == typeid(SceneObject) || target == typeid(Transform); }

// The data a probe template gives each field: what a fresh instance holds, except references,
// which point at the template's child object or at a component put on it for the purpose.
struct ProbeData {
  Json component = Json::object();
  Json childComponents = Json::array();
  std::map<const TypeInfo*, std::string> targetIds;  // component type -> its id on the child
};

ProbeData DescribeProbe(const TypeInfo& type) {
  ProbeData d;
  d.component["type"] = type.name();
  d.component["id"] = "probe";
  std::shared_ptr<Component> fresh = type.create();
  for (const FieldInfo* f : type.allFields()) {
    DataWriter w;
    f->write(*fresh, w);
    Json value = Json::parse(w.text());
    // A reference points at the child, or at a component put on it for the purpose; one to a
    // type that nothing concrete is (an interface with no kind linked in) keeps its default.
    const TypeInfo* target = f->refTarget && !IsObjectRef(*f->refTarget) ? ConcreteTypeFor(*f->refTarget) : nullptr;
    if (f->refTarget && (IsObjectRef(*f->refTarget) || target)) {
      std::string id = "child";
      if (target) {
        if (!d.targetIds.count(target)) {
          d.targetIds[target] = "target" + std::to_string(d.targetIds.size());
          d.childComponents.push_back({{"type", target->name()}, {"id", d.targetIds[target]}});
        }
        id = d.targetIds[target];
      }
      const Json ref = {{"ref", id}};
      value = value.is_array() ? Json::array({ref}) : ref;
    }
    d.component[f->name] = value;
  }
  return d;
}

// Ids of one tree for writing its references back: its root, its child and the child's components.
DataWriter::IdOf IdsOf(SceneObject& root, const ProbeData& d) {
  SceneObject* child = &root.transform().GetChild(0)->object();
  std::map<const Component*, std::string> components;
  for (const auto& [type, id] : d.targetIds) components[child->GetComponent(*type)] = id;
  components[root.components().front().get()] = "probe";
  return [&root, child, components](const SceneObject* o, const Component* c) -> std::string {
    if (c) {
      auto it = components.find(c);
      return it == components.end() ? "" : it->second;
    }
    return o == &root ? "root" : o == child ? "child" : "";
  };
}

// Each field of the probe as it stands now, written back; "" where it cannot be written (a
// reference to something the tree's ids do not name).
std::map<std::string, Json> FieldsOf(Component& probe, const DataWriter::IdOf& ids) {
  std::map<std::string, Json> out;
  for (const FieldInfo* f : probe.type().allFields()) {
    DataWriter w(ids);
    try {
      f->write(probe, w);
      out[f->name] = Json::parse(w.text());
    } catch (const DataError& e) {
      out[f->name] = std::string("unwritable: ") + e.what();
    }
  }
  return out;
}

void ExpectFields(const std::map<std::string, Json>& actual, const Json& expected, const char* stage) {
  for (const auto& [name, value] : actual)
    EXPECT_EQ(value, expected[name]) << stage << ": field " << name;
}

// The memory of every object and component of a tree.
struct Span {
  uintptr_t begin, end;
  std::string what;
};
std::vector<Span> MemoryOf(SceneObject& root) {
  std::vector<Span> out;
  std::vector<SceneObject*> todo{&root};
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    out.push_back({reinterpret_cast<uintptr_t>(o), reinterpret_cast<uintptr_t>(o) + sizeof(SceneObject),
                   "object \"" + o->name + "\""});
    for (const auto& c : o->components()) {
      const auto at = reinterpret_cast<uintptr_t>(dynamic_cast<const void*>(c.get()));
      out.push_back({at, at + c->type().size(), c->type().name() + " on \"" + o->name + "\""});
    }
    for (Transform* t : o->transform().children()) todo.push_back(&t->object());
  }
  return out;
}

// Words of `c`'s own bytes that point into `spans`.
std::vector<std::string> PointersInto(const Component& c, const std::vector<Span>& spans) {
  std::vector<std::string> found;
  const auto* bytes = static_cast<const unsigned char*>(dynamic_cast<const void*>(&c));
  for (size_t offset = 0; offset + sizeof(uintptr_t) <= c.type().size(); offset += alignof(uintptr_t)) {
    uintptr_t word;
    std::memcpy(&word, bytes + offset, sizeof word);
    for (const Span& s : spans)
      if (word >= s.begin && word < s.end)
        found.push_back("byte " + std::to_string(offset) + " points into " + s.what + " of the original");
  }
  return found;
}

class EveryRegisteredType : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryRegisteredType, LoadsCopiesAndRunsAsItsOwnTree) {
  const TypeInfo& type = *TypeRegistry::Instance().find(GetParam());
  testing::TestData data;
  const ProbeData d = DescribeProbe(type);
  const Json probe = {{"object",
                       {{"id", "root"},
                        {"components", Json::array({d.component})},
                        {"children", Json::array({{{"id", "child"}, {"components", d.childComponents}}})}}}};
  data.write("templates/probe.json", probe.dump(2));

  World world(WorldOptions{}.withName("probe").withData(data.dir()));
  World::Scope scope(world);
  LogCapture log(world.log());
  SceneObject* templ = world.templates().Load("templates/probe");
  ASSERT_NE(templ, nullptr) << "the template does not load:\n" << probe.dump(2) << "\n" << ::testing::PrintToString(log.texts());
  Component& loaded = *templ->components().front();
  ASSERT_EQ(&loaded.type(), &type);
  ExpectFields(FieldsOf(loaded, IdsOf(*templ, d)), d.component, "as loaded");

  SceneObject* copy = world.Instantiate(*templ);
  ExpectFields(FieldsOf(*copy->components().front(), IdsOf(*copy, d)), d.component, "in the copy of the template");
  const Ref<SceneObject> live(copy);
  world.Tick(0.02f);
  world.Tick(0.02f);
  // A one-shot thing (a spawn shell) is gone after its start: there is no live copy to copy.
  if (!live) return;

  SceneObject* second = world.Instantiate(*copy);
  for (const std::string& p : PointersInto(*second->components().front(), MemoryOf(*copy)))
    ADD_FAILURE() << "a copy of a live " << type.name() << ": " << p
                  << " (a reference or handle that is neither registered nor PerInstance)";
  world.Tick(0.02f);
  world.Destroy(copy);
  world.Tick(0.02f);
  world.Tick(0.02f);
  world.Destroy(second);
  world.Tick(0.02f);
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryRegisteredType, ::testing::ValuesIn(ConcreteTypeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace norvo

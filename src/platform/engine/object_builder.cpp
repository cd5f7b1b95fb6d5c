#include "platform/engine/object_builder.h"

#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
// The keys of an object description; ObjectKey indexes kObjectKeys.
enum ObjectKey { kId, kName, kTag, kLayer, kActive, kPosition, kRotation, kScale, kComponents, kChildren, kTemplate };
// The order must match ObjectKey: "rotation" stands at index 6, the value of kRotation. A new key
// goes into both at the same position.
constexpr std::string_view kObjectKeys[] = {"id",       "name",  "tag",        "layer",    "active",  "position",
                                            "rotation", "scale", "components", "children", "template"};
// One past the last index, 11 for the 11 keys, so it can't be mistaken for a real key.
constexpr size_t kNotAKey = std::size(kObjectKeys);

size_t objectKey(std::string_view k) {
  for (size_t i = 0; i < std::size(kObjectKeys); ++i)
    if (k == kObjectKeys[i]) return i;
  return kNotAKey;
}

// These keys are used up by buildComponent(), so applyFields() skips them; a component field with
// one of these names can't be set from data.
bool isComponentKey(std::string_view k) { return k == "type" || k == "id" || k == "enabled"; }

// Names, tags and ids are looked up, printed and written back: no control characters in them.
std::string nameAt(const Json& value, const char* key, DataContext& ctx) {
  DataContext::At at(ctx, key);
  std::string s;
  readValue(s, ValueOf(value), ctx);
  // Unsigned, because bytes of UTF-8 text from 0x80 up would be negative in a signed char and pass
  // for control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) ctx.fail(std::string("the ") + key + " holds no control characters");
  return s;
}

// Abstract types are left out, as buildComponent() would refuse the suggestion.
std::vector<std::string> creatableTypeNames() {
  std::vector<std::string> names;
  for (const TypeInfo* t : TypeRegistry::Instance().all())
    if (!t->abstract()) names.push_back(t->name());
  return names;
}

std::vector<std::string> derivedNames(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const TypeInfo* t : type.selfAndDerived())
    if (!t->abstract()) names.push_back(t->name());
  return names;
}

std::vector<std::string> fieldNames(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const FieldInfo* f : type.allFields()) names.push_back(f->name);
  return names;
}
}  // namespace

std::shared_ptr<SceneObject> ObjectBuilder::build(const Json& description) { return buildOne(description, nullptr); }

std::shared_ptr<SceneObject> ObjectBuilder::buildOne(const Json& d, SceneObject* parent) {
  DataContext::InObject named(ctx_, "");  // not yet named: errors must not name the parent
  if (!d.is_object()) ctx_.fail("expected an object description");
  // One walk over the keys finds every value given (and any unknown key before anything is built).
  const Json* given[std::size(kObjectKeys)] = {};
  for (auto it = d.begin(); it != d.end(); ++it) {
    const size_t k = objectKey(it.key());
    if (k == kNotAKey) {
      DataContext::At at(ctx_, it.key());
      ctx_.fail("unknown key \"" + it.key() + "\" of an object" +
                Suggest(it.key(), std::vector<std::string>(std::begin(kObjectKeys), std::end(kObjectKeys))));
    }
    given[k] = &it.value();
  }

  std::shared_ptr<SceneObject> o;
  if (const Json* path = given[kTemplate]) {
    DataContext::At at(ctx_, "template");
    std::string name;
    readValue(name, ValueOf(*path), ctx_);
    SceneObject* source = world_.templates().Get(name, ctx_);
    auto tree = CloneTree(world_, *source);
    o = tree.front();
    objects.insert(objects.end(), tree.begin(), tree.end());
  } else {
    o = world_.newObject("Object");
    objects.push_back(o);
  }

  if (given[kName]) o->name = nameAt(*given[kName], "name", ctx_);
  if (given[kId]) {
    std::string id = nameAt(*given[kId], "id", ctx_);
    if (!given[kName]) o->name = id;
    named.name(o->name);
    DataContext::At at(ctx_, "id");
    ctx_.defineObject(id, o);
  } else if (given[kName]) {
    named.name(o->name);
  }
  if (given[kTag]) o->tag = nameAt(*given[kTag], "tag", ctx_);
  if (given[kLayer]) {
    DataContext::At at(ctx_, "layer");
    int layer = 0;
    readValue(layer, ValueOf(*given[kLayer]), ctx_);
    if (layer < 0 || layer > 31) ctx_.fail("layer must be 0 to 31");
    o->setLayer(layer);
  }
  if (given[kActive]) {
    DataContext::At at(ctx_, "active");
    bool active = true;
    readValue(active, ValueOf(*given[kActive]), ctx_);
    o->activeSelf_ = active;
  }
  Transform& t = o->transform();
  if (given[kPosition]) {
    DataContext::At at(ctx_, "position");
    Vec3 p;
    readValue(p, ValueOf(*given[kPosition]), ctx_);
    t.setLocalPosition(p);
  }
  if (given[kRotation]) {
    DataContext::At at(ctx_, "rotation");
    Quat q;
    readValue(q, ValueOf(*given[kRotation]), ctx_);
    t.setLocalRotation(q);
  }
  if (given[kScale]) {
    DataContext::At at(ctx_, "scale");
    Vec3 s;
    readValue(s, ValueOf(*given[kScale]), ctx_);
    // A part at 0 flattens the object to nothing, one below 0 turns its shapes inside out.
    if (!(s.x > 0 && s.y > 0 && s.z > 0)) ctx_.fail("a scale's parts are above 0");
    t.setLocalScale(s);
  }
  if (parent) o->transform().SetParent(&parent->transform(), false);

  if (const Json* list = given[kComponents]) {
    DataContext::At at(ctx_, "components");
    if (!list->is_array()) ctx_.fail("expected an array of components");
    o->components_.reserve(o->components_.size() + list->size());
    // Their fields are read once every object exists, at this place again.
    const std::vector<std::string>& place = ctx_.path();
    objectPlaces_.push_back({places_.size(), place.size() - 1});
    places_.insert(places_.end(), place.begin(), place.end() - 1);
    for (size_t i = 0; i < list->size(); ++i) {
      DataContext::At atIndex(ctx_, i);
      buildComponent((*list)[i], *o, objectPlaces_.size() - 1, i, ctx_.objectName());
    }
  }

  if (const Json* list = given[kChildren]) {
    DataContext::At at(ctx_, "children");
    if (!list->is_array()) ctx_.fail("expected an array of child objects");
    for (size_t i = 0; i < list->size(); ++i) {
      DataContext::At atIndex(ctx_, i);
      buildOne((*list)[i], o.get());
    }
  }
  return o;
}

void ObjectBuilder::buildComponent(const Json& c, SceneObject& o, size_t place, size_t index,
                                   const std::string& objectName) {
  const Json* typeName = nullptr;
  const Json* enabled = nullptr;
  const Json* id = nullptr;
  // A value that is no object leaves typeName null and so gets the same error as a missing type.
  if (c.is_object())
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") typeName = &it.value();
      else if (key == "enabled") enabled = &it.value();
      else if (key == "id") id = &it.value();
    }
  if (!typeName || !typeName->is_string()) ctx_.fail("a component needs a \"type\" naming its class");
  const std::string& name = typeName->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::Instance().find(name);
  if (!type) {
    DataContext::At atType(ctx_, "type");
    ctx_.fail("unknown component type \"" + name + "\"" + Suggest(name, creatableTypeNames()));
  }
  if (type->abstract()) {
    DataContext::At atType(ctx_, "type");
    ctx_.fail("component type \"" + name + "\" is abstract: only types derived from it can be created" +
              Suggest(name, derivedNames(*type)));
  }
  std::shared_ptr<Component> comp = type->create();
  comp->type_ = type;  // what it would find from its class, known here already
  comp->object_ = &o;
  if (enabled) {
    DataContext::At atEnabled(ctx_, "enabled");
    readValue(comp->enabled_, ValueOf(*enabled), ctx_);
  }
  if (id) {
    std::string componentId = nameAt(*id, "id", ctx_);
    DataContext::At atId(ctx_, "id");
    ctx_.defineComponent(componentId, comp);
  }
  o.components_.push_back(comp);
  // The queue shares ownership of the component and keeps a bare pointer to its description.
  pending_.push_back({std::move(comp), type, &c, place, index, objectName});
}

void ObjectBuilder::applyFields() {
  for (auto& p : pending_) {
    const Place& place = objectPlaces_[p.objectPlace];
    // Rebuilds the path that buildComponent() had, so errors in both passes point at the same
    // place.
    DataContext::At back(ctx_, std::span(places_).subspan(place.start, place.size));
    DataContext::At inList(ctx_, "components");
    DataContext::At atIndex(ctx_, p.index);
    DataContext::InObject named(ctx_, p.objectName);
    const TypeInfo& type = *p.type;
    const Json& c = *p.description;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (isComponentKey(it.key())) continue;
      DataContext::At at(ctx_, it.key());
      const FieldInfo* f = type.findField(it.key());
      if (!f) ctx_.fail("unknown field \"" + it.key() + "\" of component " + type.name() + Suggest(it.key(), fieldNames(type)));
      f->read(*p.component, ValueOf(it.value()), ctx_);
    }
    // Runs after the loop, since a rule over several fields has to see all of them set.
    type.checkData(*p.component, ctx_);
  }
  // Cleared together, as pending_ indexes objectPlaces_ and that indexes places_; objects keeps
  // its contents.
  pending_.clear();
  objectPlaces_.clear();
  places_.clear();
}

}  // namespace norvo

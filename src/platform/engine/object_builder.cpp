#include "platform/engine/object_builder.h"

#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                   "scale", "components", "children", "template"};

bool isObjectKey(const std::string& k) {
  for (const char* key : kObjectKeys)
    if (k == key) return true;
  return false;
}

bool isComponentKey(const std::string& k) { return k == "type" || k == "id" || k == "enabled"; }

std::string stringAt(const Json& d, const char* key, DataContext& ctx) {
  DataContext::At at(ctx, key);
  std::string s;
  readValue(s, ValueOf(d[key]), ctx);
  return s;
}

// Names, tags and ids are looked up, printed and written back: no control characters in them.
std::string nameAt(const Json& d, const char* key, DataContext& ctx) {
  std::string s = stringAt(d, key, ctx);
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) {
      DataContext::At at(ctx, key);
      ctx.fail(std::string("the ") + key + " holds no control characters");
    }
  return s;
}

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
  for (auto it = d.begin(); it != d.end(); ++it) {
    if (!isObjectKey(it.key())) {
      DataContext::At at(ctx_, it.key());
      ctx_.fail("unknown key \"" + it.key() + "\" of an object" +
                Suggest(it.key(), std::vector<std::string>(std::begin(kObjectKeys), std::end(kObjectKeys))));
    }
  }

  std::shared_ptr<SceneObject> o;
  if (d.contains("template")) {
    std::string path = stringAt(d, "template", ctx_);
    DataContext::At at(ctx_, "template");
    SceneObject* source = world_.templates().Get(path, ctx_);
    auto tree = CloneTree(world_, *source);
    o = tree.front();
    objects.insert(objects.end(), tree.begin(), tree.end());
  } else {
    o = world_.newObject("Object");
    objects.push_back(o);
  }

  if (d.contains("name")) o->name = nameAt(d, "name", ctx_);
  std::string id;
  if (d.contains("id")) {
    id = nameAt(d, "id", ctx_);
    if (!d.contains("name")) o->name = id;
  }
  if (d.contains("name") || d.contains("id")) named.name(o->name);
  if (d.contains("id")) {
    DataContext::At at(ctx_, "id");
    ctx_.defineObject(id, o);
  }
  if (d.contains("tag")) o->tag = nameAt(d, "tag", ctx_);
  if (d.contains("layer")) {
    DataContext::At at(ctx_, "layer");
    int layer = 0;
    readValue(layer, ValueOf(d["layer"]), ctx_);
    if (layer < 0 || layer > 31) ctx_.fail("layer must be 0 to 31");
    o->setLayer(layer);
  }
  if (d.contains("active")) {
    DataContext::At at(ctx_, "active");
    bool active = true;
    readValue(active, ValueOf(d["active"]), ctx_);
    o->activeSelf_ = active;
  }
  Transform& t = o->transform();
  if (d.contains("position")) {
    DataContext::At at(ctx_, "position");
    Vec3 p;
    readValue(p, ValueOf(d["position"]), ctx_);
    t.setLocalPosition(p);
  }
  if (d.contains("rotation")) {
    DataContext::At at(ctx_, "rotation");
    Quat q;
    readValue(q, ValueOf(d["rotation"]), ctx_);
    t.setLocalRotation(q);
  }
  if (d.contains("scale")) {
    DataContext::At at(ctx_, "scale");
    Vec3 s;
    readValue(s, ValueOf(d["scale"]), ctx_);
    t.setLocalScale(s);
  }
  if (parent) o->transform().SetParent(&parent->transform(), false);

  if (d.contains("components")) {
    DataContext::At at(ctx_, "components");
    const Json& list = d["components"];
    if (!list.is_array()) ctx_.fail("expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
      DataContext::At atIndex(ctx_, i);
      const Json& c = list[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        ctx_.fail("a component needs a \"type\" naming its class");
      const std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Instance().find(typeName);
      if (!type) {
        DataContext::At atType(ctx_, "type");
        ctx_.fail("unknown component type \"" + typeName + "\"" + Suggest(typeName, creatableTypeNames()));
      }
      if (type->abstract()) {
        DataContext::At atType(ctx_, "type");
        ctx_.fail("component type \"" + typeName + "\" is abstract: only types derived from it can be created" +
                  Suggest(typeName, derivedNames(*type)));
      }
      std::shared_ptr<Component> comp = type->create();
      comp->object_ = o.get();
      if (c.contains("enabled")) {
        DataContext::At atEnabled(ctx_, "enabled");
        readValue(comp->enabled_, ValueOf(c["enabled"]), ctx_);
      }
      if (c.contains("id")) {
        std::string id = nameAt(c, "id", ctx_);
        DataContext::At atId(ctx_, "id");
        ctx_.defineComponent(id, comp);
      }
      o->components_.push_back(comp);
      pending_.push_back({comp, &c, ctx_.path(), d.contains("name") || d.contains("id") ? o->name : std::string()});
    }
  }

  if (d.contains("children")) {
    DataContext::At at(ctx_, "children");
    const Json& list = d["children"];
    if (!list.is_array()) ctx_.fail("expected an array of child objects");
    for (size_t i = 0; i < list.size(); ++i) {
      DataContext::At atIndex(ctx_, i);
      buildOne(list[i], o.get());
    }
  }
  return o;
}

void ObjectBuilder::applyFields() {
  for (auto& p : pending_) {
    DataContext::At back(ctx_, p.place);
    DataContext::InObject named(ctx_, p.objectName);
    const TypeInfo& type = p.component->type();
    const Json& c = *p.description;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (isComponentKey(it.key())) continue;
      DataContext::At at(ctx_, it.key());
      const FieldInfo* f = type.findField(it.key());
      if (!f) ctx_.fail("unknown field \"" + it.key() + "\" of component " + type.name() + Suggest(it.key(), fieldNames(type)));
      f->read(*p.component, ValueOf(it.value()), ctx_);
    }
    type.checkData(*p.component, ctx_);
  }
  pending_.clear();
}

}  // namespace norvo

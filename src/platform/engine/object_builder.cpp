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
}  // namespace

std::shared_ptr<SceneObject> ObjectBuilder::build(const Json& description) { return buildOne(description, nullptr); }

std::shared_ptr<SceneObject> ObjectBuilder::buildOne(const Json& d, SceneObject* parent) {
  if (!d.is_object()) ctx_.fail("expected an object description");
  for (auto it = d.begin(); it != d.end(); ++it) {
    if (!isObjectKey(it.key())) {
      DataContext::At at(ctx_, it.key());
      ctx_.fail("unknown key \"" + it.key() + "\" of an object");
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

  if (d.contains("id")) {
    std::string id = stringAt(d, "id", ctx_);
    DataContext::At at(ctx_, "id");
    ctx_.defineObject(id, o);
  }
  if (d.contains("name")) o->name = stringAt(d, "name", ctx_);
  else if (d.contains("id")) o->name = d["id"].get<std::string>();
  if (d.contains("tag")) o->tag = stringAt(d, "tag", ctx_);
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
        ctx_.fail("unknown component type \"" + typeName + "\"");
      }
      if (type->abstract()) {
        DataContext::At atType(ctx_, "type");
        ctx_.fail("component type \"" + typeName + "\" cannot be created from data");
      }
      std::shared_ptr<Component> comp = type->create();
      comp->object_ = o.get();
      if (c.contains("enabled")) {
        DataContext::At atEnabled(ctx_, "enabled");
        readValue(comp->enabled_, ValueOf(c["enabled"]), ctx_);
      }
      if (c.contains("id")) {
        std::string id = stringAt(c, "id", ctx_);
        DataContext::At atId(ctx_, "id");
        ctx_.defineComponent(id, comp);
      }
      o->components_.push_back(comp);
      pending_.push_back({comp, &c, ctx_.path()});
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
    const TypeInfo& type = p.component->type();
    const Json& c = *p.description;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (isComponentKey(it.key())) continue;
      DataContext::At at(ctx_, it.key());
      const FieldInfo* f = type.findField(it.key());
      if (!f) ctx_.fail("unknown field \"" + it.key() + "\" of component " + type.name());
      f->read(*p.component, ValueOf(it.value()), ctx_);
    }
  }
  pending_.clear();
}

}  // namespace norvo

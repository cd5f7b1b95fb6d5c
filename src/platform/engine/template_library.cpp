#include "platform/engine/template_library.h"

#include <algorithm>

#include "platform/engine/object_builder.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
size_t countTree(const SceneObject& o) {
  size_t n = 1;
  for (const Transform* child : o.transform().children())
    if (!child->object().destroyed()) n += countTree(child->object());
  return n;
}

void cloneInto(World& world, SceneObject& src, SceneObject* parent, RefRemap& remap,
               std::vector<std::shared_ptr<SceneObject>>& out, std::vector<SceneObject*>& sources) {
  auto copy = world.newObject(src.name);
  copy->tag = src.tag;
  copy->setLayer(src.layer());
  copy->SetActive(src.activeSelf());
  Transform& t = copy->transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  if (parent) t.SetParent(&parent->transform(), false);
  remap.add(&src, copy);
  out.push_back(copy);
  sources.push_back(&src);
  for (Transform* child : src.transform().children())
    if (!child->object().destroyed()) cloneInto(world, child->object(), copy.get(), remap, out, sources);
}
}  // namespace

std::vector<std::shared_ptr<SceneObject>> CloneTree(World& world, SceneObject& source) {
  RefRemap remap;
  const size_t objects = countTree(source);
  remap.reserve(objects, objects * 2);
  std::vector<std::shared_ptr<SceneObject>> out;
  std::vector<SceneObject*> sources;
  out.reserve(objects);
  sources.reserve(objects);
  cloneInto(world, source, nullptr, remap, out, sources);
  out.front()->templatePath_ = source.templatePath_;
  // Components after all objects, so that references between them can be redirected; each
  // copy keeps its source's order.
  std::vector<Component*> clones;
  clones.reserve(objects * 2);
  for (size_t i = 0; i < out.size(); ++i) {
    SceneObject& copy = *out[i];
    copy.components_.reserve(sources[i]->components_.size());
    for (const auto& c : sources[i]->components_) {
      if (c->destroyed_) continue;
      auto clone = c->type().clone(*c);
      clone->object_ = &copy;
      clones.push_back(clone.get());
      copy.components_.push_back(clone);
      remap.add(c.get(), std::move(clone));
    }
  }
  remap.seal();
  for (Component* clone : clones)
    for (const FieldInfo* f : clone->type().refFields()) f->remap(*clone, remap);
  return out;
}

// A stored tree answers first. Otherwise the path is checked before it becomes part of a file
// name, and the templates still being built are searched before the file is read, or a cycle would
// recurse without end.
SceneObject* TemplateLibrary::Get(const std::string& path, DataContext& from, Use use) {
  auto it = trees_.find(path);
  if (it != trees_.end()) return it->second.front().get();
  if (!IsSafeDataPath(path)) from.fail("\"" + path + "\" is not a template path");
  auto open = std::find_if(building_.begin(), building_.end(), [&](const Building& b) { return b.path == path; });
  if (open != building_.end()) {
    // A half-built template can lend its root as soon as that exists; a copy would miss the
    // objects still to come.
    if (use == Use::Reference && !open->objects->empty()) return open->objects->front().get();
    std::string cycle;
    // If a is being built, contains b, and b asks for a, the message lists the files as a contains
    // b contains a.
    for (auto b = open; b != building_.end(); ++b) cycle += b->file + " contains ";
    from.fail("template cycle: " + cycle + open->file);
  }

  const std::string file = world_.dataDir() + "/" + path + ".json";
  Json doc;
  try {
    doc = ReadDataFile(file);
  } catch (const DataError& e) {
    from.fail(std::string("template cannot be loaded: ") + e.what());
  }
  DataContext ctx(world_, file);
  if (!doc.is_object() || !doc.contains("object") || doc.size() != 1)
    ctx.fail("a template file holds {\"object\": {...}}");
  ObjectBuilder builder(world_, ctx);
  // The entry points at the builder's own list, so it must go before the builder does. Popping it
  // on failure as well lets a later request try again instead of being taken for a cycle.
  building_.push_back({path, file, &builder.objects});
  try {
    DataContext::At at(ctx, "object");
    builder.build(doc["object"]);
  } catch (...) {
    building_.pop_back();
    throw;
  }
  building_.pop_back();
  SceneObject* root = builder.objects.front().get();
  root->templatePath_ = path;
  for (auto& o : builder.objects) o->isTemplate_ = true;
  // Registered before its fields are read, so that templates may refer to each other.
  trees_[path] = builder.objects;
  try {
    builder.applyFields();
  } catch (...) {
    // Otherwise the next Get would return a tree whose fields were only partly applied.
    trees_.erase(path);
    throw;
  }
  return root;
}

SceneObject* TemplateLibrary::Load(const std::string& path) {
  DataContext ctx(world_, "(code)");
  try {
    return Get(path, ctx);
  } catch (const DataError& e) {
    world_.log().Error(e.what());
    return nullptr;
  }
}

SceneObject* TemplateLibrary::Register(const std::string& path, std::vector<std::shared_ptr<SceneObject>> tree) {
  if (tree.empty()) return nullptr;
  for (auto& o : tree) o->isTemplate_ = true;
  tree.front()->templatePath_ = path;
  trees_[path] = std::move(tree);
  return trees_[path].front().get();
}

}  // namespace norvo

/*
 * Loads object templates from JSON files, keeps them by path and copies object trees. Get has an
 * ObjectBuilder make the objects first and apply their fields afterwards, storing the tree between
 * the two steps. CloneTree works in similar stages: objects, then components, then references,
 * with one RefRemap carrying the source-to-copy pairs through. It adds nothing to the world's
 * lists; World::Instantiate hands its result to adopt.
 */
#include "platform/engine/template_library.h"

#include <algorithm>

#include "platform/engine/object_builder.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
void cloneInto(World& world, SceneObject& src, SceneObject* parent, RefRemap& remap,
               std::vector<std::shared_ptr<SceneObject>>& out) {
  auto copy = world.newObject(src.name);
  copy->tag = src.tag;
  copy->setLayer(src.layer());
  copy->SetActive(src.activeSelf());
  Transform& t = copy->transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  if (parent) t.SetParent(&parent->transform(), false);
  remap.objects[&src] = copy;
  out.push_back(copy);
  for (Transform* child : src.transform().children())
    if (!child->object().destroyed()) cloneInto(world, child->object(), copy.get(), remap, out);
}
}  // namespace

std::vector<std::shared_ptr<SceneObject>> CloneTree(World& world, SceneObject& source) {
  RefRemap remap;
  std::vector<std::shared_ptr<SceneObject>> out;
  cloneInto(world, source, nullptr, remap, out);
  out.front()->templatePath_ = source.templatePath_;
  // Components after all objects, so that references between them can be redirected.
  for (const auto& [src, copy] : remap.objects) {
    for (const auto& c : src->components_) {
      // A destroyed component gets no remap entry, so the ordering walk below leaves it out too.
      if (c->destroyed_) continue;
      auto clone = c->type().clone(*c);
      clone->object_ = copy.get();
      remap.components[c.get()] = clone;
    }
  }
  // Keep the components' order: walk the sources again in their own order.
  for (const auto& [src, copy] : remap.objects)
    for (const auto& c : src->components_) {
      auto it = remap.components.find(c.get());
      if (it != remap.components.end()) copy->components_.push_back(it->second);
    }
  // Goes up the base chain because a reference may sit in a field that a base type declares.
  for (const auto& [src, clone] : remap.components)
    for (const TypeInfo* t = &clone->type(); t; t = t->base())
      for (const FieldInfo& f : t->ownFields())
        if (f.remap) f.remap(*clone, remap);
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

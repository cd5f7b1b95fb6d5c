#pragma once
// Turns the object descriptions of a scene or template file into object trees, in two passes:
// first every object and component (so references may point forward), then every field.
// Nothing is created in the world: the caller adopts the trees once the whole file has loaded.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/data_file.h"

namespace norvo {

class TypeInfo;

class ObjectBuilder {
 public:
  ObjectBuilder(World& world, DataContext& ctx) : world_(world), ctx_(ctx) {}

  // Pass one for one root description; children and template instances included. The
  // description is read again by applyFields(), so it must outlive the builder's use.
  std::shared_ptr<SceneObject> build(const Json& description);
  // Pass two: the fields of every component built so far.
  void applyFields();

  // Every object built, pre-order per root.
  std::vector<std::shared_ptr<SceneObject>> objects;

 private:
  std::shared_ptr<SceneObject> buildOne(const Json& d, SceneObject* parent);
  void buildComponent(const Json& c, SceneObject& o, size_t place, size_t index, const std::string& objectName);
  // The place of an object with components: steps of places_.
  struct Place {
    size_t start, size;
  };
  struct PendingFields {
    std::shared_ptr<Component> component;
    const TypeInfo* type;
    const Json* description;
    size_t objectPlace;      // in objectPlaces_
    size_t index;            // in its object's "components"
    std::string objectName;  // as the file names its object, for errors
  };
  World& world_;
  DataContext& ctx_;
  std::vector<PendingFields> pending_;
  std::vector<Place> objectPlaces_;
  std::vector<std::string> places_;  // the steps of every place in objectPlaces_, one after another
};

}  // namespace norvo

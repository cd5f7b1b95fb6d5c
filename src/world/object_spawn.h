#pragma once
// A one-shot spawn shell: at its start it makes a local copy of Item where it stands, hands the
// copy its item ID and identifier ("SetItemID", "SetItemUID") and is gone.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class ObjectSpawn : public Component {
 public:
  std::string ItemID;
  std::string ItemUID;
  Ref<SceneObject> Item;  // the template copied

  void Start() override;
  void SetItemID(std::string id) { ItemID = std::move(id); }
  void SetItemUID(std::string uid) { ItemUID = std::move(uid); }
  void GenItemUID();
};

}  // namespace norvo

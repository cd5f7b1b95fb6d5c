#pragma once
// The trader's dialog on the display: opens the display's stock page on a trader's goods.
// What the page lists comes with the inventory screens; this opens and closes it.
#include "platform/engine/component.h"

namespace norvo {

class CharacterInventory;

class NPCDialogManager : public Component {
 public:
  Ref<CharacterInventory> stock;  // the trader's goods the page shows

  void OpenStock(CharacterInventory* goods);
  void CloseStock();

  void Start() override;
};

}  // namespace norvo

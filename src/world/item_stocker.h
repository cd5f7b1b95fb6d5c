#pragma once
// A storage box, a trader's stock or a station's contents: its own inventory, which lives on the
// server and which every client sees as a copy rebuilt from the synchronised list text. A
// character opens it with a use; the server links the two inventories for trading and moves
// every item itself (items/character_inventory.h, the trade commands). A placed box keeps its
// stock in the preference store under its placed identity, loaded on the server once that
// identity is known and never saved under an empty key.
#include <string>

#include "platform/math/vector.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterInventory;
class CharacterSystem;
class ObjectPlacing;

class ItemStocker : public NetworkBehaviour {
 public:
  std::string StockID = "mybox";
  Ref<CharacterInventory> inventory;  // own component
  int updateTemp = 0;                 // the last UpdateCount published
  bool stockLoaded = false;
  Ref<ObjectPlacing> placing;  // own component, when the box is a placed object
  float DistanceLimit = 2;
  Vec3 Offset;
  std::string ActiveText = "Interactive";
  Ref<CharacterSystem> characterTemp;  // who has the stock open on this machine
  std::string DataText;                // synchronised, hook OnStockChanged
  bool AddStarterItem = false;
  bool DestroyIfEmpty = false;
  float DestroyDelay = 1;

  void Awake() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void Update() override;

  // Server: a character used the box.
  void Pickup(Ref<CharacterSystem> character);
  // The owner's machine: asks the server to open the box for `character`.
  void PickUpStock(CharacterSystem* character);
  // The owner's machine, once the server linked the trade.
  void OnStockOpened(Ref<CharacterSystem> character);
  void GetUpdateStock();
  void UpdateStock();
  void SaveStock();
  void LoadStock();
  void OpenStock();
  void OnExit();
  void GetInfo();
  void OnStockChanged(std::string datatext);
  void RemoveBox();  // server, DestroyDelay after it was found empty

 private:
  bool persistent() const;  // the box is a placed object, keyed by its identity
  PerInstance<bool> leaving_;
};

}  // namespace norvo

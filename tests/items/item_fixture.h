#pragma once
// A small catalogue and a character with stickers, written into a test data folder.
#include <string>

#include <gtest/gtest.h>

#include "core/norvo.h"
#include "items/item_manager.h"
#include "platform/engine/world.h"

#include "../support/test_data.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo::testing {

// The world's inventory-facing services of one test world.
inline ItemManager* Catalogue(World& w) { return w.FindObjectOfType<ItemManager>(); }

// One row of the test catalogue. Its fields decide which template files are written and which
// references the pick-up template gets.
struct CatalogueEntry {
  // Used three ways: as ItemName, as the object's name and, with spaces turned into underscores,
  // as the file name.
  const char* name;
  bool stack;
  bool unique;
  const char* wornAs;  // EquipType name, "" = not worn
  bool held;
  // Raw JSON fields without a leading comma, which the writer adds. They go into the worn view's
  // component, so they have no effect when wornAs is empty.
  const char* flags;   // more ItemEquipment fields
};

// NV0 … NV10.
inline const CatalogueEntry kCatalogue[] = {
    {"Rifle", false, true, "PrimaryGun", true, R"("AutoToggle": true)"},
    {"Rifle ammo", true, false, "", false, ""},
    {"Helmet", false, true, "Head", false, R"("AutoEquip": true)"},
    {"Knife", false, false, "MeleeWeapon", true, ""},
    {"Armour", false, true, "Armor", false, ""},
    {"Pistol", false, true, "SecondaryGun", true, R"("AutoToggle": true)"},
    {"Bandage", true, false, "Use", true, ""},
    {"Food", true, false, "", false, ""},
    {"Cap", false, false, "Head", false, ""},
    {"Grenade", true, false, "", true, ""},
    {"Wall", true, false, "", true, ""},
};

// Builds the JSON by joining strings without escaping, so names and flags must already be valid
// inside it.
inline void WriteItemData(TestData& data) {
  std::string list;
  for (const CatalogueEntry& e : kCatalogue) {
    std::string file = e.name;
    for (char& c : file)
      if (c == ' ') c = '_';
    // "Rifle ammo" gives templates/test/items/Rifle_ammo. The worn and held views add their suffix
    // to this path.
    const std::string path = "templates/test/items/" + file;
    // Gathers the ItemData fields. References to the worn and held views are appended below only
    // if those files are written, so an item without one has no such field.
    std::string fields = std::string(R"("ItemName": ")") + e.name + R"(", "Stack": )" + (e.stack ? "true" : "false") +
                         R"(, "UniqueItem": )" + (e.unique ? "true" : "false");
    if (*e.wornAs) {
      data.write(path + " worn.json", std::string(R"({"object": {"name": "Worn )") + e.name +
                                          R"(", "components": [{"type": "ItemEquipment", "itemType": ")" + e.wornAs +
                                          "\"" + (*e.flags ? std::string(", ") + e.flags : "") +
                                          R"(}, {"type": "MeshRenderer"}]}})");
      // Refers to the file just written by the same path without ".json"; the two must be changed
      // together.
      fields += R"(, "ItemEquip": {"template": ")" + path + R"( worn"})";
    }
    if (e.held) {
      data.write(path + " held.json", std::string(R"({"object": {"name": "Held )") + e.name +
                                          R"(", "components": [{"type": "FPSItemEquipment"}]}})");
      fields += R"(, "ItemFPS": {"template": ")" + path + R"( held"})";
    }
    // Kinematic and without gravity, the pick-up stays where it is put. The box is a trigger, so
    // it reports contact without blocking movement.
    data.write(path + ".json", R"({"object": {"name": ")" + std::string(e.name) + R"(", "components": [
      {"type": "NetworkIdentity"}, {"type": "ItemData", )" + fields + R"(},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}]}})");
    // Rows are appended in order, with a comma before each but the first. Reordering kCatalogue
    // renumbers the items and breaks the tests' indices and IDs.
    list += std::string(list.empty() ? "" : ", ") + R"({"template": ")" + path + R"("})";
  }
  // The stickers' order among the children must match TestSticker. Grab comes last and has no
  // sticker, so it takes no position; its Player reference resolves through the root's id "me".
  data.write("templates/test/items/character.json", R"({"object": {"id": "me", "name": "Character", "components": [
    {"type": "NetworkIdentity"},
    {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
    {"type": "CharacterMotor"},
    {"type": "CharacterSystem", "MovementPreset": [{}]},
    {"type": "CharacterInventory"}],
   "children": [
    {"name": "Hand", "components": [{"type": "ItemSticker", "equipType": "PrimaryUse"}]},
    {"name": "View", "position": [0, 1.6, 0], "components": [{"type": "ItemSticker", "equipType": "FPSItemView"}]},
    {"name": "Head", "position": [0, 1.8, 0], "components": [{"type": "ItemSticker", "equipType": "Head"}]},
    {"name": "Back", "components": [{"type": "ItemSticker", "equipType": "PrimaryGun", "Tag": "back"}]},
    {"name": "Hip", "components": [{"type": "ItemSticker", "equipType": "SecondaryGun"}]},
    {"name": "Belt", "components": [{"type": "ItemSticker", "equipType": "MeleeWeapon"}]},
    {"name": "Body", "components": [{"type": "ItemSticker", "equipType": "Armor"}]},
    {"name": "Grab", "tag": "Mao", "position": [0, 0.5, 0], "components": [
      {"type": "SphereCollider", "isTrigger": true, "radius": 0.4}, {"type": "CharacterPick", "Player": {"ref": "me"}}]}]}})");
  // Written after the loop, because the finished list is pasted into the ItemManager here.
  data.scene("level", R"({"objects": [
    {"name": "Items", "components": [{"type": "ItemManager", "ItemsList": [)" + list + R"(]}]},
    {"name": "Managers", "components": [{"type": "NorvoManager"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]}]})");
}

// The server's account of character `id` gets what a test puts straight into its owner's list,
// as a pick-up the server handed over would (items/item_account.h).
inline void ServerGrants(World& server, NetId id, int itemIndex, int num, int numtag = -1) {
  World::Scope scope(server);
  NetworkIdentity* identity = server.service<NetworkPeer>().Find(id);
  CharacterInventory* inventory = identity ? identity->object().GetComponent<CharacterInventory>() : nullptr;
  ItemData* item = Catalogue(server)->GetItem(itemIndex);
  ASSERT_TRUE(inventory && item);
  GrantItem(inventory->account(), *item, num, numtag);
}

// Sticker positions of the test character, in the order the inventory finds them.
enum TestSticker { kHand, kView, kHead, kBack, kHip, kBelt, kBody, kStickers };

}  // namespace norvo::testing

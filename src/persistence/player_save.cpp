#include "persistence/player_save.h"

#include <cctype>
#include <cmath>

#include "characters/character_living.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "core/unique_id.h"
#include "items/character_inventory.h"
#include "items/item_text.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"

namespace norvo {

NORVO_COMPONENT(PlayerSave, Component) {}
NORVO_REGISTRY_FILL(playerSave, PlayerSave);

namespace {

uint8_t AtMost(uint8_t value, uint8_t max) { return value < max ? value : max; }

// Food and water live on the character's survival component: a character without one records
// 0 and 0 and takes nothing back. Restored levels keep to the maxima, and a blank record is full.
struct Needs {
  uint8_t food = 0;
  uint8_t water = 0;
};
Needs NeedsOf(const CharacterSystem& character) {
  const auto* living = character.GetComponent<CharacterLiving>();
  return living ? Needs{living->Hungry, living->Water} : Needs{};
}
void ApplyNeeds(CharacterSystem& character, Needs saved, bool blank) {
  auto* living = character.GetComponent<CharacterLiving>();
  if (!living) return;
  living->SetSyncVar<&CharacterLiving::Hungry>(blank ? living->HungryMax : AtMost(saved.food, living->HungryMax));
  living->SetSyncVar<&CharacterLiving::Water>(blank ? living->WaterMax : AtMost(saved.water, living->WaterMax));
}

// On its owner's machine an inventory's stickers do not follow its sticker text (other machines
// apply it), so a restored character wears again, at each sticker the record names, a stack it
// carries of that item. The hand is the held stack's, restored after this.
void WearAsRecorded(CharacterInventory& inventory, const std::string& equipData) {
  // An element without a number, or with a negative one, leaves its sticker alone. Elements are
  // matched to stickers by position, and the surplus of the longer list is ignored.
  const std::vector<std::optional<int>> worn = ReadStickerText(equipData);
  const std::vector<Ref<ItemSticker>> stickers = inventory.itemStickers;
  for (size_t i = 0; i < worn.size() && i < stickers.size(); ++i) {
    ItemSticker* sticker = stickers[i].get();
    if (!worn[i] || *worn[i] < 0 || !sticker) continue;
    if (sticker->equipType == EquipType::PrimaryUse || sticker->equipType == EquipType::FPSItemView) continue;
    // The loop walks a copy because equipping works on the inventory itself and may change Items.
    // Only a stack with a negative EquipIndex is taken, and the first match ends the search.
    const std::vector<Stack> carried = inventory.Items;
    for (const Stack& stack : carried)
      if (stack->ItemIndex == *worn[i] && stack->EquipIndex < 0) {
        inventory.EquipItemToStickerByCollector(stack, sticker);
        break;
      }
  }
}

// Some prefixes end in an underscore and some do not: for the suffix "U_Town_K_Ann" the keys
// include "ITEM_U_Town_K_Ann" and "HEALTHU_Town_K_Ann". The spelling is the storage format, so
// making it uniform would cut off records already saved.
struct RecordKeys {
  explicit RecordKeys(const std::string& s)
      : player("PLAYER_" + s), name("NAME_" + s), characterKey("CHARACTERKEY_" + s), item("ITEM_" + s),
        equip("EQUIP_" + s), fpsIndex("FPSINDEX" + s), position("POS" + s), levelName("LEVELNAME" + s),
        food("FOOD" + s), water("WATER" + s), health("HEALTH" + s) {}
  std::string player, name, characterKey, item, equip, fpsIndex, position, levelName, food, water, health;
};

// The name entry also marks that the character exists: saving, updating and loading all test for
// this key, not for the index.
std::string CharacterNameKey(const std::string& key) { return "CHARACTER_" + key; }
std::string CharacterIndexKey(const std::string& key) { return "CharacterIndex_" + key; }

// A character whose name or key could not be read back from a save text or the key list.
bool ListableCharacter(const CharacterSaveData& c) {
  return !HoldsSaveSeparator(c.PlayerName) && !HoldsSaveSeparator(c.CharacterKey) &&
         c.CharacterKey.find(',') == std::string::npos;
}

}  // namespace

// An id already set on the game manager wins, then the stored one, then a new one. Only a
// generated id is written back, so the next start finds it.
void PlayerSave::Awake() {
  GameManager* gm = Norvo::Of(world()).gameManager.get();
  if (!gm) return;
  Logger& log = world().log();
  if (gm->UserID.empty()) {
    log.Info("UID is not assigned");
    gm->UserID = world().prefs().GetString("UID");
  }
  if (gm->UserID.empty()) {
    gm->UserID = GetUniqueID();
    world().prefs().SetString("UID", gm->UserID);
    log.Info("UID is generated " + gm->UserID);
  } else {
    log.Info("UID is " + gm->UserID);
  }
}

std::string PlayerSave::GetUniqueID() { return NewUniqueID(world()); }

// ---- Play-state records.

std::string PlayerSave::SuffixOf(const std::string& uid, const std::string& characterKey,
                                 const std::string& name) {
  // The active scene is part of the key, so a character has a separate record in each scene.
  // Saving and loading must both build the suffix here, with the character key before the name.
  return uid + "_" + world().scenes().activeSceneName() + "_" + characterKey + "_" + name;
}

// The suffix comes from the record's own identity and the scene active now, not from its
// LevelName.
void PlayerSave::WriteData(const PlayerSaveData& d) {
  Preferences& prefs = world().prefs();
  const RecordKeys k(SuffixOf(d.UID, d.CharacterKey, d.PlayerName));
  prefs.SetString(k.player, d.UID);
  prefs.SetString(k.name, d.PlayerName);
  prefs.SetString(k.characterKey, d.CharacterKey);
  prefs.SetString(k.item, d.ItemData);
  prefs.SetString(k.equip, d.EquipData);
  prefs.SetInt(k.fpsIndex, d.FPSItemIndex);
  prefs.SetString(k.position, d.Position);
  prefs.SetString(k.levelName, d.LevelName);
  prefs.SetInt(k.food, d.Food);
  prefs.SetInt(k.water, d.Water);
  prefs.SetInt(k.health, d.Health);
}

// The argument is a whole suffix as made by SuffixOf, not a character key.
PlayerSaveData PlayerSave::ReadData(const std::string& hasKey) {
  const Preferences& prefs = world().prefs();
  const RecordKeys k(hasKey);
  PlayerSaveData d;
  d.UID = prefs.GetString(k.player);
  d.PlayerName = prefs.GetString(k.name);
  d.CharacterKey = prefs.GetString(k.characterKey);
  d.ItemData = prefs.GetString(k.item);
  d.EquipData = prefs.GetString(k.equip);
  d.FPSItemIndex = prefs.GetInt(k.fpsIndex);
  d.Position = prefs.GetString(k.position);
  d.LevelName = prefs.GetString(k.levelName);
  // Stored as integers; a byte keeps their low 8 bits.
  d.Food = static_cast<uint8_t>(prefs.GetInt(k.food));
  d.Water = static_cast<uint8_t>(prefs.GetInt(k.water));
  d.Health = static_cast<uint8_t>(prefs.GetInt(k.health));
  return d;
}

// An unreadable text gives a default record, so a caller here cannot tell it from an empty one;
// the other readers in this class skip such a text instead.
PlayerSaveData PlayerSave::GetSaveDataFromText(const std::string& dataText) const {
  return ReadSaveText(dataText).value_or(PlayerSaveData{});
}

// User id and name come from the game manager but the character key from the character itself, as
// in LoadPlayer, so both arrive at the same record. Without an inventory the item fields keep
// their defaults.
std::optional<PlayerSaveData> PlayerSave::TakeRecord(CharacterSystem* character) {
  GameManager* gm = Norvo::Of(world()).gameManager.get();
  if (!gm || !character) return std::nullopt;
  PlayersRegister(gm->UserID);
  PlayerSaveData d;
  d.UID = gm->UserID;
  d.PlayerName = gm->UserName;
  d.CharacterKey = character->CharacterKey;
  if (const CharacterInventory* inventory = character->inventory.get()) {
    d.ItemData = inventory->GetItemDataText();
    d.EquipData = inventory->GenStickerTextData();
    d.FPSItemIndex = inventory->GetCollectorFPSindex();
  }
  d.Position = WritePositionText(character->transform().position());
  d.LevelName = world().scenes().activeSceneName();
  const Needs needs = NeedsOf(*character);
  d.Food = needs.food;
  d.Water = needs.water;
  d.Health = character->HP;
  return d;
}

// An empty text means that no record could be taken.
std::string PlayerSave::GetPlayerSaveToText(CharacterSystem* character) {
  const std::optional<PlayerSaveData> d = TakeRecord(character);
  return d ? WriteSaveText(*d) : "";
}

// A text that cannot be read writes nothing, so the stored record survives it.
void PlayerSave::SaveToLocal(const std::string& dataText) {
  if (std::optional<PlayerSaveData> d = ReadSaveText(dataText)) WriteData(*d);
}

std::string PlayerSave::GetDataFromLocal(const std::string& hasKey) { return WriteSaveText(ReadData(hasKey)); }

void PlayerSave::ReceiveDataAndApply(const std::string& datatext, CharacterSystem* character) {
  if (std::optional<PlayerSaveData> d = ReadSaveText(datatext)) ApplyPlayerData(*d, character);
}

void PlayerSave::ApplyPlayerData(const PlayerSaveData& d, CharacterSystem* character) {
  CharacterInventory* inventory = character ? character->inventory.get() : nullptr;
  // Checked before anything is changed, so a character without an inventory is left wholly as it
  // was.
  if (!inventory) return;
  // An unreadable position leaves the character where it stands; the rest of the record is still
  // applied.
  if (std::optional<Vec3> at = ReadPositionText(d.Position)) character->transform().setPosition(*at);
  const bool blank = IsBlank(d);
  // A record saved with 150 health on a character whose maximum is 100 restores 100; a blank one
  // restores the maximum.
  character->SetSyncVar<&DamageManager::HP>(blank ? character->HPmax : AtMost(d.Health, character->HPmax));
  ApplyNeeds(*character, {d.Food, d.Water}, blank);
  inventory->SetupStarterItem();
  // Items must be in place before WearAsRecorded, which looks for the recorded items among the
  // stacks carried. The sticker text follows, and the hand comes last.
  inventory->SetItemsFromText(d.ItemData);
  WearAsRecorded(*inventory, d.EquipData);
  inventory->UpdateSticker(d.EquipData);
  // The index counts into the list just rebuilt. With 2 items, 0 and 1 are usable; -1 or 2 leaves
  // the hand as it is.
  if (d.FPSItemIndex < 0 || static_cast<size_t>(d.FPSItemIndex) >= inventory->Items.size()) return;
  // Equipping puts only a self-toggling item in the hand; the record says this one was held.
  const Stack held = inventory->Items[static_cast<size_t>(d.FPSItemIndex)];
  inventory->EquipItemByCollector(held);
  // The comparison avoids toggling an item that equipping has already put in the hand.
  if (inventory->collectorAttachedTemp != held) inventory->ToggleUseEquipped(held);
}

// Works on the character last given to LoadPlayer; before that there is none and nothing happens.
void PlayerSave::ApplyPlayerData(const PlayerSaveData& d) { ApplyPlayerData(d, MainCharacter->get()); }

void PlayerSave::SavePlayer(CharacterSystem* character) {
  if (std::optional<PlayerSaveData> d = TakeRecord(character)) WriteData(*d);
}

void PlayerSave::LoadPlayer(CharacterSystem* character) {
  GameManager* gm = Norvo::Of(world()).gameManager.get();
  if (!gm || !character) return;
  *MainCharacter = Ref<CharacterSystem>(character);
  // MainCharacter has to be set before this call, because the one-argument form takes its target
  // from there.
  ApplyPlayerData(ReadData(SuffixOf(gm->UserID, character->CharacterKey, gm->UserName)));
}

void PlayerSave::DeleteSave() {
  if (GameManager* gm = Norvo::Of(world()).gameManager.get()) DeleteSave(gm->UserID, gm->CharacterKey, gm->UserName);
}

// The entries are not removed but overwritten with a record that holds only the identity. It
// concerns the scene active now, since WriteData puts that in the key. An empty user id does
// nothing.
void PlayerSave::DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName) {
  if (userID.empty()) return;
  PlayersRegister(userID);
  PlayerSaveData blank;
  blank.UID = userID;
  blank.PlayerName = userName;
  blank.CharacterKey = characterKey;
  WriteData(blank);
}

// Only the user id is barred from holding a comma, because it alone goes into the comma-separated
// "PLAYERS" list. All three go into the save text and must be free of its separators.
bool PlayerSave::RecordIdentityFits(const std::string& uid, const std::string& name, const std::string& characterKey) {
  return uid.find(',') == std::string::npos && !HoldsSaveSeparator(uid) && !HoldsSaveSeparator(name) &&
         !HoldsSaveSeparator(characterKey);
}

// True only when the id was added now. Entries are compared whole, so "ab" does not hide "a":
// registering "c" in "a,b," gives "a,b,c,".
bool PlayerSave::PlayersRegister(const std::string& uid) {
  // An entry holding the list's separator would never be found again and be added each time.
  if (uid.find(',') != std::string::npos) return false;
  const std::string players = world().prefs().GetString("PLAYERS");
  for (std::string_view entry : SplitText(players, ','))
    if (!entry.empty() && entry == uid) return false;
  world().prefs().SetString("PLAYERS", players + uid + ",");
  return true;
}

// ---- The character list.

void PlayerSave::WriteCharacter(const CharacterSaveData& c) {
  world().prefs().SetString(CharacterNameKey(c.CharacterKey), c.PlayerName);
  world().prefs().SetInt(CharacterIndexKey(c.CharacterKey), c.CharacterIndex);
}

// Refuses a key that already exists, while UpdateCharacter refuses one that does not; neither
// changes the "CHARACTERS" list.
bool PlayerSave::SaveCharacter(const CharacterSaveData& c) {
  if (!ListableCharacter(c) || world().prefs().HasKey(CharacterNameKey(c.CharacterKey))) return false;
  WriteCharacter(c);
  return true;
}

bool PlayerSave::UpdateCharacter(const CharacterSaveData& c) {
  if (!ListableCharacter(c) || !world().prefs().HasKey(CharacterNameKey(c.CharacterKey))) return false;
  WriteCharacter(c);
  return true;
}

CreateResult PlayerSave::CreateCharacter(CharacterSaveData c) {
  const std::string characters = world().prefs().GetString("CHARACTERS");
  // Any key the caller supplied is replaced. The list grows only once the entries are stored, so
  // it never gains a key for a refused character; the new key is returned even then, so the saved
  // flag must be checked.
  c.CharacterKey = GetUniqueID();
  const bool saved = SaveCharacter(c);
  if (saved) world().prefs().SetString("CHARACTERS", characters + "," + c.CharacterKey);
  return {saved, c.CharacterKey};
}

void PlayerSave::RemoveCharacter(const CharacterSaveData& c) {
  const std::string characters = world().prefs().GetString("CHARACTERS");
  std::string kept;
  // Rebuilding drops every occurrence of the key: ",A,B,C" without B becomes ",A,C". The leading
  // comma makes an empty first entry, which the readers of the list skip.
  for (std::string_view entry : SplitText(characters, ','))
    if (!entry.empty() && entry != c.CharacterKey) kept.append(",").append(entry);
  world().prefs().SetString("CHARACTERS", kept);
  world().prefs().DeleteKey(CharacterNameKey(c.CharacterKey));
  world().prefs().DeleteKey(CharacterIndexKey(c.CharacterKey));
  if (GameManager* gm = Norvo::Of(world()).gameManager.get()) DeleteSave(gm->UserID, c.CharacterKey, c.PlayerName);
}

// An unknown key gives a default entry with an empty name, which LoadAllCharacters uses to leave
// it out.
CharacterSaveData PlayerSave::LoadCharacter(const std::string& key) {
  if (!world().prefs().HasKey(CharacterNameKey(key))) return {};
  return {world().prefs().GetString(CharacterNameKey(key)), key, world().prefs().GetInt(CharacterIndexKey(key))};
}

std::vector<CharacterSaveData> PlayerSave::LoadAllCharacters() {
  const std::string characters = world().prefs().GetString("CHARACTERS");
  std::vector<CharacterSaveData> list;
  // Keeps the order of the list, in which new characters are appended last. A listed key without
  // stored entries is passed over, and so is a character stored with an empty name.
  for (std::string_view entry : SplitText(characters, ','))
    if (!entry.empty())
      if (CharacterSaveData c = LoadCharacter(std::string(entry)); !c.PlayerName.empty()) list.push_back(std::move(c));
  return list;
}

}  // namespace norvo

// Saved characters on the menu: creating, listing, selecting, re-dressing and removing them, the
// preset strip with its locked entries, and the live preview. The small scene checks the rules
// and layouts; the shipped menu checks that its buttons are wired to them.
#include <gtest/gtest.h>

#include "../support/test_data.h"
#include "characters/character_motor.h"
#include "characters/fps_camera.h"
#include "characters/fps_controller.h"
#include "characters/human_character.h"
#include "characters/player_view.h"
#include "core/character_manager.h"
#include "core/game_manager.h"
#include "ui/main_menu_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "persistence/player_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/character_badge.h"
#include "ui/character_creator_canvas.h"
#include "ui/gui_character_preset.h"
#include "ui/gui_character_preset_loader.h"
#include "ui/kit/popup.h"
#include "ui/popup_ui.h"

namespace norvo::testing {
namespace {

// Three presets; a badge 80 high, a preset entry 100 wide in a view 500 wide.
const char* kMenu = R"({"objects": [
  {"name": "Managers", "components": [{"type": "GameManager"}, {"type": "PlayerSave"},
     {"type": "CharacterManager", "CharacterPresets": [
      {"CharacterPrefab": {"template": "templates/a"}, "Icon": "a", "Name": "A", "Description": "first"},
      {"CharacterPrefab": {"template": "templates/b"}, "Icon": "b", "Name": "B", "Description": "second"},
      {"CharacterPrefab": {"template": "templates/c"}, "Icon": "c", "Name": "C", "Description": "third"}]}]},
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"id": "menu", "name": "Menu", "components": [{"type": "MainMenuManager",
     "Pages": [{"ref": "home"}, {"ref": "create"}, {"ref": "new"}, {"ref": "world"}]}],
   "children": [{"name": "Canvas", "components": [{"type": "UICanvas"}], "children": [
     {"id": "home", "name": "Home", "components": [{"type": "UIRect"}, {"type": "CharactersBadgesRefresher"}],
      "children": [{"id": "badges", "name": "Badges", "components": [{"type": "UIRect"}]}]},
     {"id": "create", "name": "CreateCharacter", "active": false, "components": [{"type": "UIRect"},
        {"type": "GUICharacterPresetLoader", "CharacterPresetPrefab": {"ref": "preset"}, "Canvas": {"ref": "strip"},
         "View": {"ref": "view"}, "Description": {"ref": "description"}}],
      "children": [{"id": "view", "name": "View", "components": [{"type": "UIRect", "sizeDelta": [500, 120]}],
                    "children": [{"id": "strip", "name": "Strip", "components": [{"type": "UIRect"}]}]},
                   {"id": "description", "name": "Description", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]},
     {"id": "new", "name": "NewCharacter", "active": false, "components": [{"type": "UIRect"}]},
     {"id": "world", "name": "EnterWorld", "active": false, "components": [{"type": "UIRect"}]},
     {"id": "unlock", "name": "Unlock", "components": [{"type": "UIRect"}]},
     {"name": "Templates", "active": false, "children": [
       {"id": "badge", "name": "Badge", "scale": [0.5, 0.5, 1],
        "components": [{"type": "UIRect", "sizeDelta": [300, 80]}, {"type": "UIImage"},
          {"type": "CharacterBadge", "GUIImage": {"ref": "badge_icon"}, "GUIName": {"ref": "badge_name"},
           "GUIType": {"ref": "badge_type"}}],
        "children": [{"id": "badge_icon", "name": "Icon", "components": [{"type": "UIRect"}, {"type": "UIImage"}]},
                     {"id": "badge_name", "name": "Name", "components": [{"type": "UIRect"}, {"type": "UIText"}]},
                     {"id": "badge_type", "name": "Type", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]},
       {"id": "preset", "name": "Preset",
        "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [100, 110]},
          {"type": "UIImage"}, {"type": "UIButton"},
          {"type": "GUICharacterPreset", "GUIImage": {"ref": "preset_icon"}, "Name": {"ref": "preset_name"}}],
        "children": [{"id": "preset_icon", "name": "Icon", "components": [{"type": "UIRect"}, {"type": "UIImage"}]},
                     {"id": "preset_name", "name": "Name", "components": [{"type": "UIRect"}, {"type": "UIText"}]},
                     {"name": "Ad_Text", "active": false, "components": [{"type": "UIRect"}]}]}]}]}]},
  {"id": "creator", "name": "Creator", "components": [
     {"type": "CharacterCreatorCanvas", "CharacterBadgePrefab": {"ref": "badge"}, "Canvas": {"ref": "badges"},
      "previewSpot": {"ref": "spot"}},
     {"type": "PopupUI", "PopupUIgo": {"ref": "unlock"}}]},
  {"id": "spot", "name": "Spot", "position": [1, 2, 3]}
]})";

struct Characters : ::testing::Test {
  Characters() : world(WorldOptions{}.withData(data.dir())) {
    for (const char* t : {"a", "b", "c"})
      data.write(std::string("templates/") + t + ".json", std::string(R"({"object": {"name": ")") + t + "\"}}");
    data.scene("menu", kMenu);
  }
  // The menu as a player meets it, with `names` saved before (preset i % 3 for the i-th).
  void Open(const std::vector<std::string>& names = {}) {
    ASSERT_TRUE(world.scenes().LoadScene("menu"));
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_TRUE(save().CreateCharacter({names[i], "", static_cast<int>(i % 3)}).IsSuccess);
    world.Tick(0.02f);
    creator().RestartLoadCharacters();
    world.Tick(0.02f);
  }
  PlayerSave& save() { return *Norvo::Of(world).playerSave; }
  CharacterManager& catalogue() { return *Norvo::Of(world).characterManager; }
  CharacterCreatorCanvas& creator() { return *world.FindObjectOfType<CharacterCreatorCanvas>(); }
  MainMenuManager& menu() { return *MainMenuManager::menu(world); }
  GUICharacterPresetLoader& strip() { return *world.FindObjectOfType<GUICharacterPresetLoader>(true); }
  std::vector<CharacterBadge*> badges() {
    std::vector<CharacterBadge*> live;
    for (CharacterBadge* b : world.FindObjectsOfType<CharacterBadge>())
      if (!b->object().destroyed() && b->object().activeInHierarchy()) live.push_back(b);
    return live;
  }
  std::vector<std::string> savedNames() {
    std::vector<std::string> names;
    for (const CharacterSaveData& c : save().LoadAllCharacters()) names.push_back(c.PlayerName);
    return names;
  }

  TestData data;
  World world;
  World::Scope scope{world};
};

TEST_F(Characters, WithNoneSavedTheCreatorOpensAndCreatesThePlayerNamedOne) {
  Open();
  EXPECT_TRUE(menu().IsPanelOpened("CreateCharacter")) << "nothing to choose from yet";
  world.Tick(0.02f);
  ASSERT_EQ(strip().CharacterList->size(), 3u);
  (*strip().CharacterList)[2]->GetComponent<UIButton>()->Press();
  EXPECT_TRUE(PresetUnlocked(world, 0));
  world.prefs().SetInt("Get2", 1);
  strip().Draw();
  (*strip().CharacterList)[2]->GetComponent<UIButton>()->Press();
  EXPECT_TRUE(menu().IsPanelOpened("NewCharacter"));
  EXPECT_EQ(catalogue().characterCreate.CharacterIndex, 2);

  creator().CreateCharacter();
  world.Tick(0.02f);
  const std::vector<CharacterSaveData> saved = save().LoadAllCharacters();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].PlayerName, "玩家");
  EXPECT_EQ(saved[0].CharacterIndex, 2);
  EXPECT_EQ(world.prefs().GetString("CHARACTERS"), "," + saved[0].CharacterKey);
  EXPECT_TRUE(menu().IsPanelOpened("Home"));
  EXPECT_FALSE(menu().FindPanel("Home")->PanelBefore) << "opened without saving the page before";
  ASSERT_EQ(badges().size(), 1u);
  EXPECT_EQ(badges()[0]->object().name, "玩家");
  EXPECT_EQ(Norvo::Of(world).gameManager->UserName, "玩家");
}

struct Clamp {
  int stored, selected;
};
class StoredSelection : public Characters, public ::testing::WithParamInterface<Clamp> {};

TEST_P(StoredSelection, IsClampedIntoTheSavedList) {
  world.prefs().SetInt("INDEX_CRE_CHAR", GetParam().stored);
  Open({"Ann", "Ben", "Cy"});
  const char* names[] = {"Ann", "Ben", "Cy"};
  EXPECT_EQ(creator().indexCharacter, GetParam().selected);
  EXPECT_EQ(creator().characterLoaded.PlayerName, names[GetParam().selected]);
  EXPECT_EQ(catalogue().SelectedCharacter.PlayerName, names[GetParam().selected]);
  EXPECT_EQ(Norvo::Of(world).gameManager->UserName, names[GetParam().selected]);
}
INSTANTIATE_TEST_SUITE_P(UI, StoredSelection, ::testing::Values(Clamp{9, 2}, Clamp{-3, 0}, Clamp{1, 1}));

TEST_F(Characters, BadgesStackDownwardWithTheirPresetsPicture) {
  Open({"Ann", "Ben", "Cy"});
  ASSERT_TRUE(save().UpdateCharacter({"Cy", save().LoadAllCharacters()[2].CharacterKey, 7}));
  creator().RestartLoadCharacters();
  world.Tick(0.02f);
  std::vector<CharacterBadge*> shown = badges();
  ASSERT_EQ(shown.size(), 3u);
  std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->Index < b->Index; });
  for (int i = 0; i < 3; ++i) {
    const UIRect& rect = *shown[static_cast<size_t>(i)]->GetComponent<UIRect>();
    EXPECT_EQ(rect.anchoredPosition, Vec2(5, -85.0f * static_cast<float>(i)));
    EXPECT_EQ(shown[static_cast<size_t>(i)]->transform().localScale(), Vec3(0.5f, 0.5f, 1)) << "the template's scale";
  }
  EXPECT_EQ(shown[0]->GUIName->text, "Ann");
  EXPECT_EQ(shown[1]->GUIImage->sprite.name(), "b");
  EXPECT_EQ(shown[1]->GUIType->text, "B");
  EXPECT_EQ(shown[2]->GUIImage->sprite.name(), "") << "a preset index past the catalogue shows no picture";
  EXPECT_FLOAT_EQ(creator().Canvas->height(), 255);
}

TEST_F(Characters, ALongStoredNameIsCutOnItsBadge) {
  const std::string longName = "一二三四五六七八九十一二三四五六七八九十多";
  EXPECT_EQ(ShownName(longName), "一二三四五六七八九十一二三四五六七八九十...");
  EXPECT_EQ(ShownName("玩家"), "玩家");
}

TEST_F(Characters, IndicesOutsideTheListsChangeNothing) {
  Open({"Ann", "Ben"});
  for (int index : {-1, 2, 99}) {
    creator().RemoveCharacter(index);
    creator().ChangeCharacter(index < 0 ? index : index + 1);
    creator().SelectCreateCharacter(index < 0 ? index : index + 3);
    badges()[0]->Index = index;
    badges()[0]->Delete();
  }
  world.Tick(0.02f);
  EXPECT_EQ(savedNames(), (std::vector<std::string>{"Ann", "Ben"}));
  EXPECT_EQ(save().LoadAllCharacters()[0].CharacterIndex, 0);
  EXPECT_EQ(catalogue().characterCreate.CharacterIndex, 0);

  creator().ChangeCharacter(2);
  EXPECT_EQ(save().LoadAllCharacters()[0].CharacterIndex, 2) << "the loaded one is re-dressed";
  creator().RemoveCharacter(1);
  world.Tick(0.02f);
  EXPECT_EQ(savedNames(), std::vector<std::string>{"Ann"});
  EXPECT_EQ(badges().size(), 1u);
}

TEST_F(Characters, PlayingABadgeSelectsItForTheGameAndRemembersIt) {
  Open({"Ann", "Ben"});
  std::vector<CharacterBadge*> shown = badges();
  CharacterBadge* ben = shown[0]->Index == 1 ? shown[0] : shown[1];
  ben->PlayThisCharacter();
  EXPECT_TRUE(menu().IsPanelOpened("EnterWorld"));
  EXPECT_EQ(world.prefs().GetInt("INDEX_CRE_CHAR"), 1);
  Norvo::Of(world).gameManager->UserName = "someone else";
  menu().EnterGame(NorvoGameType::Single);
  EXPECT_EQ(Norvo::Of(world).gameManager->UserName, "Ben") << "EnterGame hands the choice over";
  EXPECT_EQ(catalogue().CharacterSelected.get(), catalogue().CharacterPresets[1].CharacterPrefab.get());

  creator().RestartLoadCharacters();
  EXPECT_EQ(creator().characterLoaded.PlayerName, "Ben") << "coming back keeps the choice";
}

TEST_F(Characters, TheStripCentresItsEntriesAndLocksTheUnpaidOnes) {
  world.prefs().SetInt("Get1", 1);
  Open({"Ann"});
  menu().OpenPanelByName("CreateCharacter");
  world.Tick(0.02f);
  const auto& entries = *strip().CharacterList;
  ASSERT_EQ(entries.size(), 3u);
  const float margin = (500 - 315) / 2.0f;
  for (int i = 0; i < 3; ++i) {
    GUICharacterPreset& entry = *entries[static_cast<size_t>(i)];
    EXPECT_EQ(entry.GetComponent<UIRect>()->anchoredPosition, Vec2(margin + 105.0f * static_cast<float>(i) + 50, 5));
    EXPECT_EQ(entry.Index, i);
    EXPECT_EQ(entry.transform().Find("Ad_Text")->object().activeSelf(), i == 2) << i;
  }
  EXPECT_FLOAT_EQ(strip().Canvas->width(), 500);
  EXPECT_EQ(entries[1]->Name->text, "B");
  EXPECT_EQ(entries[1]->GUIImage->sprite.name(), "b");

  PointerEventData hover;
  entries[1]->OnPointerEnter(hover);
  EXPECT_EQ(strip().Description->text, "second");

  PopupUI& unlock = *PopupUI::Instance(world);
  entries[0]->GetComponent<UIButton>()->Press();
  EXPECT_FALSE(unlock.PopupUIgo->activeSelf()) << "entry 0 is free and never asks for a reward";
  EXPECT_TRUE(menu().IsPanelOpened("NewCharacter"));

  menu().OpenPanelByName("CreateCharacter");
  entries[2]->GetComponent<UIButton>()->Press();
  EXPECT_TRUE(unlock.PopupUIgo->activeSelf());
  EXPECT_EQ(unlock.GetIndex, 2);
  unlock.NewCharacter();
  EXPECT_TRUE(unlock.PopupUIgo->activeSelf()) << "no advertising: no reward";
  unlock.NewCharacterCallBack();
  EXPECT_FALSE(unlock.PopupUIgo->activeSelf());
  EXPECT_EQ(world.prefs().GetInt("Get2"), 1);
  EXPECT_FALSE(entries[2]->transform().Find("Ad_Text")->object().activeSelf());
  EXPECT_EQ(catalogue().characterCreate.CharacterIndex, 2) << "the unlocked preset is chosen";
  menu().OpenPanelByName("CreateCharacter");
  entries[2]->GetComponent<UIButton>()->Press();
  EXPECT_FALSE(unlock.PopupUIgo->activeSelf()) << "now it selects";
  EXPECT_TRUE(menu().IsPanelOpened("NewCharacter"));
}

TEST_F(Characters, TheUnlockDialogIgnoresIndicesItHasNoEntryFor) {
  Open({"Ann"});
  menu().OpenPanelByName("CreateCharacter");
  world.Tick(0.02f);
  PopupUI& unlock = *PopupUI::Instance(world);
  unlock.OpenUI(7);
  unlock.OpenUI(-1);
  EXPECT_FALSE(unlock.PopupUIgo->activeSelf());
  for (int index : {0, 5}) {
    LogCapture log(world.log());
    unlock.PopupUIgo->SetActive(true);
    unlock.GetIndex = index;
    unlock.NewCharacterCallBack();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{std::to_string(index) + "~~~~", "3````"}));
    EXPECT_FALSE(unlock.PopupUIgo->activeSelf());
  }
  EXPECT_FALSE(world.prefs().HasKey("Get5"));
  EXPECT_FALSE(world.prefs().HasKey("Get0"));
}

// ---- the shipped menu

struct ShippedMenu : ::testing::Test {
  ShippedMenu() {
    EXPECT_TRUE(world.scenes().LoadScene("boot"));
    for (int i = 0; i < 200 && world.scenes().activeSceneName() != "mainmenu"; ++i) world.Tick(0.02f);
    for (int i = 0; i < 3; ++i) world.Tick(0.02f);
  }
  void Press(const std::string& path) {
    SceneObject* o = world.Find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    o->GetComponent<UIButton>()->Press();
    world.Tick(0.02f);
  }
  MainMenuManager& menu() { return *MainMenuManager::menu(world); }
  World world;
  World::Scope scope{world};
};

TEST_F(ShippedMenu, ItsButtonsMakeAPlayerAndStandThemOnThePlinth) {
  ASSERT_TRUE(menu().IsPanelOpened("CreateCharacter"));
  auto* strip = world.FindObjectOfType<GUICharacterPresetLoader>();
  ASSERT_FALSE(strip->CharacterList->empty());
  (*strip->CharacterList)[0]->GetComponent<UIButton>()->Press();
  world.Tick(0.02f);
  Press("MainMenu/Canvas/NewCharacter/New/Create");
  ASSERT_TRUE(menu().IsPanelOpened("Home"));
  EXPECT_EQ(Norvo::Of(world).playerSave->LoadAllCharacters().size(), 1u);

  CharacterCreatorCanvas& creator = *menu().characterCreator;
  SceneObject* preview = creator.characterPreviewer->get();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->transform().position(), creator.previewSpot->transform().position());
  EXPECT_FALSE(preview->GetComponent<CharacterMotor>()->enabled());
  EXPECT_FALSE(preview->GetComponent<HumanCharacter>()->enabled());
  EXPECT_FALSE(preview->GetComponent<CharacterInventory>()->enabled());
  EXPECT_FALSE(preview->GetComponent<FPSController>()->enabled());
  EXPECT_FALSE(preview->GetComponent<PlayerView>()->FPSCamera->object().activeInHierarchy()) << "no first-person rig";

  Press("MainMenu/Canvas/Home/Play");
  EXPECT_TRUE(menu().IsPanelOpened("EnterWorld"));
  Press("MainMenu/Canvas/EnterWorld/Start/Back");
  Press("MainMenu/Canvas/Home/Survivors/NewCharacter");
  EXPECT_TRUE(menu().IsPanelOpened("CreateCharacter"));
  Press("MainMenu/Canvas/CreateCharacter/Choose/Back");
  ASSERT_TRUE(menu().IsPanelOpened("Home"));
  // A character goes only once the player says so.
  const size_t saved = Norvo::Of(world).playerSave->LoadAllCharacters().size();
  auto deleteFirst = [&](const char* answer) {
    for (CharacterBadge* badge : world.FindObjectsOfType<CharacterBadge>())
      if (badge->object().activeInHierarchy()) {
        badge->Delete();
        const auto asked = Popup::Shown(world);
        EXPECT_TRUE(asked && asked->first.label == "Delete") << "the player is asked first";
        if (!asked) return false;
        Press(std::string("MainMenu/Canvas/Popup/PopupInfo/Box/") + answer);
        world.Tick(0.02f);
        return true;
      }
    return false;
  };
  deleteFirst("Close");
  EXPECT_EQ(Norvo::Of(world).playerSave->LoadAllCharacters().size(), saved) << "Keep keeps them";
  while (deleteFirst("Ok")) {
  }
  EXPECT_TRUE(Norvo::Of(world).playerSave->LoadAllCharacters().empty());
  EXPECT_TRUE(menu().IsPanelOpened("CreateCharacter")) << "the last one gone, the creator is back";
  EXPECT_FALSE(world.FindObjectOfType<CharacterCreatorCanvas>()->BackWithCharacters->activeSelf())
      << "with no survivor saved there is nothing to go back to";
}

}  // namespace
}  // namespace norvo::testing

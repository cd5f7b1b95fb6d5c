// The level list: a card per level of the level manager, and choosing one.
#include <gtest/gtest.h>

#include "../support/test_data.h"
#include "ui/main_menu_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/gui_level_preset_selector.h"
#include "ui/gui_level_presets_loader.h"

namespace norvo::testing {
namespace {

const char* kMenu = R"({"objects": [
  {"name": "Levels", "components": [{"type": "LevelManager", "LevelPresets": [
      {"LevelName": "Plains", "Detail": "Wide.", "SceneName": "plains", "Icon": "p"},
      {"LevelName": "Hills", "Detail": "Steep.", "SceneName": "hills", "Icon": "h"}]}]},
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"id": "menu", "name": "Menu", "components": [{"type": "MainMenuManager", "Pages": [{"ref": "world"}, {"ref": "levels"}]}],
   "children": [{"name": "Canvas", "components": [{"type": "UICanvas"}], "children": [
     {"id": "world", "name": "EnterWorld", "components": [{"type": "UIRect"}]},
     {"id": "levels", "name": "Levels", "active": false, "components": [{"type": "UIRect"},
        {"type": "GUILevelPresetsLoader", "LevelPresetPrefab": {"ref": "card"}, "Canvas": {"ref": "cards"}}],
      "children": [{"id": "cards", "name": "Cards", "components": [{"type": "UIRect"}]},
                   {"id": "card", "name": "Card", "active": false,
                    "components": [{"type": "UIRect", "sizeDelta": [300, 120]}, {"type": "UIImage"},
                      {"type": "GUILevelPresetSelector", "GUIImage": {"ref": "icon"}, "Name": {"ref": "name"},
                       "Detail": {"ref": "detail"}}],
                    "children": [{"id": "icon", "name": "Icon", "components": [{"type": "UIRect"}, {"type": "UIImage"}]},
                                 {"id": "name", "name": "Name", "components": [{"type": "UIRect"}, {"type": "UIText"}]},
                                 {"id": "detail", "name": "Detail", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]}]}]}]}
]})";

TEST(LevelChoice, ACardPerLevelAndChoosingOneStoresItAndGoesBack) {
  TestData data;
  data.scene("menu", kMenu);
  data.scene("hills", R"({"objects": []})");
  World world(WorldOptions{}.withData(data.dir()));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("menu"));
  world.Tick(0.02f);
  MainMenuManager& menu = *MainMenuManager::menu(world);
  menu.OpenPanelByName("Levels");
  world.Tick(0.02f);

  std::vector<GUILevelPresetSelector*> cards;
  for (GUILevelPresetSelector* card : world.FindObjectsOfType<GUILevelPresetSelector>())
    if (card->object().activeInHierarchy()) cards.push_back(card);
  ASSERT_EQ(cards.size(), 2u);
  if (cards[0]->Level.SceneName != "plains") std::swap(cards[0], cards[1]);
  EXPECT_EQ(cards[0]->GetComponent<UIRect>()->anchoredPosition, Vec2(5, 0));
  EXPECT_EQ(cards[1]->GetComponent<UIRect>()->anchoredPosition, Vec2(5, -125));
  EXPECT_FLOAT_EQ(world.Find("Menu/Canvas/Levels/Cards")->GetComponent<UIRect>()->height(), 250);
  EXPECT_EQ(cards[1]->Name->text, "Hills");
  EXPECT_EQ(cards[1]->Detail->text, "Steep.");
  EXPECT_EQ(cards[1]->GUIImage->sprite.name(), "h");

  cards[1]->Select();
  EXPECT_EQ(menu.SceneStart, "hills");
  EXPECT_EQ(world.prefs().GetString("StartScene"), "hills");
  EXPECT_TRUE(menu.IsPanelOpened("EnterWorld")) << "back where the list was opened from";
  world.Tick(0.02f);
  EXPECT_FALSE(menu.IsPanelOpened("Levels"));
}

}  // namespace
}  // namespace norvo::testing

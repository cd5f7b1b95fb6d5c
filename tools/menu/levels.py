"""The level choice: a card per level of the level manager; choosing one stores it and goes back."""
from menu.widgets import (ACCENT, CARD, TEXT_DIM, button, call, image, obj, page, rect, text, window)

MENU = "menu"

CARD_SIZE = (640, 150)


def card_template():
    w, h = CARD_SIZE
    return image("LevelCard", (0, 0), CARD_SIZE, anchor=(0, 1), pivot=(0, 1), color=CARD, id="level_card",
                 active=False,
                 extra=[{"type": "UIButton", "normalColor": "#FFFFFFFF", "highlightedColor": "#FFD9A8FF",
                         "pressedColor": "#C8C8C8FF", "onClick": [call("level_card", "Select")]},
                        {"type": "GUILevelPresetSelector", "GUIImage": {"ref": "level_icon"},
                         "Name": {"ref": "level_name"}, "Detail": {"ref": "level_detail"}}],
                 children=[
                     image("Stripe", (0, 0), (4, h), anchor=(0, 0.5), pivot=(0, 0.5), color=ACCENT, hit=False),
                     image("Icon", (14, 0), (224, 126), anchor=(0, 0.5), pivot=(0, 0.5), color="#FFFFFFFF",
                           hit=False, id="level_icon"),
                     text("Name", "", (258, 28), (360, 44), anchor=(0, 0.5), pivot=(0, 0.5), font=32,
                          align="MiddleLeft", id="level_name"),
                     text("Detail", "", (258, -18), (360, 60), anchor=(0, 0.5), pivot=(0, 0.5), font=20,
                          color=TEXT_DIM, align="UpperLeft", id="level_detail"),
                 ])


def levels():
    return page("Levels", [
        window("Choose", "Choose a level", (720, 560), [
            obj("List", [rect((0, -80), (650, 380), anchor=(0.5, 1), pivot=(0.5, 1)),
                         {"type": "UIImage", "color": "#00000000"}, {"type": "UIMask"},
                         {"type": "UIScrollView", "content": {"ref": "level_list"}}], [
                obj("Cards", [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                               "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}], id="level_list")]),
            button("Back", "Back", [call(MENU, "OpenPreviousPanel")], (0, 24), (200, 48), anchor=(0.5, 0),
                   pivot=(0.5, 0)),
        ]),
    ], extra=[{"type": "GUILevelPresetsLoader", "LevelPresetPrefab": {"ref": "level_card"},
               "Canvas": {"ref": "level_list"}}])


def pages():
    return [levels()]


def overlays():
    return [card_template()]

#!/usr/bin/env python3
"""Writes the menu scene, data/scenes/mainmenu.json: the main menu's pages on one canvas, each
screen from its module under tools/menu/, the screens' overlays and the pop-ups above them. Run from
the repository root. The canvas has no backdrop of its own: the pages are drawn over the 3-D stage
of the character preview, whose camera clears to the skin's backdrop colour."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from menu import ads, characters, home, levels, lobby, popups, settings  # noqa: E402
from menu.widgets import obj, stretch  # noqa: E402

SCREENS = [home, characters, levels, lobby, settings, ads]


def main():
    pages = [p for screen in SCREENS for p in screen.pages()]
    menu = {"type": "MainMenuManager", "SceneStart": "ashvale", "Pages": [{"ref": p["id"]} for p in pages]}
    for screen in SCREENS:
        menu.update(getattr(screen, "menu_fields", dict)())
    overlays = [o for screen in SCREENS for o in getattr(screen, "overlays", list)()]
    canvas = obj("Canvas", [{"type": "UICanvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                            stretch()],
                 pages + overlays + [popups.popups()])
    extra = [o for screen in SCREENS for o in getattr(screen, "scene_objects", list)()]
    scene = {"objects": [
        {"name": "NorvoManager", "components": [{"type": "NorvoManager"}]},
        {"id": "menu", "name": "MainMenu", "components": [menu], "children": [canvas]},
    ] + extra}
    header = ("// The main menu: written by tools/make_mainmenu.py (edit the screens under tools/menu/ and run it\n"
              "// again). Its registry filler reaches the managers kept from the boot scene.\n")
    with open("data/scenes/mainmenu.json", "w", encoding="utf-8") as f:
        f.write(header)
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

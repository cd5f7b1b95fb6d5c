#!/usr/bin/env python3
"""Writes the heads-up display every level places: data/templates/ui/hud.json, and its pictures
(the map's rings, the player's arrow, the hit marker) into data/textures. The display canvas holds
what is seen while playing; the pages canvas above it holds the pages of the display's panel
switcher and the shared pop-up. Run from the repository root."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_crosshairs import CLEAR, png  # noqa: E402
from menu import inventory, settings  # noqa: E402
from menu.popups import popups  # noqa: E402
from menu.widgets import (ACCENT, PANEL, TEXT, TEXT_DIM, button, call, image, obj, page, rect,  # noqa: E402
                          stretch, text, window)

HUD = "hud_root"


def ring(x, y, size=128):
    r = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
    return (255, 255, 255, 255) if size / 2 - 4 <= r <= size / 2 - 1 else CLEAR


def disc(x, y, size=128):
    r = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
    return (255, 255, 255, 255) if r <= size / 2 - 1 else CLEAR


def arrow(x, y, size=32):
    """Points up: the player's heading on the map."""
    half = (y + 1) * 0.4
    return (255, 255, 255, 255) if abs(x - size / 2 + 0.5) <= half and y < size - 4 else CLEAR


def pictures():
    png("data/textures/ring.png", 128, ring)
    png("data/textures/disc.png", 128, disc)
    png("data/textures/arrow.png", 32, arrow)


def label(name, value, position, size, anchor=(0.5, 0.5), font=20, align="MiddleCenter", color=TEXT, id=None,
          active=True):
    o = text(name, value, position, size, anchor, font=font, color=color, align=align, id=id)
    if not active:
        o["active"] = False
    return o


def gauge(name, caption, colour, y):
    """A bar of the display: caption, background, bar and value, bottom middle (clear of the stick)."""
    bar_id, bg_id, value_id = f"{name}_bar", f"{name}_bg", f"{name}_value"
    return obj(name, [rect((0, y), (330, 22), (0.5, 0), (0.5, 0)),
                      {"type": "ValueBar", "Bar": {"ref": bar_id}, "BarBG": {"ref": bg_id},
                       "ValueText": {"ref": value_id}}], [
        text("Caption", caption, (0, 0), (70, 22), (0, 0.5), (0, 0.5), font=16, color=TEXT, align="MiddleLeft"),
        image("Background", (72, 0), (210, 14), (0, 0.5), (0, 0.5), color="#000000A0", hit=False, id=bg_id, children=[
            image("Bar", (0, 0), (210, 14), (0, 0.5), (0, 0.5), color=colour, hit=False, id=bar_id)]),
        text("Value", "", (290, 0), (40, 22), (0, 0.5), (0, 0.5), font=16, align="MiddleLeft", id=value_id),
    ], id=name)


def minimap(name, size, position, anchor, fixed, id_prefix):
    """A map of the level with the safe circle, the closing ring and the player's arrow on it."""
    return obj(name, [rect(position, (size, size), anchor, anchor), {"type": "UIImage", "color": "#10141ACC"},
                      {"type": "UIMask"},
                      {"type": "Minimap", "FixedPlayer": fixed, "WorldRealSize": [0, 0],
                       "MiniMap": {"ref": id_prefix + "picture"}, "SafeArea": {"ref": id_prefix + "safe"},
                       "DeadArea": {"ref": id_prefix + "dead"}, "PlayerIndicator": {"ref": id_prefix + "arrow"}}], [
        image("Picture", (0, 0), (size, size), color="#56663FFF", hit=False, id=id_prefix + "picture", children=[
            image("SafeArea", (0, 0), (10, 10), color="#FFFFFFFF", sprite="ring", hit=False, id=id_prefix + "safe",
                  active=False),
            image("DeadArea", (0, 0), (10, 10), color="#3070FFFF", sprite="ring", hit=False, id=id_prefix + "dead",
                  active=False)]),
        image("Player", (0, 0), (16, 16), color=ACCENT, sprite="arrow", hit=False, id=id_prefix + "arrow"),
    ], id=id_prefix + "map")


def display():
    """What is seen while playing."""
    badge_id = "kill_badge"
    badge = obj("KillBadge", [rect((0, 0), (420, 28)),
                              {"type": "UIText", "fontSize": 18, "alignment": "MiddleRight", "color": "#FFFFFFFF",
                               "raycastTarget": False},
                              {"type": "GUIKillBadge", "KillText": {"ref": badge_id}}], id=badge_id, active=False)

    def picture(name, size, sprite):
        return {"id": name, "name": name, "active": False, "components": [
            {"type": "UIRect", "sizeDelta": [size, size]}, {"type": "UIImage", "sprite": sprite, "raycastTarget": False}]}

    return obj("Canvas", [{"type": "UICanvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                          stretch()], [
        label("AmmoText", "", (-24, 24), (200, 40), (1, 0), font=28, align="LowerRight", id="ammo"),
        label("InfoText", "", (0, -70), (420, 70), font=24, id="info", active=False),
        picture("CrosshairScope", 720, "scope"),
        picture("Crosshair", 32, "crosshair"),
        picture("CrosshairHit", 48, "crosshair_hit"),
        # The healing reserve is the "water" gauge of old; food and water are the needs.
        image("Gauges", (0, 4), (350, 118), (0.5, 0), (0.5, 0), color="#00000070", hit=False),
        gauge("HPBar", "HP", "#D0453AFF", 96),
        gauge("FoodBar", "Food", "#D99A2BFF", 68),
        gauge("DrinkBar", "Water", "#3A8BD0FF", 40),
        gauge("PillBar", "Pills", "#4FB35AFF", 12),
        label("AliveText", "", (0, -28), (240, 36), (0.5, 1), font=24, id="alive", active=False),
        obj("KillFeed", [rect((0, -160), (10, 10)), {"type": "KillFeedPopup", "Frame": {"ref": "feed_frame"},
                                                     "KillCount": {"ref": "feed_count"}}], [
            image("Frame", (0, 0), (260, 48), color="#000000A0", hit=False, id="feed_frame", active=False, children=[
                text("Count", "", (0, 0), (240, 40), font=26, color=ACCENT, id="feed_count")])], id="kill_feed"),
        obj("KillBadges", [rect((-20, -250), (0, 0), (1, 1), (1, 1)),
                           {"type": "GUIKillBadgeManager", "killBadge": {"ref": badge_id}, "ShowLimit": 5}],
            [badge]),
        minimap("MiniMap", 200, (-20, -20), (1, 1), False, "mini_"),
        image("HitMarker", (0, 140), (12, 56), color="#E03030E0", hit=False, id="hit_marker", active=False),
        inventory.display_quick_bar(),
    ], id="hud")


def touch_controls():
    """The on-screen controls, shown on a touch device: a stick, a look pad behind the buttons."""
    def touch_button(name, caption, input_name, position, size=110):
        return image(name, position, (size, size), (1, 0), (0.5, 0.5), color="#FFFFFF40", sprite="disc", children=[
            text("Label", caption, (0, 0), (size, size), font=20)],
            extra=[{"type": "TouchButton", "buttonName": input_name}])

    def tap(name, caption, method, position):
        return button(name, caption, [call("touch", method)], position, (90, 50), (1, 1), (0.5, 0.5), font=18)

    return obj("Controles-Mobile", [stretch(), {"type": "MobileController"}], [
        # The right half of the screen, behind the buttons.
        obj("LookPad", [{"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                         "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
                        {"type": "UIImage", "color": "#00000000"}, {"type": "TouchPad", "sensitivity": 0.1}]),
        # Its middle is window pixel (200, 520) of a 1280 x 720 screen.
        image("Joystick", (200, 200), (200, 200), (0, 0), (0.5, 0.5), color="#FFFFFF30", sprite="disc",
              extra=[{"type": "TouchStick", "range": 60, "knob": {"ref": "knob"}}],
              children=[image("Knob", (0, 0), (80, 80), color="#FFFFFF90", sprite="disc", hit=False, id="knob")]),
        touch_button("Fire", "Fire", "Touch Fire1", (-130, 200), 140),
        touch_button("Aim", "Aim", "Fire2", (-270, 110)),
        touch_button("Pular", "Jump", "Jump", (-130, 350)),
        button("c", "Crouch", [call("touch", "Sit")], (-270, 250), (110, 110), (1, 0), (0.5, 0.5), font=18),
        touch_button("Use", "Use", "Fire3", (-400, 110)),
        touch_button("Reload", "Reload", "Submit", (-400, 250)),
        tap("View", "View", "SwithView", (-180, -260)),
        tap("MapButton", "Map", "OpenMap", (-280, -260)),
        tap("Bag", "Bag", "OpenInventory", (-380, -260)),
    ], id="touch", active=False)


def pause_menu():
    """The pause menu: the game dimmed behind a window with the way back in, the settings and the
    way out."""
    return page("InGameMenu", [window("Window", "Paused", (420, 370), [
        button("Resume", "Resume", [call("pause", "Resume")], (0, 55), (300, 56), primary=True),
        button("Settings", "Settings", [call(HUD, "OpenPanelByName", "Settings")], (0, -15), (300, 56)),
        button("Leave", "Leave game", [call("pause", "Disconnect")], (0, -85), (300, 56)),
        text("Hint", "Esc to resume", (0, -145), (300, 30), font=18, color=TEXT_DIM),
    ])], id="pause", dim=True, extra=[{"type": "GameMenuCanvas"}])


def settings_page():
    """The settings page as the main menu has it, its Back leading to the pause menu, dimmed over
    the game, which stays paused."""
    p = settings.settings(back=(HUD, "OpenPanelByName", "InGameMenu"))
    p["components"][1]["raycastTarget"] = True
    p["components"][1]["color"] = "#000000A0"
    p["components"].append({"type": "PanelInstance", "KeepsPause": True})
    return p


def keeps_pointer(p):
    """A page over which play goes on: the pointer stays with the view."""
    p["components"].append({"type": "PanelInstance", "LockMouse": True})
    return p


def scoreboard():
    row_h, team_h = 34, 38
    score_row = obj("ScoreRow", [rect((0, 0), (560, row_h), (0.5, 1), (0.5, 1)),
                                 {"type": "GUIScoreBar", "Name": {"ref": "row_name"}, "Kills": {"ref": "row_kills"},
                                  "Deads": {"ref": "row_deads"}}], [
        text("Name", "", (-100, 0), (320, row_h), font=20, align="MiddleLeft", id="row_name"),
        text("Kills", "", (140, 0), (100, row_h), font=20, id="row_kills"),
        text("Deads", "", (230, 0), (100, row_h), font=20, id="row_deads")], id="score_row", active=False)
    team_row = obj("TeamRow", [rect((0, 0), (560, team_h), (0.5, 1), (0.5, 1)),
                               {"type": "GUITeamBar", "TeamName": {"ref": "team_name"}}], [
        text("TeamName", "", (0, 0), (540, team_h), font=22, color=ACCENT, align="MiddleLeft", id="team_name")],
        id="team_row", active=False)
    return keeps_pointer(page("Scoreboard", [window("Window", "Scoreboard", (620, 460), [
        text("Heads", "Player                                   Kills    Deaths", (0, 170), (560, 28), font=16,
             color=TEXT_DIM, align="MiddleLeft"),
        obj("Rows", [rect((0, 150), (560, 0), (0.5, 0.5), (0.5, 1))], id="score_rows"),
        score_row, team_row,
    ], id="score_window")], id="scoreboard", extra=[
        {"type": "GUIScoreBarLoader", "Canvas": {"ref": "score_rows"}, "GUIScorePrefab": {"ref": "score_row"},
         "GUITeamPrefab": {"ref": "team_row"}}]))


def end_page(name, title, killed_by):
    """Win and Lose: the player, its kills and rank; after a death who killed it, and the spectator."""
    ids = {k: f"{name.lower()}_{k}" for k in ("name", "kills", "rank", "rank2", "killed")}
    children = [
        text("PlayerName", "", (0, 60), (440, 36), font=26, id=ids["name"]),
        text("KillsCaption", "Kills", (-110, 20), (160, 30), font=18, color=TEXT_DIM),
        text("Kills", "", (-110, -12), (160, 40), font=30, id=ids["kills"]),
        text("RankCaption", "Rank", (110, 20), (160, 30), font=18, color=TEXT_DIM),
        text("Rank", "", (110, -12), (160, 40), font=30, color=ACCENT, id=ids["rank"]),
        text("Rank2", "", (0, -52), (300, 30), font=20, color=TEXT_DIM, id=ids["rank2"]),
    ]
    hud = {"type": "EndMatchHUD", "PlayerName": {"ref": ids["name"]}, "KillCount": {"ref": ids["kills"]},
           "Rank": {"ref": ids["rank"]}, "Rank2": {"ref": ids["rank2"]}}
    buttons = [button("Menu", "Back to menu", [call(name, "QutGame")], (110 if killed_by else 0, -130), (200, 52),
                      primary=True)]
    if killed_by:
        children.append(text("KilledBy", "", (0, 102), (480, 30), font=20, color="#F0A0A0FF", id=ids["killed"]))
        hud["KilledBy"] = {"ref": ids["killed"]}
        buttons.append(button("Spectate", "Spectate", [call(name, "EnableSpectre", True)], (-110, -130), (200, 52)))
    return page(name, [window("Window", title, (520, 380), children + buttons, position=(0, 0))], id=name,
                dim=True, extra=[hud])


def map_page():
    return keeps_pointer(page("Map", [minimap("BigMap", 560, (0, 0), (0.5, 0.5), False, "big_")], id="map_page",
                              dim=True))


def pages():
    return [pause_menu(), settings_page(), scoreboard(), end_page("Win", "You win", False), end_page("Lose", "You died", True),
            map_page(),
            *inventory.pages([call(HUD, "ClosePanelByName", "Inventory")], [call(HUD, "CloseSecondInventory")],
                             [call(HUD, "ClosePanelByName", "InventoryStock")])]


def main():
    pictures()
    all_pages = pages()
    tooltips, drag_icon = inventory.overlays()
    hud = {"name": "HUD", "id": HUD, "components": [
        {"type": "PlayerHUDCanvas", "Canvas": {"ref": "hud"}, "AmmoText": {"ref": "ammo"}, "Info": {"ref": "info"},
         "Crosshair": {"ref": "Crosshair"}, "CrosshairHit": {"ref": "CrosshairHit"},
         "CrosshairScope": {"ref": "CrosshairScope"}, "HPbar": {"ref": "HPBar"}, "WaterBar": {"ref": "PillBar"},
         "HungryBar": {"ref": "FoodBar"}, "ThirstBar": {"ref": "DrinkBar"}, "MiniMap": {"ref": "mini_map"},
         "Map": {"ref": "mini_map"}, "KillFeed": {"ref": "kill_feed"}, "AliveText": {"ref": "alive"},
         "HitMarker": {"ref": "hit_marker"}, "ProcessPopup": {"ref": "process"}, "MobileController": {"ref": "touch"},
         "ImageDrag": {"ref": "image_drag"},
         "Pages": [{"ref": p["id"]} for p in all_pages]},
        {"type": "NameTags"}],
        "children": [
            display(),
            # The pages stay reachable when the play display is hidden (a dead character).
            # The shared pop-up over the pages: what ends the game in the level (the host gone, the
            # connection lost) is said there, with the way back to the menu.
            obj("Pages", [{"type": "UICanvas", "sortOrder": 10, "referenceResolution": [1280, 720],
                           "matchWidthOrHeight": 0.5}, stretch()], all_pages + tooltips + [
                image("ProcessPopup", (0, 0), (360, 90), color=PANEL, id="process", active=False, children=[
                    text("Text", "Please wait...", (0, 0), (320, 60), font=24)]),
                popups(), drag_icon]),
            obj("Controls", [{"type": "UICanvas", "sortOrder": 5, "referenceResolution": [1280, 720],
                              "matchWidthOrHeight": 0.5}, stretch()], [touch_controls()]),
        ]}
    os.makedirs("data/templates/ui", exist_ok=True)
    with open("data/templates/ui/hud.json", "w") as f:
        f.write("// The heads-up display, written by tools/make_hud.py: edit the script, not this file.\n")
        json.dump({"object": hud}, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()

"""The settings page: the player's name, mouse, key bindings, volumes, window, draw distance and the
match-making address. Each field stores and applies its value when its edit ends."""
from menu.widgets import (ACCENT, CARD, FIELD, TEXT, TEXT_DIM, button, call, field, image, obj, page, rect, text,
                          window)

MENU = "menu"
ME = "Settings"  # the page's object carries the SettingsPage


def caption(name, label, position):
    x, y = position
    return text(name + "Label", label, (x, y), (230, 36), font=18, color=TEXT_DIM, align="MiddleLeft")


def row(name, label, y, control):
    return [caption(name, label, (-395, y)), control]


def key_row():
    """One action and its key, copied per action; its button listens for the new key."""
    return image("KeyRow", (5, 0), (470, 36), anchor=(0, 1), pivot=(0, 1), color=CARD, id="key_row", active=False,
                 hit=False, extra=[{"type": "KeyBindingRow", "ActionText": {"ref": "key_row_action"},
                                    "KeyText": {"ref": "key_row_key"}}],
                 children=[
                     text("Action", "", (14, 0), (260, 36), anchor=(0, 0.5), pivot=(0, 0.5), font=18,
                          align="MiddleLeft", id="key_row_action"),
                     button("Key", "", [call("key_row", "Remap")], (-6, 0), (170, 30), anchor=(1, 0.5),
                            pivot=(1, 0.5), font=18, label_id="key_row_key"),
                 ])


def settings(back=(MENU, "OpenPreviousPanel")):
    """The page; `back` is the call of its Back button (the main menu's previous page by default)."""
    x = -160  # the controls' column in the left half
    keys = obj("Keys", [rect((0, 0), (0, 0), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1))], id="key_list")
    left = (row("Name", "Player name", 215, field("Name", "", [call(ME, "SetPlayerName")], (x, 215), (300, 40),
                                                  id="settings_name", limit=24)) +
            row("Sensitivity", "Mouse sensitivity", 165,
                field("Sensitivity", "", [call(ME, "SetMouseSensitivity")], (x - 80, 165), (140, 40),
                      id="settings_sensitivity", content="DecimalNumber", limit=5)) +
            [button("Invert", "", [call(ME, "ToggleInvertMouse")], (x + 80, 165), (140, 40), font=18,
                    label_id="settings_invert")] +
            row("Master", "Master volume (0-100)", 115,
                field("Master", "", [call(ME, "SetMasterVolume")], (x, 115), (300, 40), id="settings_master",
                      content="IntegerNumber", limit=3)) +
            row("Music", "Music volume", 65,
                field("Music", "", [call(ME, "SetMusicVolume")], (x, 65), (300, 40), id="settings_music",
                      content="IntegerNumber", limit=3)) +
            row("Effects", "Effects volume", 15,
                field("Effects", "", [call(ME, "SetEffectsVolume")], (x, 15), (300, 40), id="settings_effects",
                      content="IntegerNumber", limit=3)) +
            row("Window", "Window size", -35,
                field("Window", "", [call(ME, "SetWindowSize")], (x - 80, -35), (140, 40), id="settings_window",
                      limit=9)) +
            [button("Fullscreen", "", [call(ME, "ToggleFullscreen")], (x + 80, -35), (140, 40), font=18,
                    label_id="settings_fullscreen")] +
            row("Distance", "Draw distance", -85,
                button("Distance", "", [call(ME, "NextDrawDistance")], (x, -85), (300, 40), font=18,
                       label_id="settings_distance")) +
            row("MatchMaker", "Match-making service", -135,
                field("MatchMaker", "", [call(ME, "SetMatchMaker")], (x, -135), (300, 40),
                      id="settings_matchmaker", placeholder="HOST:PORT", limit=260)))
    right = [
        text("KeysTitle", "Keys (click one, then press the new key)", (255, 215), (480, 36), font=18, color=TEXT_DIM,
             align="MiddleLeft"),
        image("KeyListFrame", (255, 20), (480, 340), color=FIELD, hit=True,
              extra=[{"type": "UIMask"}, {"type": "UIScrollView", "content": {"ref": "key_list"}}], children=[keys]),
        button("ResetKeys", "Reset keys", [call(ME, "ResetKeys")], (255, -180), (220, 40), font=18),
    ]
    return page(ME, [
        window("SettingsWindow", "Settings", (1080, 620), left + right + [
            text("Message", "", (0, -215), (1000, 36), font=20, color=ACCENT, id="settings_message"),
            button("Back", "Back", [call(*back)], (0, -265), (200, 48)),
        ]),
        key_row(),
    ], extra=[{"type": "SettingsPage", "PlayerName": {"ref": "settings_name"},
               "Sensitivity": {"ref": "settings_sensitivity"}, "MasterVolume": {"ref": "settings_master"},
               "MusicVolume": {"ref": "settings_music"}, "EffectsVolume": {"ref": "settings_effects"},
               "WindowSize": {"ref": "settings_window"}, "MatchMaker": {"ref": "settings_matchmaker"},
               "InvertText": {"ref": "settings_invert"}, "FullscreenText": {"ref": "settings_fullscreen"},
               "DrawDistanceText": {"ref": "settings_distance"}, "Message": {"ref": "settings_message"},
               "KeyList": {"ref": "key_list"}, "KeyRowTemplate": {"ref": "key_row"}}], id=ME)


def pages():
    return [settings()]

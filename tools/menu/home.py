"""The first pages: the title with the selected character, and the ways into a game."""
from menu import ads, characters
from menu.widgets import (ACCENT, TEXT, TEXT_DIM, button, call, page, text, window)

MENU = "menu"  # the id of the main menu's object


def home():
    return page("Home", [
        text("Title", "NORVO", (64, -48), (520, 110), anchor=(0, 1), pivot=(0, 1), font=96, color=ACCENT,
             align="UpperLeft"),
        text("Tagline", "Survive the drop. Outlast the zone.", (70, -160), (600, 36), anchor=(0, 1), pivot=(0, 1),
             font=24, color=TEXT_DIM, align="UpperLeft"),
        text("Playing", "Playing as", (70, 150), (400, 30), anchor=(0, 0), pivot=(0, 0), font=20, color=TEXT_DIM,
             align="LowerLeft"),
        text("CharacterName", "", (70, 100), (500, 50), anchor=(0, 0), pivot=(0, 0), font=40, color=TEXT,
             align="LowerLeft", id="character_name"),
        button("Quit", "Quit", [call(MENU, "ExitGame")], (-40, 40), (180, 52), anchor=(1, 0), pivot=(1, 0)),
        button("Settings", "Settings", [call(MENU, "OpenPanelByName", "Settings")], (70, 30), (180, 52),
               anchor=(0, 0), pivot=(0, 0)),
    ] + characters.home_children() + ads.home_children(), extra=characters.HOME_COMPONENTS)


def enter_world():
    return page("EnterWorld", [
        window("Start", "Play", (460, 560), [
            button("Single", "Single player", [call(MENU, "StartSinglePlayer")], (0, 150), (360, 56), primary=True),
            button("HostLan", "Host on this network", [call(MENU, "OpenPanelByName", "Host")], (0, 80), (360, 56)),
            button("Join", "Join by address", [call(MENU, "OpenPanelByName", "Join")], (0, 10), (360, 56)),
            button("FindGame", "Find a game online", [call(MENU, "FindInternetGame")], (0, -60), (360, 56)),
            button("Level", "Choose level", [call(MENU, "OpenPanelByName", "Levels")], (0, -130), (360, 56)),
            text("LevelLabel", "Level", (-90, -185), (160, 32), font=18, color=TEXT_DIM, align="MiddleLeft"),
            text("LevelName", "", (70, -185), (200, 32), font=22, color=ACCENT, align="MiddleRight",
                 id="enter_level"),
            button("Back", "Back", [call(MENU, "OpenPreviousPanel")], (0, -240), (200, 48)),
        ]),
    ], extra=[{"type": "ConnectionInfo", "MapSelect": {"ref": "enter_level"}}])


def pages():
    return [home(), enter_world()]


def menu_fields():
    return {"CharacterName": {"ref": "character_name"}}

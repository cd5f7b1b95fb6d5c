"""The saved characters on "Home" (badges, the live preview on its plinth) and the creation pages:
the preset strip ("CreateCharacter"), the chosen preset ("NewCharacter") and the unlock dialog."""
from menu.widgets import (ACCENT, BACKDROP, CARD, PANEL, TEXT_DIM, button, call, image, obj, page, rect, stretch, text,
                          window)

MENU = "menu"
CREATOR = "creator"  # the object of the CharacterCreatorCanvas

BADGE_SIZE = (360, 88)
PRESET_SIZE = (220, 300)


def badge_template():
    """One saved character: its preset's picture, name and preset, Play and Delete."""
    w, h = BADGE_SIZE
    return image("CharacterBadge", (0, 0), BADGE_SIZE, anchor=(0, 1), pivot=(0, 1), color=CARD, id="badge",
                 active=False, extra=[{"type": "CharacterBadge", "GUIImage": {"ref": "badge_icon"},
                                       "GUIName": {"ref": "badge_name"}, "GUIType": {"ref": "badge_type"}}],
                 children=[
                     image("Stripe", (0, 0), (4, h), anchor=(0, 0.5), pivot=(0, 0.5), color=ACCENT, hit=False),
                     image("IconFrame", (14, 0), (68, 68), anchor=(0, 0.5), pivot=(0, 0.5), color="#0B0E12FF",
                           hit=False, children=[image("Icon", (0, 0), (64, 64), color="#FFFFFFFF", hit=False,
                                                      id="badge_icon")]),
                     text("Name", "", (94, 14), (160, 34), anchor=(0, 0.5), pivot=(0, 0.5), font=26,
                          align="MiddleLeft", id="badge_name"),
                     text("Type", "", (94, -18), (160, 24), anchor=(0, 0.5), pivot=(0, 0.5), font=16,
                          color=TEXT_DIM, align="MiddleLeft", id="badge_type"),
                     button("Play", "Play", [call("badge", "PlayThisCharacter")], (-52, 0), (84, 40),
                            anchor=(1, 0.5), pivot=(1, 0.5), primary=True, font=18),
                     button("Delete", "X", [call("badge", "Delete")], (-8, 0), (38, 40), anchor=(1, 0.5),
                            pivot=(1, 0.5), font=18),
                 ])


def preset_template():
    """One character preset on the strip; locked ones show their "Ad_Text"."""
    w, h = PRESET_SIZE
    return image("CharacterPreset", (0, 0), PRESET_SIZE, anchor=(0, 0.5), pivot=(0.5, 0.5), color=CARD,
                 id="preset", active=False,
                 extra=[{"type": "UIButton", "normalColor": "#FFFFFFFF", "highlightedColor": "#FFD9A8FF",
                         "pressedColor": "#C8C8C8FF"},
                        {"type": "GUICharacterPreset", "GUIImage": {"ref": "preset_icon"},
                         "Name": {"ref": "preset_name"}}],
                 children=[
                     image("Icon", (0, -14), (180, 180), anchor=(0.5, 1), pivot=(0.5, 1), color="#FFFFFFFF",
                           hit=False, id="preset_icon"),
                     text("Name", "", (0, 44), (200, 40), anchor=(0.5, 0), pivot=(0.5, 0.5), font=26,
                          id="preset_name"),
                     image("Ad_Text", (0, 0), (w, h), color="#000000B0", hit=False, active=False, children=[
                         text("Locked", "Locked\nWatch to unlock", (0, 0), (200, 80), font=20, color=ACCENT)]),
                 ])


def home_badges():
    """The right-hand panel of "Home": the saved characters and the way to make another."""
    return image("Survivors", (-40, -40), (400, 560), anchor=(1, 1), pivot=(1, 1), color=PANEL, children=[
        image("Edge", (0, 0), (400, 4), anchor=(0.5, 1), pivot=(0.5, 1), color=ACCENT, hit=False),
        text("Title", "Survivors", (20, -18), (360, 40), anchor=(0, 1), pivot=(0, 1), font=28, align="MiddleLeft"),
        obj("List", [rect((0, -70), (380, 390), anchor=(0.5, 1), pivot=(0.5, 1)),
                     {"type": "UIImage", "color": "#00000000"}, {"type": "UIMask"},
                     {"type": "UIScrollView", "content": {"ref": "badges"}}], [
            obj("Badges", [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                            "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}], id="badges")]),
        button("NewCharacter", "New character", [call(MENU, "OpenPanelByName", "CreateCharacter")], (0, 24),
               (360, 54), anchor=(0.5, 0), pivot=(0.5, 0)),
    ])


def create_character():
    return page("CreateCharacter", [
        window("Choose", "Choose a survivor", (1040, 520), [
            obj("View", [rect((0, -10), (980, 320)), {"type": "UIImage", "color": "#00000000"},
                         {"type": "UIMask"}], [
                obj("Strip", [rect((0, 0), (980, 320), anchor=(0, 0.5), pivot=(0, 0.5))], id="preset_strip"),
            ], id="preset_view"),
            text("Description", "Pick who you drop in as.", (0, -200), (900, 36), font=20, color=TEXT_DIM,
                 id="preset_description"),
            button("Back", "Back", [call(MENU, "OpenPanelByName", "Home")], (-30, 24), (180, 48), anchor=(1, 0),
                   pivot=(1, 0), id="create_back"),
        ]),
    ], extra=[{"type": "GUICharacterPresetLoader", "CharacterPresetPrefab": {"ref": "preset"},
               "Canvas": {"ref": "preset_strip"}, "View": {"ref": "preset_view"},
               "Description": {"ref": "preset_description"}}])


def new_character():
    return page("NewCharacter", [
        window("New", "New survivor", (520, 560), [
            image("IconFrame", (0, 70), (236, 236), color="#0B0E12FF", hit=False, children=[
                image("Icon", (0, 0), (228, 228), color="#FFFFFFFF", hit=False, id="chosen_icon")]),
            text("Name", "", (0, -80), (460, 40), font=30, id="chosen_name"),
            text("Description", "", (0, -120), (460, 32), font=20, color=TEXT_DIM, id="chosen_description"),
            button("Create", "Create", [call(CREATOR, "CreateCharacter")], (0, -190), (300, 56), primary=True),
            button("Back", "Back", [call(MENU, "OpenPanelByName", "CreateCharacter")], (0, -250), (200, 44)),
        ]),
    ], extra=[{"type": "GUICharacterPresetView", "GUIImage": {"ref": "chosen_icon"}, "Name": {"ref": "chosen_name"},
               "Description": {"ref": "chosen_description"}}])


def unlock_dialog():
    return obj("Unlock", [stretch(), {"type": "UIImage", "color": "#000000A0"}], [
        window("Box", "Locked survivor", (520, 280), [
            text("Content", "Watch a short video to unlock this survivor.", (0, 10), (460, 80), font=22),
            button("Watch", "Watch", [call(CREATOR, "NewCharacter")], (-110, -90), (180, 50), primary=True),
            button("Close", "Close", [call(CREATOR, "CloseUI")], (110, -90), (180, 50)),
        ])], id="unlock_dialog")


def pages():
    return [create_character(), new_character()]


def home_children():
    """What "Home" gets from this module: the badge panel, the Play button and the refresher."""
    return [home_badges(),
            button("Play", "Play", [call(MENU, "OpenPanelByName", "EnterWorld")], (-80, 36), (280, 60),
                   anchor=(0.5, 0), pivot=(0.5, 0), primary=True, font=26)]


HOME_COMPONENTS = [{"type": "CharactersBadgesRefresher"}]


def creator_object():
    """The creator: always active (its list is read while pages come and go), with the templates."""
    return obj("CharacterCreator", [
        {"type": "CharacterCreatorCanvas", "CharacterBadgePrefab": {"ref": "badge"}, "Canvas": {"ref": "badges"},
         "previewSpot": {"ref": "preview_spot"}, "BackWithCharacters": {"ref": "create_back"}},
        {"type": "PopupUI", "PopupUIgo": {"ref": "unlock_dialog"}}], id=CREATOR)


def overlays():
    """On the canvas above the pages: the unlock dialog, and the entries the lists copy (inactive)."""
    return [unlock_dialog(), badge_template(), preset_template()]


def menu_fields():
    return {"characterCreator": {"ref": CREATOR}}


def scene_objects():
    """The creator, and the preview stage: a plinth on a dark floor before a back wall, lit from the front left."""
    def mesh(name, mesh_kind, position, scale, color, rotation=None):
        o = {"name": name, "position": position, "scale": scale,
             "components": [{"type": "MeshRenderer", "mesh": mesh_kind, "material": {"color": color}}]}
        if rotation:
            o["rotation"] = rotation
        return o
    return [
        creator_object(),
        {"name": "PreviewCamera", "tag": "MainCamera", "position": [-0.4, 1.2, 5.2], "rotation": [5, 180, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor",
                         "backgroundColor": BACKDROP}]},
        {"name": "Sun", "rotation": [35, 150, 0], "components": [{"type": "Light", "color": "#FFE8CCFF",
                                                                   "intensity": 1.1}]},
        mesh("Floor", "Plane", [0, 0, 0], [4, 1, 4], "#1A1F26FF"),
        mesh("BackWall", "Box", [0, 4, -6], [30, 8, 0.4], "#141920FF"),
        mesh("Plinth", "Cylinder", [0, 0.1, 0], [1.5, 0.1, 1.5], "#2A313CFF"),
        mesh("PlinthRim", "Cylinder", [0, 0.02, 0], [1.7, 0.02, 1.7], "#E0892BFF"),
        {"id": "preview_spot", "name": "PreviewSpot", "position": [0, 0.2, 0]},
    ]

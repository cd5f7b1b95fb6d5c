"""The advertising facade, kept for the whole run: its canvas with the reward dialog (whose Yes and
No buttons the facade wires itself) and the loading panel shown around an advertisement; and the
privacy button on the title page."""
from menu.widgets import TEXT_DIM, button, call, obj, stretch, text, window

MENU = "menu"


def reward_dialog():
    dialog = window("RewardDialog", "Free reward", (520, 280), [
        text("Content", "Watch a short video for a reward?", (0, 10), (460, 80), font=22),
        button("Button_Yes", "Watch", [], (-110, -90), (180, 50), primary=True),
        button("Button_No", "No thanks", [], (110, -90), (180, 50)),
    ])
    dialog["active"] = False
    return obj("Panel", [stretch()], [dialog])


def loading_panel():
    return obj("Panel_Loading", [stretch(), {"type": "UIImage", "color": "#000000D0"}], [
        text("Loading", "Loading...", (0, 0), (400, 60), font=32, color=TEXT_DIM)], active=False)


def scene_objects():
    canvas = obj("CustomCanvas", [{"type": "UICanvas", "sortOrder": 20, "referenceResolution": [1280, 720],
                                   "matchWidthOrHeight": 0.5}, stretch()], [reward_dialog(), loading_panel()])
    return [obj("AdEmpty", [{"type": "AdEmpty"}], [canvas])]


def home_children():
    return [button("Privacy", "Privacy", [call(MENU, "YinSiZhengCe")], (-240, 40), (180, 52), anchor=(1, 0),
                   pivot=(1, 0))]


def pages():
    return []

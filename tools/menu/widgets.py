"""The widgets every screen is built from, in one skin: dark translucent panels, a warm accent,
light text. A screen module builds its pages from these so that every screen reads as one game."""

# The skin.
BACKDROP = "#0E1116FF"
PANEL = "#161B22E6"
WINDOW = "#161B22FF"  # a window over the stage is opaque: the preview figure must not show through
PANEL_EDGE = "#2A313CFF"
CARD = "#1F2630FF"
ACCENT = "#E0892BFF"
ACCENT_HOVER = "#F2A24AFF"
ACCENT_PRESSED = "#B86A1AFF"
BUTTON = "#2A3340FF"
BUTTON_HOVER = "#3A4656FF"
BUTTON_PRESSED = "#1C232DFF"
DISABLED = "#20252CFF"
TEXT = "#E8EAEDFF"
TEXT_DIM = "#9AA3AEFF"
TEXT_DARK = "#14171CFF"
DANGER = "#B8433AFF"
FIELD = "#0B0E12FF"
DIM = "#000000A0"


def rect(position=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, anchor_max=None):
    """A rectangle placed at `position` from its anchor, in canvas units with y up."""
    r = {"type": "UIRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "pivot": list(pivot or anchor), "anchoredPosition": list(position), "sizeDelta": list(size)}
    return r


def stretch(margin=0):
    """A rectangle that fills its parent, less `margin` on every side."""
    return {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [-2 * margin, -2 * margin]}


def obj(name, components, children=None, id=None, active=True):
    o = {"name": name, "components": components}
    if id:
        o["id"] = id
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def call(target, method, *args):
    c = {"target": {"ref": target}, "method": method}
    if args:
        c["args"] = list(args)
    return c


def text(name, value, position=(0, 0), size=(300, 40), anchor=(0.5, 0.5), pivot=None, font=22, color=TEXT,
         align="MiddleCenter", id=None, hit=False):
    return obj(name, [rect(position, size, anchor, pivot),
                      {"type": "UIText", "text": value, "fontSize": font, "alignment": align, "color": color,
                       "raycastTarget": hit}], id=id)


def image(name, position=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, color=PANEL, sprite=None,
          children=None, id=None, hit=True, active=True, extra=None):
    img = {"type": "UIImage", "color": color, "raycastTarget": hit}
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rect(position, size, anchor, pivot), img] + (extra or []), children, id=id, active=active)


def button(name, label, calls, position=(0, 0), size=(260, 52), anchor=(0.5, 0.5), pivot=None, primary=False,
           font=22, id=None, label_id=None, active=True, extra=None):
    """A button with its label; `primary` gives the accent colour of the screen's main action."""
    normal, hover, pressed = (ACCENT, ACCENT_HOVER, ACCENT_PRESSED) if primary else (BUTTON, BUTTON_HOVER,
                                                                                   BUTTON_PRESSED)
    label_obj = obj("Label", [stretch(6), {"type": "UIText", "text": label, "fontSize": font,
                                           "alignment": "MiddleCenter", "color": TEXT_DARK if primary else TEXT,
                                           "raycastTarget": False}], id=label_id)
    return obj(name, [rect(position, size, anchor, pivot),
                      {"type": "UIImage", "color": "#FFFFFFFF"},
                      {"type": "UIButton", "normalColor": normal, "highlightedColor": hover, "pressedColor": pressed,
                       "disabledColor": DISABLED, "onClick": calls}] + (extra or []),
               [label_obj], id=id, active=active)


def field(name, value, on_end_edit, position=(0, 0), size=(320, 44), anchor=(0.5, 0.5), pivot=None, id=None,
          placeholder="", content="Standard", limit=0):
    """A text input: its typed text goes to `on_end_edit` calls, each given the text. The text keeps to
    one line and is cut at the box's edges, however long it grows."""
    fid = id or name
    return obj(name, [rect(position, size, anchor, pivot), {"type": "UIImage", "color": FIELD}, {"type": "UIMask"},
                      {"type": "UIInputField", "text": value, "textComponent": {"ref": fid + "_text"},
                       "placeholder": {"ref": fid + "_hint"}, "contentType": content, "characterLimit": limit,
                       "onEndEdit": on_end_edit}],
               [obj("Placeholder", [stretch(10), {"type": "UIText", "text": placeholder, "fontSize": 20,
                                                  "alignment": "MiddleLeft", "color": TEXT_DIM,
                                                  "raycastTarget": False}], id=fid + "_hint"),
                obj("Text", [stretch(10), {"type": "UIText", "text": value, "fontSize": 20, "alignment": "MiddleLeft",
                                           "color": TEXT, "raycastTarget": False, "wordWrap": False}],
                    id=fid + "_text")], id=fid)


def labelled_field(name, label, value, on_end_edit, position, **kw):
    """A caption above a text input."""
    x, y = position
    return [text(name + "Label", label, (x, y + 34), (320, 28), font=18, color=TEXT_DIM, align="MiddleLeft"),
            field(name, value, on_end_edit, (x, y), **kw)]


def page(name, children, id=None, backdrop=True, active=False, dim=False, extra=None):
    """A page of a panel switcher: it fills the screen; with `backdrop` a layer first, which `dim`
    darkens over what lies behind (a game under its pause menu) and which then takes the clicks;
    `extra` components after those."""
    comps = [stretch()]
    if backdrop:
        comps.append({"type": "UIImage", "color": DIM if dim else "#00000000", "raycastTarget": dim})
    return obj(name, comps + (extra or []), children, id=id or name, active=active)


def window(name, title, size, children, position=(0, 0), id=None):
    """A framed panel with its title along the top."""
    w, h = size
    return image(name, position, size, color=WINDOW, id=id, children=[
        image("Edge", (0, h / 2 - 2), (w, 4), color=ACCENT, hit=False),
        text("Title", title, (0, h / 2 - 40), (w - 40, 48), font=30, color=TEXT),
    ] + children)

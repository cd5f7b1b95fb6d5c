"""The inventory screens of the heads-up display: the inventory page (what lies near, the player's
list, the worn slots, the quick slots), the crafting page, the trade and stock pages (the player's
list beside an open box's or trader's), the quick-slot bar of the display that the number keys
use, and the tooltips, the trade dialog and the drag icon over every page."""
from menu.widgets import (ACCENT, PANEL, TEXT, TEXT_DIM, button, call, field, image, obj, page, rect, text,
                          window)

HUD = "hud_root"
CELL = 60
SPACING = 3
PER_ROW = 5
LIST_W = SPACING + (CELL + SPACING) * PER_ROW
LIST_H = 400
CELL_COLOUR = "#2A3340FF"
LIST_COLOUR = "#0E1116FF"
TOP = 200  # the lists' top edge in the window

# The worn slots: (caption, sticker kind, sticker tag); the first column the body, the second the arms.
BODY_SLOTS = [("Head", "Head", ""), ("Armour", "Armor", ""), ("Backpack", "BackPack", ""), ("Pouch", "Use", "")]
ARMS_SLOTS = [("Rifle", "PrimaryGun", "back"), ("Pistol", "SecondaryGun", ""), ("Melee", "MeleeWeapon", ""),
              ("Grenade", "Grenade", "")]
QUICK_SLOTS = 5


def cell_widgets(p, size=CELL, name_font=11):
    """The pictures and texts of a cell: its icon, its item's name and its count."""
    return [
        image("Icon", (0, 0), (size - 8, size - 8), color="#FFFFFF18", hit=False, id=p + "_icon"),
        obj("Name", [rect((0, 6), (size - 4, size - 16)),
                     {"type": "UIText", "text": "", "fontSize": name_font, "alignment": "UpperCenter",
                      "color": TEXT, "raycastTarget": False}], id=p + "_name"),
        obj("Num", [rect((-3, 2), (size - 6, 18), (1, 0), (1, 0)),
                    {"type": "UIText", "text": "", "fontSize": 14, "alignment": "LowerRight", "color": ACCENT,
                     "raycastTarget": False}], id=p + "_num"),
    ]


def collector(p, cell_type=""):
    c = {"type": "GUIItemCollector", "Icon": {"ref": p + "_icon"}, "Num": {"ref": p + "_num"},
         "Name": {"ref": p + "_name"}, "UpdateEnabled": True}
    if cell_type:
        c["Type"] = cell_type
    return c


def cell_template(p, menu):
    """The cell a list copies for each stack: dragged, dropped on, hovered, clicked (the action
    menu's page `menu`; none for an empty one) and right-clicked to use."""
    return obj("CellTemplate", [rect((0, 0), (CELL, CELL), (0, 1), (0, 1)),
                                {"type": "UIImage", "color": CELL_COLOUR},
                                collector(p), {"type": "DragItem"}, {"type": "DropSwapItem"},
                                {"type": "TooltipTrigger", "Type": menu},
                                {"type": "GUIItemUse", "guiitem": {"ref": p}}],
               cell_widgets(p), id=p, active=False)


def item_list(p, caption, x, loader, drops, menu="inventory", height=LIST_H):
    """A list of cells under its caption, its top-left corner at (x, TOP) of the window."""
    cells = p + "_cells"
    loader = dict(loader, Canvas={"ref": cells}, Item={"ref": p + "_cell"}, Size=PER_ROW, Spacing=SPACING)
    if loader["type"] != "GUIItemGroundLoader":  # the drop areas know the lists of an inventory only
        drops = [dict(d, loader={"ref": p}) for d in drops]
    return [
        text(p + "Caption", caption, (x, TOP + 8), (LIST_W, 26), (0.5, 0.5), (0, 0), font=18, color=TEXT_DIM,
             align="MiddleLeft"),
        obj(caption, [rect((x, TOP), (LIST_W, height), (0.5, 0.5), (0, 1)), {"type": "UIImage", "color": LIST_COLOUR},
                      loader] + drops, [
            obj("Cells", [rect((0, 0), (LIST_W, 0), (0, 1), (0, 1))], id=cells)], id=p),
        cell_template(p + "_cell", menu),
    ]


def player_list(p, x):
    return item_list(p, "Backpack", x, {"type": "GUIPlayerItemLoader", "Type": "Inventory"},
                     [{"type": "DropStockArea", "Type": "Inventory"}, {"type": "DropItemArea", "Type": "Inventory"}])


def ground_list(p, x):
    return item_list(p, "Nearby", x, {"type": "GUIItemGroundLoader"}, [{"type": "DropItemArea", "Type": "Ground"}],
                     menu="")


def second_list(p, x, caption):
    return item_list(p, caption, x, {"type": "GUIIStockItemLoader", "Type": "Stock"},
                     [{"type": "DropStockArea", "Type": "Stock"}], menu="")


def slot(p, caption, kind, tag, position):
    s = {"type": "GUIItemEquipped", "Type": kind, "guiItem": {"ref": p}}
    if tag:
        s["Tag"] = tag
    return obj(caption, [rect(position, (CELL, CELL), (0, 1), (0, 1)), {"type": "UIImage", "color": CELL_COLOUR},
                         collector(p, "Inventory"), s, {"type": "DragEquipped"}, {"type": "DropSwapItem"},
                         {"type": "TooltipTrigger"}],
               cell_widgets(p) + [text("Caption", caption, (0, -CELL / 2 - 9), (CELL + 30, 18), font=12,
                                       color=TEXT_DIM)], id=p)


def slots(p, x):
    """The worn slots in two columns, each column its own loader."""
    columns = []
    for c, (name, entries) in enumerate((("Body", BODY_SLOTS), ("Arms", ARMS_SLOTS))):
        children = [slot(f"{p}_{name.lower()}{i}", caption, kind, tag, (0, -i * (CELL + 34)))
                    for i, (caption, kind, tag) in enumerate(entries)]
        columns.append(obj(name, [rect((x + c * (CELL + 40), TOP), (CELL, 4 * (CELL + 34)), (0.5, 0.5), (0, 1)),
                                  {"type": "GUIItemEquippedLoader"}], children, id=f"{p}_{name.lower()}"))
    return [text(p + "Caption", "Worn", (x, TOP + 8), (200, 26), (0.5, 0.5), (0, 0), font=18, color=TEXT_DIM,
                 align="MiddleLeft")] + columns


def quick_slot(p, index, size, key=None):
    d = {"type": "DropShortcut", "ShortcutIndex": index, "guiItem": {"ref": p}}
    if key:
        d["Key"] = key
    return [rect((index * (size + 6), 0), (size, size), (0, 0), (0, 0)), {"type": "UIImage", "color": CELL_COLOUR},
            collector(p, "Inventory"), d, {"type": "DragShortcut"}]


def quick_bar(p, position, anchor, size, keys, pivot=None):
    """The quick slots 1 to 5; with `keys`, each slot's number key takes its stack in hand."""
    children = []
    for i in range(QUICK_SLOTS):
        sp = f"{p}{i}"
        children.append(obj(f"Slot{i + 1}", quick_slot(sp, i, size, f"Alpha{i + 1}" if keys else None),
                            cell_widgets(sp, size, 10) + [
                                text("Number", str(i + 1), (4, -2), (16, 16), (0, 1), (0, 1), font=12,
                                     color=TEXT_DIM, align="UpperLeft")], id=sp))
    return obj("QuickSlots", [rect(position, ((size + 6) * QUICK_SLOTS, size), anchor, pivot or anchor)], children,
               id=p)


def inventory_window(title, close, children, size=(1240, 620), close_label="Close"):
    w, h = size
    return window("Window", title, size, children + [
        button("Close", close_label, close, (w / 2 - 120, -h / 2 + 40), (180, 48))])


def inventory_page(close):
    """Tab: what lies near, the player's list, what it wears and its quick slots."""
    p = "inv"
    return page("Inventory", [inventory_window("Inventory", close,
        ground_list(p + "_ground", -600) + player_list(p + "_mine", -270) + slots(p + "_slots", 80) +
        [text("QuickCaption", "Quick slots: drag a stack here, then its number key takes it in hand", (-270, -222),
              (600, 24), (0.5, 0.5), (0, 0.5), font=16, color=TEXT_DIM, align="MiddleLeft"),
         quick_bar(p + "_quick", (-270, -268), (0.5, 0.5), 52, False, (0, 0.5)),
         button("Crafting", "Crafting", [call(HUD, "OpenPanelByName", "Crafting")], (300, -270), (180, 48),
                primary=True)])], id="inventory", dim=True)


def crafting_page():
    """The recipes of the level; the selected one shows what it needs and how far it is."""
    p = "craft"
    row_h, need_h = 44, 30

    def row(rid, selected):
        comps = [rect((5, 0), (520, row_h), (0, 1), (0, 1)), {"type": "UIImage", "color": CELL_COLOUR},
                 {"type": "UIButton", "normalColor": "#FFFFFFFF", "highlightedColor": "#E0E0E0FF",
                  "pressedColor": "#C0C0C0FF", "onClick": [call(rid, "Craft")]}]
        kids = [image("Icon", (24, 0), (34, 34), (0, 0.5), (0.5, 0.5), color="#FFFFFF18", hit=False,
                      id=rid + "_icon"),
                obj("Name", [rect((50, 0), (300, row_h), (0, 0.5), (0, 0.5)),
                             {"type": "UIText", "text": "", "fontSize": 20, "alignment": "MiddleLeft", "color": TEXT,
                              "raycastTarget": False}], id=rid + "_name")]
        c = {"type": "GUICrafting" if selected else "GUICraft", "Name": {"ref": rid + "_name"},
             "Icon": {"ref": rid + "_icon"}}
        if selected:
            bar = rid + "_bar"
            c.update(Process={"ref": bar}, CraftButton={"ref": rid + "_make"})
            kids += [
                obj("Process", [rect((-135, 0), (150, 22), (1, 0.5), (0.5, 0.5)),
                                {"type": "ValueBar", "Bar": {"ref": bar + "_fill"}, "BarBG": {"ref": bar + "_bg"},
                                 "ValueText": {"ref": bar + "_text"}}], [
                    image("Background", (0, 0), (150, 16), color="#000000A0", hit=False, id=bar + "_bg", children=[
                        image("Bar", (0, 0), (150, 16), (0, 0.5), (0, 0.5), color=ACCENT, hit=False,
                              id=bar + "_fill")]),
                    text("Value", "", (0, 0), (150, 22), font=14, id=bar + "_text")], id=bar, active=False),
                button("Make", "Make", [call(rid, "ConfirmCraft")], (-60, 0), (100, 36), (1, 0.5), (0.5, 0.5),
                       primary=True, font=18, id=rid + "_make", active=False),
                button("Stop", "Stop", [call(rid, "CancelCraft")], (-265, 0), (70, 36), (1, 0.5), (0.5, 0.5),
                       font=16)]
        comps.append(c)
        return obj("Recipe" if not selected else "SelectedRecipe", comps, kids, id=rid, active=False)

    need = obj("Need", [rect((5, 0), (520, need_h), (0, 1), (0, 1)),
                        {"type": "GUIItemDataNeed", "Name": {"ref": p + "_need_name"}, "Num": {"ref": p + "_need_num"},
                         "Icon": {"ref": p + "_need_icon"}}], [
        image("Icon", (60, 0), (20, 20), (0, 0.5), (0.5, 0.5), color="#FFFFFF18", hit=False, id=p + "_need_icon"),
        obj("Name", [rect((80, 0), (240, need_h), (0, 0.5), (0, 0.5)),
                     {"type": "UIText", "text": "", "fontSize": 16, "alignment": "MiddleLeft", "color": TEXT_DIM,
                      "raycastTarget": False}], id=p + "_need_name"),
        obj("Num", [rect((330, 0), (160, need_h), (0, 0.5), (0, 0.5)),
                    {"type": "UIText", "text": "", "fontSize": 16, "alignment": "MiddleLeft", "color": TEXT,
                     "raycastTarget": False}], id=p + "_need_num")], id=p + "_need", active=False)
    recipes = [
        text("RecipesCaption", "Recipes", (-600, TOP + 8), (530, 26), (0.5, 0.5), (0, 0), font=18, color=TEXT_DIM,
             align="MiddleLeft"),
        obj("Recipes", [rect((-600, TOP), (530, LIST_H), (0.5, 0.5), (0, 1)), {"type": "UIImage", "color": LIST_COLOUR},
                        {"type": "GUICraftListLoader", "Canvas": {"ref": p + "_rows"},
                         "GUICraftPrefab": {"ref": p + "_row"}, "GUICraftingPrefab": {"ref": p + "_selected"},
                         "GUICraftNeed": {"ref": p + "_need"}}], [
            obj("Rows", [rect((0, 0), (530, 0), (0, 1), (0, 1))], id=p + "_rows")], id=p + "_list"),
        row(p + "_row", False), row(p + "_selected", True), need]
    return page("Crafting", [inventory_window("Crafting", [call(HUD, "OpenPanelByName", "Inventory")],
        recipes + player_list(p + "_mine", -40) +
        [text("Hint", "Choose a recipe: what it needs shows under it, and Make when you have it all", (-600, -230),
              (900, 24), (0.5, 0.5), (0, 0.5), font=16, color=TEXT_DIM, align="MiddleLeft")], close_label="Back")],
        id="crafting", dim=True)


def trade_page(name, title, caption, close):
    """The player's list beside an open box's or trader's; a stack dropped on the other list asks how many."""
    p = name.lower()
    return page(name, [inventory_window(title, close,
        player_list(p + "_mine", -500) + second_list(p + "_other", 100, caption) +
        [text("Hint", "Drag a stack onto the other list: you are asked how many", (-500, -230), (900, 24),
              (0.5, 0.5), (0, 0.5), font=16, color=TEXT_DIM, align="MiddleLeft")])], id=p, dim=True)


def pages(close_inventory, close_trade, close_stock):
    return [inventory_page(close_inventory), crafting_page(),
            trade_page("InventoryTrade", "Trade", "Their stock", close_trade),
            trade_page("InventoryStock", "Trader", "Goods", close_stock)]


def display_quick_bar():
    """Above the held item's information: the number keys 1 to 5 take these in hand."""
    return quick_bar("hud_quick", (-24, 70), (1, 0), 48, True)


def overlays():
    """Over every page: the details tooltip, the action menu, the quantity dialog and the drag icon."""
    details = obj("TooltipDetails", [rect((0, 0), (280, 110), (0.5, 0.5), (0, 1)),
                                     {"type": "UIImage", "color": PANEL, "raycastTarget": False},
                                     {"type": "TooltipDetails", "Header": {"ref": "tip_header"},
                                      "Content": {"ref": "tip_content"}}], [
        obj("Header", [rect((10, -8), (260, 28), (0, 1), (0, 1)),
                       {"type": "UIText", "text": "", "fontSize": 20, "alignment": "MiddleLeft", "color": ACCENT,
                        "raycastTarget": False}], id="tip_header"),
        obj("Content", [rect((10, -38), (260, 64), (0, 1), (0, 1)),
                        {"type": "UIText", "text": "", "fontSize": 15, "alignment": "UpperLeft", "color": TEXT,
                         "raycastTarget": False}], id="tip_content")], id="tip_details", active=False)
    menu_page = obj("inventory", [rect((0, 0), (150, 140), (0, 1), (0, 1))], [
        button("Use", "Use", [call("tip_menu", "Use")], (75, -24), (140, 40), font=18),
        button("Unequip", "Take off", [call("tip_menu", "Unequip")], (75, -68), (140, 40), font=18),
        button("Delete", "Drop", [call("tip_menu", "Delete")], (75, -112), (140, 40), font=18)], id="tip_menu_inv")
    menu = obj("TooltipUsing", [rect((0, 0), (150, 140), (0.5, 0.5), (0, 1)), {"type": "UIImage", "color": PANEL},
                                {"type": "PanelsManager", "Pages": [{"ref": "tip_menu_inv"}]},
                                {"type": "TooltipUsing"}], [menu_page], id="tip_menu", active=False)
    number = field("Number", "1", [], (0, 0), (200, 44), id="trade_number", content="IntegerNumber", limit=6)
    number["components"][3]["onValueChanged"] = [call("trade_dialog", "UpdateNumber")]
    # The dialog's window can be dragged aside to see the lists behind it.
    dialog = window("Window", "How many?", (360, 200), [
        number,
        button("Ok", "OK", [call("trade_dialog", "Ok")], (-80, -66), (140, 44), primary=True),
        button("Cancel", "Cancel", [call("trade_dialog", "Cancel")], (80, -66), (140, 44))])
    dialog["components"].append({"type": "DragRect"})
    trade = obj("TooltipTrade", [rect((0, 0), (360, 200)), {"type": "UIImage", "color": "#000000A0"},
                                 {"type": "TooltipTrade", "Number": {"ref": "trade_number"}}], [dialog],
                id="trade_dialog", active=False)
    icon = obj("ImageDrag", [rect((0, 0), (CELL, CELL)), {"type": "UIImage", "color": "#FFFFFFFF",
                                                           "raycastTarget": False},
                             {"type": "DragIconHanddle"}], id="image_drag", active=False)
    manager = obj("Tooltips", [rect((0, 0), (0, 0)),
                               {"type": "TooltipsManager", "AllToolTips": [{"ref": "tip_details"}, {"ref": "tip_menu"},
                                                                           {"ref": "trade_dialog"}]}])
    return [details, menu, trade, manager], icon

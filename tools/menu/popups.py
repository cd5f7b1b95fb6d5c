"""The message pop-up and the password question, above every page."""
from menu.widgets import (TEXT, button, call, field, image, obj, stretch, text, window)


def popups():
    info = obj("PopupInfo", [stretch(), {"type": "UIImage", "color": "#000000A0"},
                             {"type": "PopUpInfo", "ContentText": {"ref": "popup_text"}, "popup": {"ref": "popup"},
                              "OkButton": {"ref": "popup_ok"}, "CloseButton": {"ref": "popup_close"}}], [
        window("Box", "Notice", (520, 280), [
            text("Content", "", (0, 10), (460, 100), font=22, color=TEXT, id="popup_text"),
            button("Ok", "OK", [call("popup_info", "Ok")], (-120, -90), (200, 50), primary=True, id="popup_ok"),
            button("Close", "Close", [call("popup_info", "Close")], (120, -90), (200, 50), id="popup_close"),
        ])], id="popup_info")
    password = obj("PopupPassword", [stretch(), {"type": "UIImage", "color": "#000000A0"},
                                     {"type": "PopUpPassword", "ServerNameText": {"ref": "password_field"},
                                      "HeaderText": {"ref": "password_header"}}], [
        window("Box", "Private room", (520, 300), [
            text("Header", "", (0, 50), (460, 40), font=22, color=TEXT, id="password_header"),
            field("PasswordField", "", [call("popup_password", "SetPassword")], (0, -10), (400, 48),
                  id="password_field", placeholder="Password", content="Password", limit=64),
            button("Ok", "Join", [call("popup_password", "Ok")], (-110, -100), (180, 50), primary=True),
            button("Close", "Cancel", [call("popup_password", "Close")], (110, -100), (180, 50)),
        ])], id="popup_password")
    return obj("Popup", [stretch(), {"type": "Popup", "PopupObject": {"ref": "popup_info"},
                                      "PopupPasswordObject": {"ref": "popup_password"}}],
               [info, password], id="popup")

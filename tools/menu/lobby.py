"""The ways into a network game: the host and join forms, the room list of the match-making
service, the lobby where players wait for the start, and the connecting indicator."""
from menu.widgets import (ACCENT, CARD, FIELD, TEXT, TEXT_DIM, button, call, field, image, labelled_field, obj,
                          page, rect, stretch, text, window)

MENU = "menu"  # the id of the main menu's object


def with_components(o, *components):
    o["components"].extend(components)
    return o


def host():
    info = "Host"
    return with_components(page("Host", [
        window("HostWindow", "Host a game", (560, 660), [
            *labelled_field("RoomName", "Room name", "", [call(info, "SetServerName")], (0, 190), id="host_room",
                            placeholder="default",
                            limit=64),
            *labelled_field("Port", "Port", "", [call(info, "SetPort")], (0, 110), id="host_port",
                            content="IntegerNumber", limit=5),
            *labelled_field("Password", "Password (online rooms only)", "", [call(info, "SetPassword")], (0, 30),
                            id="host_password", content="Password", limit=64),
            text("LevelLabel", "Level", (-80, -35), (160, 32), font=18, color=TEXT_DIM, align="MiddleLeft"),
            text("Level", "", (80, -35), (160, 32), font=22, color=ACCENT, align="MiddleRight", id="host_level"),
            button("HostLan", "Host on this network", [call(MENU, "HostGame")], (0, -110), (360, 56), primary=True),
            button("HostOnline", "Host online", [call(MENU, "HostGameOnline")], (0, -180), (360, 56)),
            button("Back", "Back", [call(MENU, "OpenPreviousPanel")], (0, -265), (200, 48)),
        ]),
    ]), {"type": "ConnectionInfo", "ServerNameText": {"ref": "host_room"}, "PortText": {"ref": "host_port"},
         "PaasswordText": {"ref": "host_password"}, "MapSelect": {"ref": "host_level"}})


def join():
    info = "Join"
    return with_components(page("Join", [
        window("JoinWindow", "Join by address", (520, 460), [
            *labelled_field("Address", "Address", "", [call(info, "SetServerIP")], (0, 100), id="join_address",
                            limit=253),
            *labelled_field("Port", "Port", "", [call(info, "SetPort")], (0, 20), id="join_port",
                            content="IntegerNumber", limit=5),
            button("Join", "Join", [call(MENU, "ConnectIP")], (0, -85), (300, 56), primary=True),
            button("Back", "Back", [call(MENU, "OpenPreviousPanel")], (0, -165), (200, 48)),
        ]),
    ]), {"type": "ConnectionInfo", "ServerIPText": {"ref": "join_address"}, "PortText": {"ref": "join_port"}})


def room_entry():
    """One room of the list, copied for each room; the copy's button joins its own room."""
    return image("RoomEntry", (5, 0), (690, 56), anchor=(0, 1), pivot=(0, 1), color=CARD, id="room_entry",
                 active=False, hit=False, extra=[{"type": "GUIGameRoom", "RoomName": {"ref": "room_entry_name"}}],
                 children=[
                     text("Name", "", (20, 0), (520, 56), anchor=(0, 0.5), pivot=(0, 0.5), font=22,
                          align="MiddleLeft", id="room_entry_name"),
                     button("JoinRoom", "Join", [call("room_entry", "JoinRoom")], (-10, 0), (120, 40),
                            anchor=(1, 0.5), pivot=(1, 0.5), primary=True, font=20),
                 ])


def find_game():
    info = "FindGame"
    rooms = obj("Rooms", [rect((0, 0), (0, 0), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1))], id="room_list")
    return with_components(page("FindGame", [
        window("FindWindow", "Find a game online", (780, 620), [
            field("Filter", "", [call(info, "SetServerNameFillter")], (-130, 200), (460, 48), id="room_filter",
                  placeholder="Filter by room name", limit=64),
            button("Refresh", "Refresh", [call(info, "Refresh")], (240, 200), (200, 48), primary=True),
            image("List", (0, -30), (720, 380), color=FIELD, hit=False, extra=[{"type": "UIMask"}],
                  children=[rooms]),
            button("Back", "Back", [call(MENU, "StopFindGame"), call(MENU, "OpenPreviousPanel")], (0, -265),
                   (200, 48)),
        ]),
        room_entry(),
    ]), {"type": "ConnectionInfo", "ServerNameFillterText": {"ref": "room_filter"}},
        {"type": "GUIGameRoomLoader", "RoomTemplate": {"ref": "room_entry"}, "Canvas": {"ref": "room_list"}})


def lobby():
    me = "Lobby"
    waiting = text("More", "Waiting for more players...", (0, -8), (0, 40), anchor=(0, 0), pivot=(0.5, 1), font=18,
                   color=TEXT_DIM, id="lobby_more")
    waiting["components"][0]["anchorMax"] = [1, 0]
    players = obj("Players", [rect((0, 0), (0, 0), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1))], [waiting],
                  id="lobby_players")
    bots = field("Bots", "1", [], (-250, -190), (160, 48), id="lobby_bots", content="IntegerNumber", limit=4)
    bots["children"].append(text("Caption", "Computer players", (0, 40), (160, 28), font=18, color=TEXT_DIM,
                                 align="MiddleLeft"))
    return with_components(page("Lobby", [
        window("LobbyWindow", "Lobby", (840, 660), [
            image("List", (0, 60), (780, 380), color=FIELD, hit=False, extra=[{"type": "UIMask"}],
                  children=[players]),
            bots,
            text("ReadyIcon", "You are ready", (20, -190), (200, 40), font=20, color=ACCENT, id="lobby_ready_icon"),
            button("Start", "Start", [call(me, "StartMatch")], (260, -190), (240, 56), primary=True,
                   id="lobby_start"),
            button("Ready", "Ready", [call(me, "GetReady")], (260, -190), (240, 56), primary=True,
                   id="lobby_ready"),
            button("Leave", "Leave", [call(me, "DisconnectMatch")], (260, -265), (240, 48)),
            obj("DirectWarning", [rect((-140, -265), (500, 48)),
                                  {"type": "UIText", "text": "Hosted directly: players join by your address; the "
                                                             "room is not listed online.",
                                   "fontSize": 16, "alignment": "MiddleLeft", "color": TEXT_DIM,
                                   "raycastTarget": False}], id="lobby_warning", active=False),
        ]),
    ]), {"type": "GameLobby", "playerListContentTransform": {"ref": "lobby_players"},
         "warningDirectPlayServer": {"ref": "lobby_warning"}, "addButtonRow": {"ref": "lobby_more"},
         "BotNumber": {"ref": "lobby_bots"}, "StartButton": {"ref": "lobby_start"},
         "ReadyButton": {"ref": "lobby_ready"}, "ReadyIcon": {"ref": "lobby_ready_icon"}})


def connecting():
    return with_components(page("Connecting", [
        window("ConnectingWindow", "Joining", (480, 300), [
            image("Spinner", (0, 30), (48, 8), color=ACCENT, hit=False, id="connecting_spinner"),
            text("Info", "Connecting to server", (0, -15), (420, 40), font=24, color=TEXT, id="connecting_text"),
            button("Cancel", "Cancel", [call(MENU, "ConnectingDeny"), call(MENU, "OpenPreviousPanel")], (0, -95),
                   (200, 48)),
        ]),
    ]), {"type": "ConnectingEvent", "TextInfo": {"ref": "connecting_text"},
         "Preloading": {"ref": "connecting_spinner"}})


def pages():
    return [host(), join(), find_game(), lobby(), connecting()]

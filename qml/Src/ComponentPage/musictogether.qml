// The listen-together page: the room while the room client is connected, the join page otherwise.
import QtQuick
import KorvelMusic

Loader {
    id: musictogether

    objectName: "musictogether"
    anchors.fill: parent

    readonly property WebSocketClient roomClient: Player.websocket
    readonly property bool inRoom: roomClient !== null && roomClient.connected

    source: inRoom ? "qrc:/Src/ComponentPage/Togethermusicmain.qml" : "qrc:/Src/ComponentPage/Add_room_window.qml"
}

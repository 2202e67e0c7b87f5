// A round picture of a member; the default picture when the member has none.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "RoomLogic.js" as RoomLogic

Rectangle {
    property string url: ""

    radius: width / 2
    color: AppTheme.bgInput

    RoundCover {
        anchors.fill: parent
        source: RoomLogic.avatarOrDefault(parent.url)
        sourceSize: Qt.size(parent.width * 2, parent.height * 2)
    }
}

// Grips along the edges and corners of the frameless main window that hand a resize to the window system, as a
// window frame would. None while the window is maximised.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window

Item {
    id: grips

    required property var targetWindow
    readonly property int thickness: 5
    readonly property int corner: 12

    anchors.fill: parent
    visible: targetWindow.visibility === Window.Windowed

    Repeater {
        model: [
            { name: "left", edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor },
            { name: "right", edges: Qt.RightEdge, cursor: Qt.SizeHorCursor },
            { name: "top", edges: Qt.TopEdge, cursor: Qt.SizeVerCursor },
            { name: "bottom", edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor },
            { name: "topLeft", edges: Qt.TopEdge | Qt.LeftEdge, cursor: Qt.SizeFDiagCursor },
            { name: "bottomRight", edges: Qt.BottomEdge | Qt.RightEdge, cursor: Qt.SizeFDiagCursor },
            { name: "topRight", edges: Qt.TopEdge | Qt.RightEdge, cursor: Qt.SizeBDiagCursor },
            { name: "bottomLeft", edges: Qt.BottomEdge | Qt.LeftEdge, cursor: Qt.SizeBDiagCursor }
        ]

        delegate: MouseArea {
            required property var modelData
            readonly property bool atLeft: modelData.edges & Qt.LeftEdge
            readonly property bool atRight: modelData.edges & Qt.RightEdge
            readonly property bool atTop: modelData.edges & Qt.TopEdge
            readonly property bool atBottom: modelData.edges & Qt.BottomEdge
            readonly property bool isCorner: (atLeft || atRight) && (atTop || atBottom)

            objectName: "resizeGrip_" + modelData.name
            x: atRight ? grips.width - width : (atLeft ? 0 : grips.corner)
            y: atBottom ? grips.height - height : (atTop ? 0 : grips.corner)
            width: isCorner ? grips.corner : (atLeft || atRight ? grips.thickness : grips.width - 2 * grips.corner)
            height: isCorner ? grips.corner : (atTop || atBottom ? grips.thickness : grips.height - 2 * grips.corner)
            cursorShape: modelData.cursor
            acceptedButtons: Qt.LeftButton
            onPressed: grips.targetWindow.startSystemResize(modelData.edges)
        }
    }
}

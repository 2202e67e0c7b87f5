import QtQuick
import QtQuick.Window
import "../BasicConfig"

Text {
    font.family: "黑体"
    font.bold: true
    style: Text.Outline
}

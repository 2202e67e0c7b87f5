// The user menu's shadow: the card's outline, a quarter black at most, soft over 12 px and 4 px lower (as a drop
// shadow of radius 12 draws it). The picture holds it around a card with corners of 12 px, 14 px out on each side
// and 18 px below; its middle rows and columns stretch to the card's size.
import QtQuick

BorderImage {
    anchors.fill: parent
    anchors.leftMargin: -14
    anchors.rightMargin: -14
    anchors.topMargin: -14
    anchors.bottomMargin: -18
    border { left: 26; top: 26; right: 26; bottom: 30 }
    source: "qrc:/image/menushadow.png"
}

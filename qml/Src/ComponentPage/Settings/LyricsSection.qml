// The desktop lyric's look: colours of the sung and the unsung text, font, size and outline, with a preview.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

SettingsSection {
    id: section

    required property var lyrics
    readonly property var palette: ["#FFFFFF", "#FFE066", "#FF6B6B", "#FF8A80", "#4FC3F7", "#69F0AE", "#B388FF",
                                    "#1A1A2E"]
    readonly property alias fontBox: fontBox
    readonly property alias sizeSlider: sizeSlider

    title: qsTr("桌面歌词")

    function save() {
        if (lyrics)
            lyrics.saveConfig()
    }

    Rectangle {
        objectName: "lyricPreview"
        width: parent.width
        height: 72
        color: "transparent"

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: AppTheme.spacingSmall
            anchors.bottomMargin: AppTheme.spacingSmall
            radius: AppTheme.radiusSmall
            color: "#FF262630"

            Item {
                anchors.centerIn: parent
                width: unsung.width
                height: unsung.height

                Text {
                    id: unsung
                    text: qsTr("Korvel音乐 · 桌面歌词")
                    font.family: section.lyrics ? section.lyrics.fontFamily : "黑体"
                    font.pixelSize: Math.min(section.lyrics ? section.lyrics.fontSize : 22, 40)
                    font.bold: true
                    style: section.lyrics && section.lyrics.outline ? Text.Outline : Text.Normal
                    styleColor: "#A0000000"
                    color: section.lyrics ? section.lyrics.unsungColor : "#FFFFFF"
                }

                Item {
                    width: unsung.width * 0.45
                    height: unsung.height
                    clip: true

                    Text {
                        objectName: "previewSung"
                        text: unsung.text
                        font: unsung.font
                        style: unsung.style
                        color: section.lyrics && section.lyrics.sungColor !== "" ? section.lyrics.sungColor
                                                                                   : AppTheme.accent
                        styleColor: Qt.rgba(color.r, color.g, color.b, 0.25)
                    }
                }
            }
        }
    }

    SettingRow {
        label: qsTr("已唱颜色")

        ColourChoice {
            objectName: "sungColours"
            colours: ["", ...section.palette]
            current: section.lyrics ? section.lyrics.sungColor : ""
            onChosen: colour => { section.lyrics.sungColor = colour; section.save() }
        }
    }

    SettingRow {
        label: qsTr("未唱颜色")

        ColourChoice {
            objectName: "unsungColours"
            colours: section.palette
            current: section.lyrics ? section.lyrics.unsungColor : ""
            onChosen: colour => { section.lyrics.unsungColor = colour; section.save() }
        }
    }

    SettingRow {
        label: qsTr("字体")

        ComboBox {
            id: fontBox
            objectName: "fontBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 220
            height: 34
            model: Qt.fontFamilies()
            currentIndex: section.lyrics ? Math.max(0, model.indexOf(section.lyrics.fontFamily)) : 0
            displayText: section.lyrics ? section.lyrics.fontFamily : currentText
            font.family: "黑体"
            font.pixelSize: 13
            onActivated: index => { section.lyrics.fontFamily = textAt(index); section.save() }
            background: Rectangle {
                radius: AppTheme.radiusSmall
                color: AppTheme.bgInput
                border.width: 1
                border.color: fontBox.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
            }
            contentItem: Text {
                leftPadding: 12
                rightPadding: fontBox.indicator.width + 8
                text: fontBox.displayText
                font: fontBox.font
                color: AppTheme.textPrimary
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    SettingRow {
        label: qsTr("字号")

        SettingsSlider {
            id: sizeSlider
            objectName: "fontSizeSlider"
            from: 12
            to: 64
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: section.lyrics ? section.lyrics.fontSize : 22
            onMoved: section.lyrics.fontSize = Math.round(value)
            onPressedChanged: if (!pressed) section.save()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            text: (section.lyrics ? section.lyrics.fontSize : 22) + " px"
            font.family: "黑体"
            font.pixelSize: 13
            color: AppTheme.textSecondary
        }
    }

    SettingRow {
        label: qsTr("描边")
        note: qsTr("深色描边让歌词在浅色背景上也看得清")
        divided: false

        SettingsSwitch {
            objectName: "outlineSwitch"
            checked: section.lyrics ? section.lyrics.outline : true
            onToggled: { section.lyrics.outline = checked; section.save() }
        }
    }
}

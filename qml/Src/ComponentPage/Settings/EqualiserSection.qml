// The ten-band equaliser: on or off, the presets and the user's own, and a slider per band that is heard as it moves.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

SettingsSection {
    id: section

    required property var sound
    readonly property var presets: sound ? sound.presets : []
    readonly property alias bands: bands

    title: qsTr("均衡器")

    function frequencyText(hertz) {
        return hertz >= 1000 ? (hertz / 1000) + "k" : String(hertz)
    }

    SettingRow {
        label: qsTr("均衡器")
        note: section.sound && section.sound.equaliserOn ? qsTr("拖动即时生效") : qsTr("关闭时声音不经过均衡器")

        SettingsSwitch {
            objectName: "equaliserSwitch"
            Accessible.name: qsTr("均衡器")
            checked: section.sound ? section.sound.equaliserOn : false
            onToggled: section.sound.equaliserOn = checked
        }
    }

    SettingRow {
        label: qsTr("预设")

        ChoiceRow {
            objectName: "presetChoice"
            labels: section.presets.map(preset => preset.name)
            values: section.presets.map(preset => preset.key)
            current: section.sound ? section.sound.preset : ""
            onChosen: value => section.sound.choosePreset(value)
        }
    }

    Item {
        width: parent.width
        height: 220
        opacity: section.sound && section.sound.equaliserOn ? 1 : 0.5

        Row {
            id: bands
            objectName: "equaliserBands"
            anchors.centerIn: parent
            spacing: Math.max(8, (parent.width - 10 * 44) / 10)

            Repeater {
                model: section.sound ? section.sound.bandFrequencies : []

                Column {
                    id: band
                    required property int index
                    required property int modelData
                    readonly property real gain: section.sound ? section.sound.gains[index] : 0
                    objectName: "band" + index
                    spacing: 6

                    InfoText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.verticalCenter: undefined
                        text: (band.gain > 0 ? "+" : "") + band.gain.toFixed(1)
                        font.pixelSize: 11
                    }

                    Slider {
                        id: slider
                        objectName: "bandSlider" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        orientation: Qt.Vertical
                        width: 44
                        height: 160
                        padding: 0
                        from: -12
                        to: 12
                        stepSize: 0.5
                        snapMode: Slider.SnapAlways
                        value: band.gain
                        onMoved: section.sound.setBand(band.index, value)
                        background: Rectangle {
                            x: (slider.width - width) / 2
                            width: 4
                            height: slider.availableHeight
                            radius: 2
                            color: AppTheme.progressTrack

                            Rectangle {
                                // From the 0 dB line to the handle.
                                readonly property real zero: parent.height / 2
                                readonly property real handle: slider.visualPosition * parent.height
                                y: Math.min(zero, handle)
                                width: parent.width
                                height: Math.abs(handle - zero)
                                radius: 2
                                color: AppTheme.progressFill
                            }
                        }
                        handle: Rectangle {
                            x: (slider.width - width) / 2
                            y: slider.visualPosition * (slider.availableHeight - height)
                            width: 16
                            height: 16
                            radius: 8
                            color: AppTheme.progressDot
                            border.width: 2
                            border.color: AppTheme.accent
                        }
                    }

                    InfoText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.verticalCenter: undefined
                        text: section.frequencyText(band.modelData)
                        font.pixelSize: 11
                        color: AppTheme.textMuted
                    }
                }
            }
        }
    }
}

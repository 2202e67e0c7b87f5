// How songs sound out: the output device, gapless changes, loudness levelling and its pre-amp.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

SettingsSection {
    id: section

    required property var sound
    required property var controls
    // qsTr("系统默认") first (it follows the system's choice), then the system's outputs as the player lists them.
    readonly property var outputChoices: [{ name: "", description: qsTr("系统默认") }].concat(
        controls && controls.outputs ? controls.outputs.filter(output => output.name !== "auto"
                                                                        && output.name !== "") : [])
    readonly property string currentOutput: controls && controls.output !== undefined ? controls.output : ""
    readonly property alias outputBox: outputBox
    readonly property alias preampSlider: preampSlider

    title: qsTr("播放")

    function outputIndex() {
        for (let i = 0; i < outputChoices.length; ++i) {
            if (outputChoices[i].name === currentOutput)
                return i
        }
        return 0
    }

    SettingRow {
        label: qsTr("输出设备")
        note: section.outputIndex() === 0 && section.currentOutput !== "" ? qsTr("所选设备不在，正在用系统默认设备") : ""

        ComboBox {
            id: outputBox
            objectName: "outputBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 300
            height: 34
            model: section.outputChoices
            textRole: "description"
            currentIndex: section.outputIndex()
            font.family: "黑体"
            font.pixelSize: 13
            onActivated: index => { section.controls.output = section.outputChoices[index].name }
            background: Rectangle {
                radius: AppTheme.radiusSmall
                color: AppTheme.bgInput
                border.width: 1
                border.color: outputBox.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
            }
            contentItem: Text {
                leftPadding: 12
                rightPadding: outputBox.indicator.width + 8
                text: outputBox.displayText
                font: outputBox.font
                color: AppTheme.textPrimary
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    SettingRow {
        label: qsTr("无缝播放")
        note: qsTr("下一首提前备好，两首歌之间没有空隙")

        SettingsSwitch {
            objectName: "gaplessSwitch"
            Accessible.name: qsTr("无缝播放")
            checked: section.sound ? section.sound.gapless : true
            onToggled: section.sound.gapless = checked
        }
    }

    SettingRow {
        label: qsTr("响度均衡")
        note: qsTr("有 ReplayGain 标签的歌曲按标签，其余按 EBU R128 测量，都调到 −14 LUFS")

        ChoiceRow {
            objectName: "loudnessChoice"
            labels: [qsTr("关闭"), qsTr("按单曲"), qsTr("按专辑")]
            values: ["off", "track", "album"]
            current: section.sound ? section.sound.loudnessMode : "off"
            onChosen: value => { section.sound.loudnessMode = value }
        }
    }

    SettingRow {
        label: qsTr("前置增益")
        note: qsTr("响度均衡之外再加减的音量")
        divided: false
        opacity: section.sound && section.sound.loudnessMode !== "off" ? 1 : 0.5

        SettingsSlider {
            id: preampSlider
            objectName: "preampSlider"
            enabled: section.sound !== null && section.sound.loudnessMode !== "off"
            from: -12
            to: 12
            stepSize: 0.5
            snapMode: Slider.SnapAlways
            value: section.sound ? section.sound.preampDb : 0
            onMoved: section.sound.preampDb = value
        }

        InfoText {
            width: 60
            horizontalAlignment: Text.AlignRight
            text: (section.sound && section.sound.preampDb > 0 ? "+" : "")
                  + (section.sound ? section.sound.preampDb.toFixed(1) : "0.0") + " dB"
        }
    }
}

import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// BasicConfig's song toast helper and AppTheme's colour roles and theme switch.
TestCase {
    name: "BasicConfigAndTheme"

    readonly property var roles: [
        { role: "bgSidebar", dark: "#1a1a21", light: "#F5F5F7" },
        { role: "bgContent", dark: "#13131a", light: "#FFFFFF" },
        { role: "bgBottomBar", dark: "#2d2d37", light: "#FAFAFA" },
        { role: "bgBottomBarInner", dark: "#1a1a24", light: "#F0F0F2" },
        { role: "bgCard", dark: "#27272e", light: "#F8F8FA" },
        { role: "bgCardHover", dark: "#212127", light: "#EEEEF2" },
        { role: "bgNavHover", dark: "#2A2A35", light: "#E8E8EC" },
        { role: "bgInput", dark: "#2A2A35", light: "#F0F0F3" },
        { role: "bgOverlay", dark: "#1E1E2A", light: "#FFFFFF" },
        { role: "bgSearchPopup", dark: "#2d2d37", light: "#F0F0F5" },
        { role: "bgHistoryTag", dark: "#2d2d37", light: "#EBEBF0" },
        { role: "bgHistoryTagHover", dark: "#393943", light: "#DCDCDF" },
        { role: "bgSuggestionHover", dark: "#393943", light: "#E0E0E5" },
        { role: "bgExpandBtn", dark: "#2A2A35", light: "#EEEEF2" },
        { role: "bgExpandBtnHover", dark: "#3A3A45", light: "#E0E0E8" },
        { role: "bgRoomCard", dark: "#393943", light: "#F5F5F7" },
        { role: "bgLoadingOverlay", dark: "#13131a", light: "#FFFFFF" },
        { role: "bgTooltip", dark: "#1E1E2A", light: "#2C2C2E" },
        { role: "accent", dark: "#FF6B6B", light: "#FF8A80" },
        { role: "accentHover", dark: "#FF5252", light: "#FF6B6B" },
        { role: "accentDim", dark: "#30FF6B6B", light: "#15FF8A80" },
        { role: "accentGlow", dark: "#40FF6B6B", light: "#40FF8A80" },
        { role: "accentPlaying", dark: "#e74f50", light: "#FF6B6B" },
        { role: "textPrimary", dark: "#FFFFFF", light: "#1A1A2E" },
        { role: "textSecondary", dark: "#CCCCCC", light: "#666680" },
        { role: "textMuted", dark: "#888899", light: "#9999AA" },
        { role: "textDim", dark: "#666677", light: "#AAAAAA" },
        { role: "textPlaceholder", dark: "#666666", light: "#AAAAAA" },
        { role: "textHotIndex", dark: "#eb4d44", light: "#eb4d44" },
        { role: "textNormalIndex", dark: "#818187", light: "#888899" },
        { role: "textSearchKeyword", dark: "#7f7f85", light: "#888899" },
        { role: "borderDefault", dark: "#3A3A45", light: "#D8D8E0" },
        { role: "borderSubtle", dark: "#2A2A35", light: "#E8E8EC" },
        { role: "borderFocus", dark: "#FF6B6B", light: "#FF6B6B" },
        { role: "iconDefault", dark: "#FFFFFF", light: "#444455" },
        { role: "iconHover", dark: "#FFFFFF", light: "#1A1A2E" },
        { role: "iconNav", dark: "#AAAAAA", light: "#888899" },
        { role: "iconActive", dark: "#FFFFFF", light: "#FFFFFF" },
        { role: "iconSearch", dark: "#888888", light: "#888899" },
        { role: "iconButtonHover", dark: "#30FFFFFF", light: "#10000000" },
        { role: "scrollbarColor", dark: "#42424b", light: "#D0D0D5" },
        { role: "dialogBorder", dark: "#30FFFFFF", light: "#D8D8E0" },
        { role: "dialogOverlay", dark: "#80000000", light: "#40000000" },
        { role: "dialogAccentBorder", dark: "#15FF6B6B", light: "#10FF8A80" },
        { role: "progressTrack", dark: "#2A2A35", light: "#E0E0E5" },
        { role: "progressFill", dark: "#FF6B6B", light: "#FF8A80" },
        { role: "progressDot", dark: "#FFFFFF", light: "#FF8A80" },
        { role: "successColor", dark: "#00C853", light: "#00C853" },
        { role: "errorColor", dark: "#FF4D4F", light: "#FF4D4F" },
        { role: "infoColor", dark: "#4FC3F7", light: "#4FC3F7" },
        { role: "roomOuterStart", dark: "#21283d", light: "#D8D8E8" },
        { role: "roomOuterEnd", dark: "#382635", light: "#E8D8E0" },
        { role: "roomInnerStart", dark: "#1a1d29", light: "#EDEDF2" },
        { role: "roomInnerEnd", dark: "#241c26", light: "#F2ECF0" }
    ]

    // Stands in for the desktop lyrics settings, which keep the theme flag between runs.
    QtObject {
        id: savedSettings
        property bool isDark: false
        property int saves: 0
        function saveConfig() { saves++ }
    }

    SignalSpy { id: songAddedSpy; target: BasicConfig; signalName: "songAdded" }
    SignalSpy { id: themeSpy; target: AppTheme; signalName: "themeChanged" }

    function test_emitSongAdded_data() {
        return [
            { tag: "no text", args: [], shown: "已添加至播放列表" },
            { tag: "empty text", args: [""], shown: "已添加至播放列表" },
            { tag: "song", args: ["正在播放: 晴天"], shown: "正在播放: 晴天" }
        ]
    }

    function test_emitSongAdded(data) {
        songAddedSpy.clear()
        BasicConfig.emitSongAdded.apply(BasicConfig, data.args)
        compare(songAddedSpy.count, 1)
        compare(songAddedSpy.signalArguments[0][0], data.shown)
    }

    function verifyRoles(dark) {
        for (const entry of roles)
            verify(Qt.colorEqual(AppTheme[entry.role], dark ? entry.dark : entry.light),
                   entry.role + " is " + AppTheme[entry.role] + " in the " + (dark ? "dark" : "light") + " theme")
    }

    function test_themeFollowsTheSavedChoiceThenToggles() {
        AppTheme.settingsStore = null
        compare(AppTheme.isDark, true, "dark without saved settings")
        verifyRoles(true)

        AppTheme.settingsStore = savedSettings
        compare(AppTheme.isDark, false, "the saved choice applies")
        verifyRoles(false)

        AppTheme.toggleTheme()
        compare(AppTheme.isDark, true)
        compare(savedSettings.isDark, true)
        compare(savedSettings.saves, 1)
        compare(themeSpy.count, 1)
        verifyRoles(true)

        AppTheme.toggleTheme()
        compare(AppTheme.isDark, false)
        compare(savedSettings.isDark, false)
        compare(savedSettings.saves, 2)
        compare(themeSpy.count, 2)
        verifyRoles(false)

        AppTheme.settingsStore = null
        AppTheme.toggleTheme()
        compare(AppTheme.isDark, true, "toggles without saved settings too")
        compare(savedSettings.saves, 2)
        compare(themeSpy.count, 3)
    }

    function test_constants() {
        compare([AppTheme.spacingTiny, AppTheme.spacingSmall, AppTheme.spacingMedium, AppTheme.spacingLarge,
                 AppTheme.spacingXL], [4, 8, 12, 16, 20])
        compare([AppTheme.radiusSmall, AppTheme.radiusMedium, AppTheme.radiusLarge, AppTheme.radiusXL], [8, 12, 16, 20])
        compare([AppTheme.animFast, AppTheme.animNormal, AppTheme.animSlow, AppTheme.animThemeTransition],
                [150, 250, 400, 300])
    }
}

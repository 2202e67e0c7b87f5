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
        { role: "accent", dark: "#FF7D7D", light: "#B22E22" },
        { role: "accentHover", dark: "#FF5252", light: "#9A241A" },
        { role: "accentDim", dark: "#30FF6B6B", light: "#15FF8A80" },
        { role: "accentGlow", dark: "#40FF6B6B", light: "#40FF8A80" },
        { role: "textOnAccent", dark: "#1A1A2E", light: "#FFFFFF" },
        { role: "accentPlaying", dark: "#e74f50", light: "#B22E22" },
        { role: "textPrimary", dark: "#FFFFFF", light: "#1A1A2E" },
        { role: "textSecondary", dark: "#CCCCCC", light: "#55556B" },
        { role: "textMuted", dark: "#A5A5B2", light: "#606073" },
        { role: "textDim", dark: "#A4A4B1", light: "#616161" },
        { role: "textPlaceholder", dark: "#A6A6A6", light: "#616161" },
        { role: "textHotIndex", dark: "#F28882", light: "#C11E15" },
        { role: "textNormalIndex", dark: "#A6A6AA", light: "#616171" },
        { role: "textSearchKeyword", dark: "#A5A5A9", light: "#616171" },
        { role: "borderDefault", dark: "#3A3A45", light: "#D8D8E0" },
        { role: "borderSubtle", dark: "#2A2A35", light: "#E8E8EC" },
        { role: "borderFocus", dark: "#FF6B6B", light: "#FF6B6B" },
        { role: "iconDefault", dark: "#FFFFFF", light: "#444455" },
        { role: "iconHover", dark: "#FFFFFF", light: "#1A1A2E" },
        { role: "iconNav", dark: "#AAAAAA", light: "#616171" },
        { role: "iconActive", dark: "#1A1A2E", light: "#FFFFFF" },
        { role: "iconSearch", dark: "#A5A5A5", light: "#616171" },
        { role: "iconButtonHover", dark: "#30FFFFFF", light: "#10000000" },
        { role: "scrollbarColor", dark: "#42424b", light: "#D0D0D5" },
        { role: "dialogBorder", dark: "#30FFFFFF", light: "#D8D8E0" },
        { role: "dialogOverlay", dark: "#80000000", light: "#40000000" },
        { role: "dialogAccentBorder", dark: "#15FF6B6B", light: "#10FF8A80" },
        { role: "progressTrack", dark: "#2A2A35", light: "#E0E0E5" },
        { role: "progressFill", dark: "#FF6B6B", light: "#FF8A80" },
        { role: "progressDot", dark: "#FFFFFF", light: "#FF8A80" },
        { role: "successColor", dark: "#00C853", light: "#00712F" },
        { role: "errorColor", dark: "#FF7D7F", light: "#B71C1C" },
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

// What a screen reader says for a button that shows only a glyph: the glyph's meaning, by its file name.
.pragma library

var names = {
    "upplay": qsTr("上一首"), "nextplay": qsTr("下一首"), "play": qsTr("播放"), "paused": qsTr("暂停"), "liebiao": qsTr("播放列表"),
    "geci": qsTr("桌面歌词"), "minus_line": qsTr("最小化"), "fullscreen_line": qsTr("最大化"), "fullscreen-exit_line": qsTr("还原"),
    "close-circle_line": qsTr("关闭"), "loved": qsTr("取消收藏"), "addlove": qsTr("收藏"), "playnow": qsTr("立即播放"),
    "addplaylist": qsTr("添加到播放列表"), "yinle": qsTr("添加到一起听"), "xiazai": qsTr("下载"), "shenying": qsTr("音量"),
    "search_line": qsTr("搜索"), "delete_line": qsTr("清空"), "user_line": qsTr("账号"), "mail_line": qsTr("消息"), "setting_line": qsTr("设置"),
    "moon_line": qsTr("切换到浅色主题"), "sun_line": qsTr("切换到深色主题"), "lock_open": qsTr("锁定"), "lock_close": qsTr("解锁"),
    "left_line": qsTr("收起"), "shuaxin": qsTr("换一批"), "shoucang": qsTr("收藏"),
    "xunhuan": qsTr("列表循环"), "danqu": qsTr("单曲循环"), "suiji": qsTr("随机播放"), "shunxu": qsTr("顺序播放"),
    "dingshi": qsTr("定时关闭")
};

// The play-mode button's glyph for Transport.playMode (列表循环, 单曲循环, 随机播放, 顺序播放).
function playModeGlyph(mode) {
    return "qrc:/image/" + (["xunhuan", "danqu", "suiji", "shunxu"][mode] || "xunhuan") + ".png";
}

// Its tooltip: the mode's name, or why it cannot be changed now.
function playModeHint(transport) {
    if (!transport)
        return "";
    return transport.canChangePlayMode ? transport.playModeName : qsTr("一起听时由房间决定播放顺序");
}

// The sleep timer glyph's tooltip and spoken name: what it does now, or why it cannot be set.
function sleepTimerHint(timer) {
    if (!timer)
        return "";
    if (!timer.available)
        return qsTr("一起听时由房间决定播放");
    if (!timer.active)
        return qsTr("定时关闭");
    if (timer.fading)
        return qsTr("定时关闭：正在淡出");
    if (timer.atSongEnd)
        return qsTr("定时关闭：播完当前歌曲");
    return qsTr("定时关闭：%1 后").arg(timer.remainingText);
}

function nameOf(glyph) {
    var file = String(glyph).split("/").pop().replace(/\.png$/, "");
    return names[file] || "";
}

// The desktop lyrics' text buttons.
var labels = { "−": qsTr("缩小"), "+": qsTr("放大"), [qsTr("竖")]: qsTr("竖排"), [qsTr("横")]: qsTr("横排") };

function nameOfLabel(label) {
    return labels[label] || label;
}

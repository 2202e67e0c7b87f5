// What a screen reader says for a button that shows only a glyph: the glyph's meaning, by its file name.
.pragma library

var names = {
    "upplay": "上一首", "nextplay": "下一首", "play": "播放", "paused": "暂停", "liebiao": "播放列表",
    "geci": "桌面歌词", "minus_line": "最小化", "fullscreen_line": "最大化", "fullscreen-exit_line": "还原",
    "close-circle_line": "关闭", "loved": "取消收藏", "addlove": "收藏", "playnow": "立即播放",
    "addplaylist": "添加到播放列表", "yinle": "添加到一起听", "xiazai": "下载", "shenying": "音量",
    "search_line": "搜索", "delete_line": "清空", "user_line": "账号", "mail_line": "消息", "setting_line": "设置",
    "moon_line": "切换到浅色主题", "sun_line": "切换到深色主题", "lock_open": "锁定", "lock_close": "解锁",
    "left_line": "收起", "shuaxin": "换一批", "shoucang": "收藏"
};

function nameOf(glyph) {
    var file = String(glyph).split("/").pop().replace(/\.png$/, "");
    return names[file] || "";
}

// The desktop lyrics' text buttons.
var labels = { "−": "缩小", "+": "放大", "竖": "竖排", "横": "横排" };

function nameOfLabel(label) {
    return labels[label] || label;
}

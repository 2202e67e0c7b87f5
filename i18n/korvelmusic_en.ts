<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Leftpage</name>
    <message>
        <source>Vela精选</source>
        <translation>Vela Picks</translation>
    </message>
    <message>
        <source>一起听歌</source>
        <translation>Listen Together</translation>
    </message>
    <message>
        <source>我的歌单</source>
        <translation>My Playlists</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Play Queue</translation>
    </message>
    <message>
        <source>最近播放</source>
        <translation>Recently Played</translation>
    </message>
    <message>
        <source>Korvel音乐</source>
        <translation>Korvel Music</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>本地收藏</source>
        <translation>Saved on this computer</translation>
    </message>
</context>
<context>
    <name>TrayHandler</name>
    <message>
        <source>显示主界面</source>
        <translation>Show Korvel Music</translation>
    </message>
    <message>
        <source>退出Korvel音乐</source>
        <translation>Quit Korvel Music</translation>
    </message>
    <message>
        <source>Korvel音乐</source>
        <translation>Korvel Music</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>RADIVEZI</source>
        <translation>RADIVEZI</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutInfo</name>
    <message>
        <source>%1（构建于 %2）</source>
        <translation>%1 (built with %2)</translation>
    </message>
</context>
<context>
    <name>AboutSection</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Korvel音乐</source>
        <translation>Korvel Music</translation>
    </message>
    <message>
        <source>未使用</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>登录凭据保护</source>
        <translation>Login credential protection</translation>
    </message>
    <message>
        <source>日志文件夹</source>
        <translation>Log folder</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>重新启动后生效</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
</context>
<context>
    <name>AccountLogic</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>未知地区</source>
        <translation>Unknown region</translation>
    </message>
</context>
<context>
    <name>Add_room_window</name>
    <message>
        <source>请输入房间号</source>
        <translation>Enter a room number</translation>
    </message>
    <message>
        <source>正在连接...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to the server...</translation>
    </message>
    <message>
        <source>已连接！正在同步房间数据...</source>
        <translation>Connected! Syncing the room...</translation>
    </message>
    <message>
        <source>连接断开，正在重连...</source>
        <translation>Disconnected, reconnecting...</translation>
    </message>
    <message>
        <source>连接失败，请检查网络或稍后重试</source>
        <translation>Connection failed: check the network or try again later</translation>
    </message>
    <message>
        <source>请先登录Vela账号</source>
        <translation>Log in to your Vela account first</translation>
    </message>
    <message>
        <source>登录后即可加入房间，与其他人一起听歌</source>
        <translation>Log in to join a room and listen with others</translation>
    </message>
    <message>
        <source>去登录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>加入房间，一起嗨歌吧！</source>
        <translation>Join a room and listen together!</translation>
    </message>
    <message>
        <source>将以该账号加入房间</source>
        <translation>You join the room with this account</translation>
    </message>
    <message>
        <source>输入要加入的房间号，若无该房间将新建一个房间</source>
        <translation>Room number (a new room if none)</translation>
    </message>
    <message>
        <source>连接中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>开始一起听！</source>
        <translation>Start listening!</translation>
    </message>
    <message>
        <source>当前活跃房间</source>
        <translation>Active rooms</translation>
    </message>
    <message>
        <source>暂无活跃房间，输入房间号创建一个吧</source>
        <translation>No active rooms: enter a room number to create one</translation>
    </message>
    <message>
        <source>房间 %1</source>
        <translation>Room %1</translation>
    </message>
    <message>
        <source>%1人在线</source>
        <translation>%1 online</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Join</translation>
    </message>
</context>
<context>
    <name>AlbumPage</name>
    <message>
        <source>专辑页（未完成制作)</source>
        <translation>Album page (not built yet)</translation>
    </message>
</context>
<context>
    <name>AppUpdater</name>
    <message>
        <source>新版本已安装，重新启动Korvel音乐后生效</source>
        <translation>The new version is installed; it takes effect when Korvel Music starts again</translation>
    </message>
    <message>
        <source>已用系统的软件安装程序打开安装包，请在其中完成安装</source>
        <translation>The package was opened in the system&apos;s software installer; finish the installation there</translation>
    </message>
    <message>
        <source>安装已取消：没有得到系统的授权</source>
        <translation>Installation cancelled: the system did not give permission</translation>
    </message>
    <message>
        <source>安装没有完成（apt-get 退出码 %1），可以打开所在文件夹手动安装</source>
        <translation>The installation did not finish (apt-get exit code %1); open the folder to install it by hand</translation>
    </message>
    <message>
        <source>没有找到能安装它的程序，请打开所在文件夹手动安装</source>
        <translation>No program was found to install it; open the folder to install it by hand</translation>
    </message>
</context>
<context>
    <name>AudioCacheDownload</name>
    <message>
        <source>播放器无法解码</source>
        <translation>the player cannot decode it</translation>
    </message>
</context>
<context>
    <name>AudioFetchWorker</name>
    <message>
        <source>声明的长度过大: %1</source>
        <translation>declared length too large: %1</translation>
    </message>
    <message>
        <source>超过大小上限: %1</source>
        <translation>over the size limit: %1</translation>
    </message>
    <message>
        <source>写入缓存失败</source>
        <translation>could not write the cache</translation>
    </message>
    <message>
        <source>下载不完整: %1/%2</source>
        <translation>download incomplete: %1/%2</translation>
    </message>
    <message>
        <source>回应的是网页，不是音频</source>
        <translation>the answer is a web page, not audio</translation>
    </message>
</context>
<context>
    <name>AudioFilterChain</name>
    <message>
        <source>平坦</source>
        <translation>Flat</translation>
    </message>
    <message>
        <source>流行</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>摇滚</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>古典</source>
        <translation>Classical</translation>
    </message>
    <message>
        <source>人声</source>
        <translation>Vocal</translation>
    </message>
    <message>
        <source>低音增强</source>
        <translation>Bass boost</translation>
    </message>
</context>
<context>
    <name>BasicConfig</name>
    <message>
        <source>已添加至播放列表</source>
        <translation>Added to the play queue</translation>
    </message>
</context>
<context>
    <name>Bottompage</name>
    <message>
        <source>Korvel音乐</source>
        <translation>Korvel Music</translation>
    </message>
    <message>
        <source>默认歌曲</source>
        <translation>Default song</translation>
    </message>
    <message>
        <source>默认歌手</source>
        <translation>Default singer</translation>
    </message>
    <message>
        <source>缓冲中</source>
        <translation>Buffering</translation>
    </message>
    <message>
        <source>打开播放页</source>
        <translation>Open the playing page</translation>
    </message>
    <message>
        <source>歌词</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>淡出</source>
        <translation>Fading</translation>
    </message>
</context>
<context>
    <name>CacheSection</name>
    <message>
        <source>缓存</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>无法使用这个上限</source>
        <translation>This limit cannot be used</translation>
    </message>
    <message>
        <source>已删除 %1 首歌曲，释放 %2</source>
        <translation>Deleted %1 songs, freed %2</translation>
    </message>
    <message>
        <source>缓存位置</source>
        <translation>Cache location</translation>
    </message>
    <message>
        <source>已用空间</source>
        <translation>Space used</translation>
    </message>
    <message>
        <source>清除缓存</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>缓存上限</source>
        <translation>Cache limit</translation>
    </message>
    <message>
        <source>由环境变量 KORVEL_CACHE_LIMIT_MB 指定</source>
        <translation>Set by the environment variable KORVEL_CACHE_LIMIT_MB</translation>
    </message>
    <message>
        <source>超出时先删除最久没听的歌曲；0 表示只保留正在播放的歌曲</source>
        <translation>Beyond it the songs heard longest ago go first; 0 keeps only the song playing</translation>
    </message>
    <message>
        <source>清除缓存？</source>
        <translation>Clear the cache?</translation>
    </message>
    <message>
        <source>将删除缓存的歌曲（现占 %1）。正在播放和正在下载的歌曲会保留，其他文件不受影响。</source>
        <translation>This deletes the cached songs (now %1). The songs playing and downloading stay, other files are not touched.</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>CatalogueText</name>
    <message>
        <source>10000</source>
        <comment>unit of the play count</comment>
        <translation>1000000</translation>
    </message>
    <message>
        <source>%1万播放</source>
        <translation>%1M plays</translation>
    </message>
</context>
<context>
    <name>ColourChoice</name>
    <message>
        <source>跟随封面</source>
        <translation>Follow the cover</translation>
    </message>
    <message>
        <source>颜色 %1</source>
        <translation>Colour %1</translation>
    </message>
</context>
<context>
    <name>ComplexPage</name>
    <message>
        <source>没有找到相关单曲</source>
        <translation>No songs found</translation>
    </message>
</context>
<context>
    <name>ConfirmPopup</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Danqv</name>
    <message>
        <source>单曲页（未完成制作)</source>
        <translation>Songs page (not built yet)</translation>
    </message>
</context>
<context>
    <name>DesktopLyrics</name>
    <message>
        <source>Korvel音乐</source>
        <translation>Korvel Music</translation>
    </message>
    <message>
        <source>横</source>
        <translation>↔</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>↕</translation>
    </message>
    <message>
        <source>已锁定 - 点击解锁图标解锁</source>
        <translation>Locked - click the lock to unlock</translation>
    </message>
    <message>
        <source>已解锁 - 可拖动调整</source>
        <translation>Unlocked - drag to move</translation>
    </message>
</context>
<context>
    <name>EqualiserSection</name>
    <message>
        <source>均衡器</source>
        <translation>Equaliser</translation>
    </message>
    <message>
        <source>拖动即时生效</source>
        <translation>Changes are heard as you drag</translation>
    </message>
    <message>
        <source>关闭时声音不经过均衡器</source>
        <translation>When off, the sound bypasses the equaliser</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
</context>
<context>
    <name>GlyphNames</name>
    <message>
        <source>上一首</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Play Queue</translation>
    </message>
    <message>
        <source>桌面歌词</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消收藏</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>立即播放</source>
        <translation>Play Now</translation>
    </message>
    <message>
        <source>添加到播放列表</source>
        <translation>Add to the play queue</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to the room</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>切换到浅色主题</source>
        <translation>Switch to the light theme</translation>
    </message>
    <message>
        <source>切换到深色主题</source>
        <translation>Switch to the dark theme</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>解锁</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>换一批</source>
        <translation>Show others</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Smaller</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Larger</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>↕</translation>
    </message>
    <message>
        <source>竖排</source>
        <translation>Vertical layout</translation>
    </message>
    <message>
        <source>横</source>
        <translation>↔</translation>
    </message>
    <message>
        <source>横排</source>
        <translation>Horizontal layout</translation>
    </message>
    <message>
        <source>列表循环</source>
        <translation>Repeat all</translation>
    </message>
    <message>
        <source>单曲循环</source>
        <translation>Repeat one</translation>
    </message>
    <message>
        <source>随机播放</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>顺序播放</source>
        <translation>Play in order</translation>
    </message>
    <message>
        <source>一起听时由房间决定播放顺序</source>
        <translation>In a room, the room decides the play order</translation>
    </message>
    <message>
        <source>定时关闭</source>
        <translation>Sleep timer</translation>
    </message>
    <message>
        <source>一起听时由房间决定播放</source>
        <translation>In a room, the room decides playback</translation>
    </message>
    <message>
        <source>定时关闭：正在淡出</source>
        <translation>Sleep timer: fading out</translation>
    </message>
    <message>
        <source>定时关闭：播完当前歌曲</source>
        <translation>Sleep timer: after this song</translation>
    </message>
    <message>
        <source>定时关闭：%1 后</source>
        <translation>Sleep timer: in %1</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>正在播放热门推荐</source>
        <translation>Playing the top songs</translation>
    </message>
    <message>
        <source>每日推荐</source>
        <translation>Daily picks</translation>
    </message>
    <message>
        <source>发现你的专属旋律</source>
        <translation>Discover your own melody</translation>
    </message>
    <message>
        <source>精选音乐，为你的每一个时刻匹配最完美的声音</source>
        <translation>Picked music, the perfect sound for every moment of yours</translation>
    </message>
    <message>
        <source>▶ 立即播放</source>
        <translation>▶ Play Now</translation>
    </message>
    <message>
        <source>↑ 精选歌单</source>
        <translation>↑ Featured Playlists</translation>
    </message>
    <message>
        <source>✦ 热门推荐</source>
        <translation>✦ Top Songs</translation>
    </message>
</context>
<context>
    <name>HotSongCard</name>
    <message>
        <source>播放 %1 - %2</source>
        <translation>Play %1 - %2</translation>
    </message>
</context>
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
        <translation>Local Favourites</translation>
    </message>
</context>
<context>
    <name>LocalMusic</name>
    <message>
        <source>播放列表</source>
        <translation>Play Queue</translation>
    </message>
    <message>
        <source>搜索播放列表</source>
        <translation>Search the queue</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>请输入正确的手机号</source>
        <translation>Enter a valid mobile number</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>SMS code</translation>
    </message>
    <message>
        <source>登录Korvel音乐</source>
        <translation>Log in to Korvel Music</translation>
    </message>
    <message>
        <source>验证码登录</source>
        <translation>SMS code</translation>
    </message>
    <message>
        <source>密码登录</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>使用账号和密码登录</source>
        <translation>Log in with account and password</translation>
    </message>
    <message>
        <source>验证码登录，无需密码</source>
        <translation>Log in with an SMS code, no password needed</translation>
    </message>
    <message>
        <source>请输入手机号</source>
        <translation>Mobile number</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>请输入账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>登录中...</source>
        <translation>Logging in...</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>使用Vela音乐账号登录</source>
        <translation>Log in with your Vela Music account</translation>
    </message>
</context>
<context>
    <name>LoginStatus</name>
    <message>
        <source>未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log in</translation>
    </message>
</context>
<context>
    <name>LyricOffsetControls</name>
    <message>
        <source>歌词提前0.5秒（[）</source>
        <translation>Lyrics 0.5 s earlier ([)</translation>
    </message>
    <message>
        <source>歌词</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>歌词延后0.5秒（]）</source>
        <translation>Lyrics 0.5 s later (])</translation>
    </message>
</context>
<context>
    <name>LyricPage</name>
    <message>
        <source>歌词页（未完成制作)</source>
        <translation>Lyrics page (not built yet)</translation>
    </message>
</context>
<context>
    <name>LyricParser</name>
    <message>
        <source>暂无歌词</source>
        <translation>No lyrics</translation>
    </message>
</context>
<context>
    <name>LyricTracker</name>
    <message>
        <source>Korvel音乐！</source>
        <translation>Korvel Music!</translation>
    </message>
</context>
<context>
    <name>LyricsSection</name>
    <message>
        <source>桌面歌词</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>Korvel音乐 · 桌面歌词</source>
        <translation>Korvel Music · desktop lyrics</translation>
    </message>
    <message>
        <source>已唱颜色</source>
        <translation>Sung colour</translation>
    </message>
    <message>
        <source>未唱颜色</source>
        <translation>Unsung colour</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>描边</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>深色描边让歌词在浅色背景上也看得清</source>
        <translation>A dark outline keeps the lyrics readable over light backgrounds</translation>
    </message>
</context>
<context>
    <name>MyfavoriteMusic</name>
    <message>
        <source>本地收藏</source>
        <translation>Local Favourites</translation>
    </message>
    <message>
        <source>保存在这台电脑上，不会同步到账号的「我喜欢」歌单</source>
        <translation>Kept on this computer, not synced to your account&apos;s 我喜欢 playlist</translation>
    </message>
    <message>
        <source>还没有收藏的歌曲，点歌曲旁的心就会收藏在这台电脑上</source>
        <translation>No favourites yet: the heart beside a song keeps it on this computer</translation>
    </message>
    <message>
        <source>正在播放本地收藏的歌曲</source>
        <translation>Playing your local favourites</translation>
    </message>
</context>
<context>
    <name>NoteWindow</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Could not load</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PlaybackSection</name>
    <message>
        <source>系统默认</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>输出设备</source>
        <translation>Output device</translation>
    </message>
    <message>
        <source>所选设备不在，正在用系统默认设备</source>
        <translation>The chosen device is not there; the system default plays</translation>
    </message>
    <message>
        <source>无缝播放</source>
        <translation>Gapless playback</translation>
    </message>
    <message>
        <source>下一首提前备好，两首歌之间没有空隙</source>
        <translation>The next song is made ready so that no gap falls between songs</translation>
    </message>
    <message>
        <source>响度均衡</source>
        <translation>Loudness levelling</translation>
    </message>
    <message>
        <source>有 ReplayGain 标签的歌曲按标签，其余按 EBU R128 测量，都调到 −14 LUFS</source>
        <translation>Songs with ReplayGain tags by their tags, the others by an EBU R128 measurement, all to −14 LUFS</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>按单曲</source>
        <translation>Per track</translation>
    </message>
    <message>
        <source>按专辑</source>
        <translation>Per album</translation>
    </message>
    <message>
        <source>前置增益</source>
        <translation>Pre-amp</translation>
    </message>
    <message>
        <source>响度均衡之外再加减的音量</source>
        <translation>Volume added to or taken from the levelling</translation>
    </message>
</context>
<context>
    <name>PlayingPage</name>
    <message>
        <source>歌曲</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>评论</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>相关</source>
        <translation>Related</translation>
    </message>
    <message>
        <source>默认歌曲</source>
        <translation>Default song</translation>
    </message>
    <message>
        <source>默认歌手</source>
        <translation>Default singer</translation>
    </message>
</context>
<context>
    <name>PlaylistDetailPage</name>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>▶ 播放全部</source>
        <translation>▶ Play All</translation>
    </message>
    <message>
        <source>歌单加载失败</source>
        <translation>Could not load the playlist</translation>
    </message>
    <message>
        <source>歌单暂无歌曲</source>
        <translation>This playlist has no songs yet</translation>
    </message>
    <message>
        <source>正在加载歌单...</source>
        <translation>Loading the playlist...</translation>
    </message>
</context>
<context>
    <name>PlaylistManager</name>
    <message>
        <source>已是最后一首（顺序播放）</source>
        <translation>This is the last song (Play in order)</translation>
    </message>
</context>
<context>
    <name>QueuePlayback</name>
    <message>
        <source>没有可用的音频输出设备，已暂停播放</source>
        <translation>No audio output device is available; playback is paused</translation>
    </message>
    <message>
        <source>《%1》无法播放：音频下载失败（%2）</source>
        <translation>“%1” cannot play: the audio download failed (%2)</translation>
    </message>
    <message>
        <source>播放队列中的歌曲都无法播放，已停止播放</source>
        <translation>None of the songs in the play queue can play; playback has stopped</translation>
    </message>
    <message>
        <source>《%1》无法播放完：音频下载失败（%2）</source>
        <translation>“%1” cannot play to the end: the audio download failed (%2)</translation>
    </message>
</context>
<context>
    <name>RecentlyPlayed</name>
    <message>
        <source>最近播放</source>
        <translation>Recently Played</translation>
    </message>
    <message>
        <source>还没有播放记录</source>
        <translation>Nothing played yet</translation>
    </message>
    <message>
        <source>正在播放最近播放的歌曲</source>
        <translation>Playing your recently played songs</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>RoomConnection</name>
    <message>
        <source>无效的服务器URL: </source>
        <translation>Invalid server URL: </translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>Connection timed out</translation>
    </message>
</context>
<context>
    <name>RoomLogic</name>
    <message>
        <source>未知用户</source>
        <translation>Unknown user</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>空闲中</source>
        <translation>Idle</translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>搜索歌曲、歌手</source>
        <translation>Search songs, singers</translation>
    </message>
</context>
<context>
    <name>SearchDropDown</name>
    <message>
        <source>搜索历史</source>
        <translation>Search history</translation>
    </message>
    <message>
        <source>热搜榜</source>
        <translation>Trending</translation>
    </message>
</context>
<context>
    <name>SearchSkeleton</name>
    <message>
        <source>正在搜索...</source>
        <translation>Searching...</translation>
    </message>
</context>
<context>
    <name>SearchresultPage</name>
    <message>
        <source>综合</source>
        <translation>All</translation>
    </message>
    <message>
        <source>单曲</source>
        <translation>Songs</translation>
    </message>
    <message>
        <source>专辑</source>
        <translation>Albums</translation>
    </message>
    <message>
        <source>歌词</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>的相关搜索如下，找到%1首单曲</source>
        <translation>: %1 songs found</translation>
    </message>
</context>
<context>
    <name>SeekArea</name>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
</context>
<context>
    <name>ServiceSection</name>
    <message>
        <source>服务</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>音乐服务</source>
        <translation>Music service</translation>
    </message>
    <message>
        <source>由环境变量 KORVEL_SERVICE_URL 指定</source>
        <translation>Set by the environment variable KORVEL_SERVICE_URL</translation>
    </message>
    <message>
        <source>一起听服务器</source>
        <translation>Room server</translation>
    </message>
    <message>
        <source>由环境变量 KORVEL_ROOM_SERVER 指定</source>
        <translation>Set by the environment variable KORVEL_ROOM_SERVER</translation>
    </message>
    <message>
        <source>保存后立即生效，下一个请求就会发往新地址</source>
        <translation>Applies at once on saving</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>检测连接</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ServiceSettings</name>
    <message>
        <source>请输入 http:// 或 https:// 开头的地址</source>
        <translation>Enter an address starting with http:// or https://</translation>
    </message>
    <message>
        <source>请输入 主机[:端口]，可加 ws:// 或 wss://</source>
        <translation>Enter host[:port], optionally with ws:// or wss://</translation>
    </message>
    <message>
        <source>地址无效</source>
        <translation>Invalid address</translation>
    </message>
    <message>
        <source>正在连接…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>%1 秒内没有回答</source>
        <translation>No answer within %1 s</translation>
    </message>
    <message>
        <source>回答不是 JSON，这里可能不是它</source>
        <translation>The answer is not JSON; this may not be the right address</translation>
    </message>
    <message>
        <source>连接成功（%1 ms）</source>
        <translation>Connected (%1 ms)</translation>
    </message>
    <message>
        <source>连接失败：</source>
        <translation>Connection failed: </translation>
    </message>
</context>
<context>
    <name>SettingsLogic</name>
    <message>
        <source>请输入 0 到 %1 之间的整数</source>
        <translation>Enter a whole number from 0 to %1</translation>
    </message>
    <message>
        <source>不能超过 %1 MB（磁盘可用空间）</source>
        <translation>At most %1 MB (the free disk space)</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>SleepTimerMenu</name>
    <message>
        <source>未开启</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>正在淡出，随后暂停</source>
        <translation>Fading out, then pausing</translation>
    </message>
    <message>
        <source>播完当前歌曲后暂停 · 还剩 %1</source>
        <translation>Pauses after this song · %1 left</translation>
    </message>
    <message>
        <source>%1 后暂停播放</source>
        <translation>Pauses in %1</translation>
    </message>
    <message>
        <source>定时关闭</source>
        <translation>Sleep timer</translation>
    </message>
    <message>
        <source>%1分钟</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>播完当前歌曲</source>
        <translation>After this song</translation>
    </message>
    <message>
        <source>取消定时关闭</source>
        <translation>Turn off the timer</translation>
    </message>
</context>
<context>
    <name>SongActions</name>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>已添加到下一首: %1</source>
        <translation>Next up: %1</translation>
    </message>
</context>
<context>
    <name>SongAddedToast</name>
    <message>
        <source>已添加至播放列表</source>
        <translation>Added to the play queue</translation>
    </message>
</context>
<context>
    <name>SongListHeader</name>
    <message>
        <source>共%1首</source>
        <translation>%1 songs</translation>
    </message>
    <message>
        <source>播放全部</source>
        <translation>Play All</translation>
    </message>
</context>
<context>
    <name>SongMemoryPage</name>
    <message>
        <source>搜索%1</source>
        <translation>Search %1</translation>
    </message>
    <message>
        <source>没有符合的歌曲</source>
        <translation>No matching songs</translation>
    </message>
</context>
<context>
    <name>SongRow</name>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>立即播放</source>
        <translation>Play Now</translation>
    </message>
    <message>
        <source>下一首播放</source>
        <translation>Play Next</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to the room</translation>
    </message>
</context>
<context>
    <name>SongSaver</name>
    <message>
        <source>没有正在播放的歌曲</source>
        <translation>No song is playing</translation>
    </message>
    <message>
        <source>《%1》保存失败</source>
        <translation>Could not save “%1”</translation>
    </message>
</context>
<context>
    <name>SongStreamer</name>
    <message>
        <source>下载不完整</source>
        <translation>download incomplete</translation>
    </message>
</context>
<context>
    <name>SoundSettings</name>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
</context>
<context>
    <name>Togethermusicmain</name>
    <message>
        <source>连接断开，正在尝试重连...</source>
        <translation>Disconnected, reconnecting...</translation>
    </message>
    <message>
        <source>连接失败，请检查网络后重新加入房间</source>
        <translation>Connection failed: check the network and join the room again</translation>
    </message>
    <message>
        <source>房间 %1</source>
        <translation>Room %1</translation>
    </message>
    <message>
        <source>%1 人在线</source>
        <translation>%1 online</translation>
    </message>
    <message>
        <source>离开房间</source>
        <translation>Leave room</translation>
    </message>
    <message>
        <source>在线用户</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>说点什么...</source>
        <translation>Say something...</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Play Queue</translation>
    </message>
    <message>
        <source>%1首</source>
        <translation>%1 songs</translation>
    </message>
    <message>
        <source>确认离开房间？</source>
        <translation>Leave the room?</translation>
    </message>
    <message>
        <source>离开后将无法继续与好友同步听歌</source>
        <translation>You will no longer listen in step with your friends</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>离开</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>收起房间歌单</source>
        <translation>Hide the room&apos;s song list</translation>
    </message>
    <message>
        <source>展开房间歌单</source>
        <translation>Show the room&apos;s song list</translation>
    </message>
</context>
<context>
    <name>Transport</name>
    <message>
        <source>单曲循环</source>
        <translation>Repeat one</translation>
    </message>
    <message>
        <source>随机播放</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>顺序播放</source>
        <translation>Play in order</translation>
    </message>
    <message>
        <source>列表循环</source>
        <translation>Repeat all</translation>
    </message>
</context>
<context>
    <name>TransportBar</name>
    <message>
        <source>词</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>播放速度 %1</source>
        <translation>Playback speed %1</translation>
    </message>
    <message>
        <source>淡出</source>
        <translation>Fading</translation>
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
    <name>UpdateDialog</name>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>下载中...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>立即安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>重试下载</source>
        <translation>Retry download</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>下载未能开始</source>
        <translation>The download could not start</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>You have the latest version</translation>
    </message>
    <message>
        <source>当前版本更新内容</source>
        <translation>What&apos;s new in this version</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>稍后再说</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>安装中...</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>重新安装</source>
        <translation>Install again</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open the folder</translation>
    </message>
</context>
<context>
    <name>UserManager</name>
    <message>
        <source>未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>网络错误: </source>
        <translation>Network error: </translation>
    </message>
    <message>
        <source>服务器返回数据格式错误</source>
        <translation>The server&apos;s answer is malformed</translation>
    </message>
    <message>
        <source>用户名或密码不能为空</source>
        <translation>Enter both the user name and the password</translation>
    </message>
    <message>
        <source>手机号或验证码不能为空</source>
        <translation>Enter both the mobile number and the SMS code</translation>
    </message>
    <message>
        <source>登录失败 (错误码: %1)</source>
        <translation>Login failed (error code: %1)</translation>
    </message>
    <message>
        <source>手机号不能为空</source>
        <translation>Enter the mobile number</translation>
    </message>
    <message>
        <source>验证码已发送</source>
        <translation>SMS code sent</translation>
    </message>
    <message>
        <source>发送失败 (错误码: %1)</source>
        <translation>Sending failed (error code: %1)</translation>
    </message>
</context>
<context>
    <name>UserMenu</name>
    <message>
        <source>关注</source>
        <translation>Following</translation>
    </message>
    <message>
        <source>粉丝</source>
        <translation>Followers</translation>
    </message>
    <message>
        <source>好友</source>
        <translation>Friends</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log out</translation>
    </message>
</context>
<context>
    <name>UserPlaylistPage</name>
    <message>
        <source>歌单</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>请先登录查看歌单</source>
        <translation>Log in to see your playlists</translation>
    </message>
    <message>
        <source>去登录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>我的歌单</source>
        <translation>My Playlists</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>未知歌单</source>
        <translation>Unknown playlist</translation>
    </message>
    <message>
        <source>%1 首</source>
        <translation>%1 songs</translation>
    </message>
    <message>
        <source>加载更多...</source>
        <translation>Loading more...</translation>
    </message>
    <message>
        <source>共 %1 个歌单</source>
        <translation>%1 playlists</translation>
    </message>
    <message>
        <source>暂无歌单</source>
        <translation>No playlists yet</translation>
    </message>
    <message>
        <source>共%1首</source>
        <translation>%1 songs</translation>
    </message>
    <message>
        <source>播放全部</source>
        <translation>Play All</translation>
    </message>
    <message>
        <source>找到 %1 首</source>
        <translation>%1 found</translation>
    </message>
    <message>
        <source>搜索歌曲、歌手、专辑</source>
        <translation>Search songs, singers, albums</translation>
    </message>
    <message>
        <source>加载更多歌曲...</source>
        <translation>Loading more songs...</translation>
    </message>
    <message>
        <source>已加载全部 %1 首</source>
        <translation>All %1 songs loaded</translation>
    </message>
</context>
<context>
    <name>VolumePopup</name>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消静音</source>
        <translation>Unmute</translation>
    </message>
</context>
<context>
    <name>WebSocketClient</name>
    <message>
        <source>添加到一起听超时，请稍后重试</source>
        <translation>Adding to the room timed out; try again later</translation>
    </message>
    <message>
        <source>连接已断开，歌曲未能添加</source>
        <translation>Connection lost; the song was not added</translation>
    </message>
    <message>
        <source>正在添加到一起听...</source>
        <translation>Adding to the room...</translation>
    </message>
    <message>
        <source>已添加到一起听</source>
        <translation>Added to the room</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>RADIVEZI</source>
        <translation>RADIVEZI</translation>
    </message>
    <message>
        <source>正在连接websocket服务器....</source>
        <translation>Connecting to the room server....</translation>
    </message>
    <message>
        <source>连接成功啦!</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <source>websocket 连接失败</source>
        <translation>Could not connect to the room server</translation>
    </message>
    <message>
        <source>已保存到本地音乐</source>
        <translation>Saved to your music folder</translation>
    </message>
    <message>
        <source>下载完成后保存</source>
        <translation>Saved once the download completes</translation>
    </message>
    <message>
        <source>本地音乐中已有这首歌</source>
        <translation>This song is already in your music folder</translation>
    </message>
</context>
</TS>

/*
 * Builds a fixed catalogue of songs, albums, singers and playlists from the tables below and
 * answers look-ups on it. The constructor fills it in an order that matters: songs, then the
 * featured playlists that pick from them, then the optional tone songs. Names come from the
 * tables, while play counts, scores, lyrics and shuffles come from generators with fixed seeds, so
 * nothing has to be saved. Playlists of users are computed on request from user id and number.
 * Song look-ups return pointers into m_songs, valid only while that list stays unchanged.
 */
#include "democatalogue.h"

#include "demorandom.h"
#include "krclyric.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// singer is an index into singerSeeds. Each album needs four titles: buildSongs goes through the
// whole array, and a slot left out would be a null pointer that becomes a song without a title.
struct AlbumSeed
{
    const char *name;
    int singer;
    int year;
    const char *titles[4];
};

// Singers 0-4 sing in Chinese, 5-7 in English.
const char *const singerSeeds[] = {
    "林语晨",
    "周默",
    "苏晚晴",
    "陈星野",
    "夏木乐队",
    "Echo Lane",
    "Mira Sol",
    "The Tidewalkers",
};

// A song's number is its place in this table, row * 4 + column, so the second title of the second
// row is song 5. Hash, lyric id, random seed and the duets all hang on that number; a row put in
// the middle would renumber the songs after it.
const AlbumSeed albumSeeds[] = {
    { "星河漫游", 0, 2021, { "星河漫游", "银色信号", "第七颗星", "慢慢发光" } },
    { "晚风来信", 0, 2023, { "晚风来信", "夏天的尾巴", "你在光里", "橘子汽水" } },
    { "旧城回声", 1, 2019, { "旧城回声", "老街的猫", "站台", "失眠的钟" } },
    { "长夜灯火", 1, 2022, { "长夜灯火", "归途", "一盏灯", "等雪来" } },
    { "雨巷与你", 2, 2020, { "雨巷与你", "青石板路", "伞下", "檐上的雨" } },
    { "纸鸢", 2, 2024, { "纸鸢", "风起时", "春日来信", "桃花渡" } },
    { "荒原列车", 3, 2018, { "荒原列车", "向北", "公路电台", "远方的火" } },
    { "海风少年", 4, 2022, { "海风少年", "潮汐日记", "白色球鞋", "黄昏海岸" } },
    { "Paper Lanterns", 5, 2020, { "Paper Lanterns", "Slow Motion City", "Letters to June", "Quiet Fireworks" } },
    { "Midnight Harbor", 5, 2023, { "Midnight Harbor", "Neon Tide", "Last Train Home", "Glass Bridges" } },
    { "Golden Hour Radio", 6, 2021,
        { "Golden Hour Radio", "Sunflower Static", "Runaway Summer", "Honey and Thunder" } },
    { "Low Tide Lights", 7, 2024, { "Low Tide Lights", "Salt and Silver", "Northern Drive", "Harbor Bells" } },
};

// Songs sung by two singers: (song index, second singer).
const std::pair<int, int> duets[] = { { 5, 1 }, { 17, 0 }, { 29, 3 }, { 41, 5 } };

// Lines are picked by position, so reordering or resizing the pool gives songs other words. A song
// uses up six lines, so the pool needs at least that many.
const char *const chineseLines[] = {
    "风吹过安静的街角",
    "我听见你的心跳",
    "夜色把城市点亮",
    "星星落在你眼里",
    "我们走过长长的路",
    "时间轻轻地流淌",
    "把思念写进信里",
    "月光洒满了窗台",
    "远方有一盏灯火",
    "雨滴敲着旧屋檐",
    "我在原地等你来",
    "天空蓝得像海洋",
    "梦里开满了花朵",
    "你笑起来像晴天",
    "列车穿过了黄昏",
    "海浪拍打着沙滩",
    "我把歌唱给你听",
    "心里的话说不完",
    "路灯一盏一盏亮",
    "晚风吹散了云朵",
    "我们在光里相遇",
    "季节悄悄地更替",
    "记忆像一首老歌",
    "明天会更加温暖",
    "你的名字很好听",
    "走过春夏和秋冬",
    "山那边有座小城",
    "故事还没有写完",
    "城市的灯还亮着",
    "慢慢地靠近你",
    "今夜我不想睡",
    "一起去看日出吧",
};

const char *const englishLines[] = {
    "walking down the empty street",
    "the city lights are calling me",
    "hold on to the summer night",
    "we were dancing in the rain",
    "every star is shining bright",
    "I can hear the ocean breathe",
    "take my hand and let it go",
    "the radio is playing low",
    "paper boats upon the river",
    "follow me across the bridge",
    "we will find our way back home",
    "golden light upon your face",
    "the morning comes so slow",
    "counting clouds above the hills",
    "singing softly to the moon",
    "nothing ever stays the same",
    "let the music carry you",
    "I wrote your name in the sand",
    "the last train leaves at nine",
    "whisper when the lights go down",
    "we are young and we are free",
    "chasing shadows down the road",
    "turn the volume up tonight",
    "all the colors fade to blue",
};

// buildFeaturedPlaylists compares the ids 583 and 587 as text to filter by language. List numbers
// are category * 10 + place, so more than ten names per category would collide with the next one.
struct CategorySeed
{
    const char *id;
    const char *name;
    const char *playlists[6];
};

// The seven categories the player's refresh button picks from, in its order.
const CategorySeed categorySeeds[] = {
    { "0", "推荐", { "今日推荐精选", "新歌速递", "耳机里的小宇宙", "午后的慢时光", "通勤路上", "周末好心情" } },
    { "587", "华语", { "华语新声", "治愈系华语", "民谣与远方", "城市情歌", "独立乐队精选", "温柔女声" } },
    { "583", "欧美",
        { "Western Pop Picks", "Indie Evening", "Acoustic Mornings", "Road Trip Anthems", "Dreamy Synths",
            "Chill Vibes" } },
    { "20", "夜晚", { "深夜电台", "失眠时听", "一个人的夜", "星空下", "雨夜独白", "凌晨三点" } },
    { "577", "轻松", { "咖啡馆背景乐", "读书时光", "放空一下", "晴天散步", "安静工作", "午睡好眠" } },
    { "12", "运动", { "跑步节拍", "健身燃脂", "骑行出发", "动起来", "晨跑计划", "热血青春" } },
    { "35", "怀旧", { "老歌新唱", "青春回忆录", "那些年的旋律", "旧时光", "经典重温", "磁带里的声音" } },
};

// userPlaylist repeats the lengths of these two arrays as 12 and 5. They give 60 different names
// before the sequence starts again.
const char *const userPlaylistPrefixes[]
    = { "私藏", "循环", "安静", "快乐", "深夜", "周末", "通勤", "学习", "雨天", "夏日", "冬日", "旅行" };
const char *const userPlaylistSuffixes[] = { "歌单", "精选", "合集", "时光", "电台" };

// playlist() looks for this owner only among the categories, so it must differ from every real
// user id.
constexpr qint64 featuredOwner = 90000;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString md5Hex(const QString &input)
{
    return QString::fromLatin1(QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Six lines from the pool around the title sung twice, as the chorus.
QList<QStringList> lyricOfSong(const QString &title, bool english, DemoRandom &random)
{
    QStringList pool;
    if (english) {
        for (const char *line : englishLines)
            pool.append(text(line));
    } else {
        for (const char *line : chineseLines)
            pool.append(text(line));
    }
    QList<QStringList> lines;
    for (int i = 0; i < 8; ++i) {
        if (i == 3 || i == 7) {
            lines.append(splitIntoSungWords(english ? title.toLower() : title));
            continue;
        }
        // takeAt removes the line, so no pool entry comes twice in a song, and the upper bound has
        // to shrink with the pool.
        lines.append(splitIntoSungWords(pool.takeAt(random.bounded(0, int(pool.size()) - 1))));
    }
    return lines;
}

QList<int> shuffledSongs(int songCount, DemoRandom &random)
{
    QList<int> order;
    for (int i = 0; i < songCount; ++i)
        order.append(i);
    // Fisher-Yates from the back: slot i swaps with a slot at or before it and is then final.
    for (int i = songCount - 1; i > 0; --i)
        order.swapItemsAt(i, random.bounded(0, i));
    return order;
}

// The pointer leads into the caller's list, which must outlive it. No match gives null.
template <typename T, typename Predicate> const T *findFirst(const QList<T> &list, Predicate matches)
{
    const auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? nullptr : &*it;
}

// An empty needle is contained in every text, so an empty keyword matches the whole catalogue.
bool containsFolded(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace

DemoCatalogue::DemoCatalogue(bool withToneSongs)
{
    for (const char *name : singerSeeds)
        m_singers.append(text(name));
    buildSongs();
    buildFeaturedPlaylists();
    // After the playlists, which keep to the real songs.
    if (withToneSongs)
        buildToneSongs();
}

// Continues the numbering after the table: the two songs become 48 and 49. As they sit in m_songs,
// search, topSongs and user playlists cover them too, and the longer list also changes how user
// playlists are shuffled.
void DemoCatalogue::buildToneSongs()
{
    const int albumId = int(m_albums.size());
    m_albums.append({ albumId, QStringLiteral("测试音"), 0, 2026 });
    for (const auto &[name, pitch] : { std::pair { "每秒一响 A5", 81 }, std::pair { "每秒一响 E5", 76 } }) {
        DemoSong song;
        song.index = int(m_songs.size());
        song.hash = md5Hex(QStringLiteral("korvel-demo-tones:%1").arg(pitch));
        song.title = QString::fromUtf8(name);
        song.singers = { 0 };
        song.album = albumId;
        song.lyricId = QString::number(300000 + song.index);
        song.lyricAccessKey = md5Hex(song.hash + QStringLiteral(":lyric"));
        song.score = tonePerSecond(pitch, toneSongLengthMs);
        m_songs.append(song);
        ++m_toneSongCount;
    }
}

void DemoCatalogue::buildSongs()
{
    int albumId = 0;
    for (const AlbumSeed &seed : albumSeeds) {
        m_albums.append({ albumId, text(seed.name), seed.singer, seed.year });
        for (const char *title : seed.titles) {
            DemoSong song;
            song.index = int(m_songs.size());
            song.hash = md5Hex(QStringLiteral("korvel-demo-song:%1").arg(song.index));
            song.title = text(title);
            song.singers = { seed.singer };
            song.album = albumId;
            song.english = seed.singer >= 5;
            // One generator per song, seeded with its index, keeps songs independent: changing one
            // title leaves the play counts and scores of the others alone.
            DemoRandom random(quint64(song.index) * 2654435761ULL + 17);
            song.playCount = 20000 + random.bounded(0, 3000000);
            song.lyricId = QString::number(300000 + song.index);
            song.lyricAccessKey = md5Hex(song.hash + QStringLiteral(":lyric"));
            song.score = composeSong(random.next(), lyricOfSong(song.title, song.english, random));
            m_songs.append(song);
        }
        ++albumId;
    }
    // Runs after the loop because the indexes refer to the finished list. The second singer is
    // appended, so the album's singer stays first: { 5, 1 } adds singer 1 to song 5 of singer 0.
    for (const auto &[songIndex, singer] : duets)
        m_songs[songIndex].singers.append(singer);
}

void DemoCatalogue::buildFeaturedPlaylists()
{
    int categoryNumber = 0;
    for (const CategorySeed &seed : categorySeeds) {
        FeaturedCategory category { text(seed.id), text(seed.name), {} };
        DemoRandom random(quint64(categoryNumber) * 7777 + 5);
        int number = 0;
        for (const char *name : seed.playlists) {
            ++number;
            DemoPlaylist playlist;
            // Unique over all categories: the fourth list of category 2 gets 24, hence
            // collection_3_90000_24_0 and special id 500024.
            const int listNumber = categoryNumber * 10 + number;
            playlist.id = QStringLiteral("collection_3_%1_%2_0").arg(featuredOwner).arg(listNumber);
            playlist.specialId = 500000 + listNumber;
            playlist.name = text(name);
            playlist.playCount = 5000 + random.bounded(0, 9000000);
            playlist.tags = { category.name, number % 2 ? QStringLiteral("精选") : QStringLiteral("心情") };
            const bool onlyEnglish = category.id == QLatin1String("583");
            const bool onlyChinese = category.id == QLatin1String("587");
            // Walks all songs in shuffled order, skips the wrong language and fills the list up to
            // a target. The target is only a maximum: list 24 aims at 18 + 24 % 13 = 29 songs, but
            // just the 16 English ones qualify.
            for (int index : shuffledSongs(int(m_songs.size()), random)) {
                const bool english = m_songs[index].english;
                if ((onlyEnglish && !english) || (onlyChinese && english))
                    continue;
                if (playlist.songs.size() < 18 + listNumber % 13)
                    playlist.songs.append(index);
            }
            playlist.intro = QStringLiteral("%1 · 由 Korvel 演示服务精选的%2首歌曲，适合每一个想听音乐的时刻。")
                                 .arg(category.name)
                                 .arg(playlist.songs.size());
            category.playlists.append(playlist);
        }
        m_categories.append(category);
        ++categoryNumber;
    }
}

const DemoSong *DemoCatalogue::songByHash(const QString &hash) const
{
    return findFirst(
        m_songs, [&hash](const DemoSong &song) { return song.hash.compare(hash, Qt::CaseInsensitive) == 0; });
}

const DemoSong *DemoCatalogue::songByLyricId(const QString &lyricId) const
{
    return findFirst(m_songs, [&lyricId](const DemoSong &song) { return song.lyricId == lyricId; });
}

QStringList DemoCatalogue::singerNameList(const DemoSong &song) const
{
    QStringList names;
    for (int singer : song.singers)
        names.append(m_singers[singer]);
    return names;
}

QString DemoCatalogue::singerNames(const DemoSong &song, const QString &separator) const
{
    return singerNameList(song).join(separator);
}

QList<const DemoSong *> DemoCatalogue::topSongs() const
{
    QList<const DemoSong *> top;
    for (const DemoSong &song : m_songs)
        top.append(&song);
    // Stable, so songs with equal play counts keep their catalogue order.
    std::stable_sort(
        top.begin(), top.end(), [](const DemoSong *a, const DemoSong *b) { return a->playCount > b->playCount; });
    return top;
}

const FeaturedCategory *DemoCatalogue::category(const QString &id) const
{
    return findFirst(m_categories, [&id](const FeaturedCategory &category) { return category.id == id; });
}

std::optional<DemoPlaylist> DemoCatalogue::playlist(const QString &globalCollectionId) const
{
    // The digit limits serve as the range check: ten digits fit qint64 and four fit int, so
    // neither conversion below can overflow.
    static const QRegularExpression pattern(QStringLiteral("^collection_3_(\\d{1,10})_(\\d{1,4})_0$"));
    const QRegularExpressionMatch match = pattern.match(globalCollectionId);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 owner = match.captured(1).toLongLong();
    const int number = match.captured(2).toInt();
    if (owner == featuredOwner) {
        for (const FeaturedCategory &category : m_categories) {
            if (const DemoPlaylist *playlist = findFirst(category.playlists,
                    [&globalCollectionId](const DemoPlaylist &p) { return p.id == globalCollectionId; }))
                return *playlist;
        }
        return std::nullopt;
    }
    // No list is stored for a user, so any positive owner gets an answer here as long as the
    // number is within 1 to userPlaylistCount.
    if (owner <= 0 || number < 1 || number > userPlaylistCount)
        return std::nullopt;
    return userPlaylist(owner, number);
}

QList<DemoPlaylist> DemoCatalogue::userPlaylists(qint64 userId) const
{
    QList<DemoPlaylist> playlists;
    for (int number = 1; number <= userPlaylistCount; ++number)
        playlists.append(userPlaylist(userId, number));
    return playlists;
}

// Works from userId and number, seeding its generator with both, so userPlaylists and playlist()
// agree on a list without storing it. number must be at least 1, or the name index would be
// negative.
DemoPlaylist DemoCatalogue::userPlaylist(qint64 userId, int number) const
{
    DemoPlaylist playlist;
    playlist.id = QStringLiteral("collection_3_%1_%2_0").arg(userId).arg(number);
    playlist.specialId = number;
    playlist.ownerUserId = userId;
    // List 2 gives variant 0, the first prefix and suffix; list 14 gives variant 12, the first
    // prefix again with the second suffix.
    const int variant = number - 2;
    playlist.name = number == 1
        ? QStringLiteral("我喜欢")
        : text(userPlaylistPrefixes[variant % 12]) + text(userPlaylistSuffixes[(variant / 12) % 5]);
    playlist.intro = QStringLiteral("我的歌单");
    DemoRandom random(quint64(userId) * 1000003ULL + quint64(number));
    // Every fifth list is long enough that its songs arrive in several pages.
    const int songCount = number == 1 ? int(m_songs.size()) : number % 5 == 0 ? 45 + number % 4 : 6 + (number * 7) % 38;
    // List 5 gets 45 + 5 % 4 = 46 songs, list 7 gets 6 + 49 % 38 = 17. mid() stops at the end if
    // fewer exist.
    playlist.songs = shuffledSongs(int(m_songs.size()), random).mid(0, songCount);
    playlist.playCount = random.bounded(0, 500);
    return playlist;
}

// Title matches come before singer and album matches, each group in catalogue order. The else
// keeps a song from being listed twice.
QList<const DemoSong *> DemoCatalogue::search(const QString &keyword) const
{
    QList<const DemoSong *> byTitle;
    QList<const DemoSong *> byOther;
    for (const DemoSong &song : m_songs) {
        if (containsFolded(song.title, keyword))
            byTitle.append(&song);
        else if (containsFolded(singerNames(song, QStringLiteral(" ")), keyword)
            || containsFolded(album(song).name, keyword))
            byOther.append(&song);
    }
    return byTitle + byOther;
}

QList<DemoSuggestion> DemoCatalogue::suggest(const QString &keyword, int limit) const
{
    QList<DemoSuggestion> suggestions;
    // The first offer of a text wins and later equal ones are dropped. Songs arrive by falling
    // play count, so a singer keeps the value of their most played song: 1000000 plays give 10000
    // for the title, 20000 for the singer and 5000 for the album.
    auto offer = [&](const QString &hint, qint64 hot) {
        if (suggestions.size() >= limit || !containsFolded(hint, keyword))
            return;
        for (const DemoSuggestion &existing : suggestions) {
            if (existing.hint == hint)
                return;
        }
        suggestions.append({ hint, hot });
    };
    for (const DemoSong *song : topSongs()) {
        offer(song->title, song->playCount / 100);
        for (const QString &singer : singerNameList(*song))
            offer(singer, song->playCount / 50);
        offer(album(*song).name, song->playCount / 200);
    }
    return suggestions;
}

QStringList DemoCatalogue::hotKeywords() const
{
    QStringList keywords;
    const QList<const DemoSong *> top = topSongs();
    for (int i = 0; i < 8; ++i)
        keywords.append(top[i]->title);
    // Steps of 3 round the eight singers give 0, 3, 6 and 1, so none repeats.
    for (int i = 0; i < 4; ++i)
        keywords.append(m_singers[(i * 3) % m_singers.size()]);
    return keywords;
}

QString DemoCatalogue::krcLyric(const DemoSong &song) const
{
    return buildKrcLyric(
        { song.title, singerNames(song, QStringLiteral("、")), album(song).name, song.hash }, song.score);
}

CoverStyle DemoCatalogue::coverStyle(const QString &coverKey)
{
    // Only song keys take their hue from the number: song-3 gives 3 * 137.508 = 412.524, which
    // wraps to 52. Other keys use the hash. A number too large for int converts to 0 and so gives
    // hue 0.
    static const QRegularExpression songKey(QStringLiteral("^song-(\\d+)$"));
    const QRegularExpressionMatch match = songKey.match(coverKey);
    const quint64 seed = stableHash(coverKey);
    CoverStyle style;
    style.seed = seed;
    // Songs walk round the colour wheel by the golden angle, so neighbouring songs never share a colour.
    style.hue = match.hasMatch() ? int(std::fmod(match.captured(1).toInt() * 137.508, 360.0)) : int(seed % 360);
    // Matches the keys made by DemoUser::avatarKey; renderCoverPng then draws rings whatever the
    // seed.
    style.round = coverKey.startsWith(QLatin1String("avatar-"));
    return style;
}

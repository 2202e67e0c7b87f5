/*
 * Holds the songs of the queue as a list model, together with the row of the current song and the
 * play order. A song is identified by its hash, which is how the play order knows it, while views
 * and callers use rows. Changes to the list run between the model's begin and end calls, are
 * passed on to m_order, and are then announced by signals; where rows shift, the current row is
 * corrected so that it stays with its song. Saving writes the list and the shuffled order to one
 * JSON file, and loading reads it into a separate structure without touching the queue.
 */
#include "playqueue.h"

#include "songjson.h"

#include "player/wholefilewrite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// The role of each field, in the order of SongInfo.
struct RoleField
{
    PlayQueue::Role role;
    const char *name;
    QString SongInfo::*field;
};

// Both data() and roleNames() read this table, so a field given a role here is named and served
// together. A role left out would have no name for views and would read as an empty value.
constexpr RoleField roleFields[] = {
    { PlayQueue::TitleRole, "title", &SongInfo::title },
    { PlayQueue::SonghashRole, "songhash", &SongInfo::songhash },
    { PlayQueue::UrlRole, "url", &SongInfo::url },
    { PlayQueue::SingernameRole, "singername", &SongInfo::singername },
    { PlayQueue::UnionCoverRole, "union_cover", &SongInfo::union_cover },
    { PlayQueue::AlbumNameRole, "album_name", &SongInfo::album_name },
    { PlayQueue::DurationRole, "duration", &SongInfo::duration },
    { PlayQueue::LyricRole, "lyric", &SongInfo::lyric },
    { PlayQueue::AddedByNicknameRole, "added_by_nickname", &SongInfo::added_by_nickname },
    { PlayQueue::AddedByAvatarRole, "added_by_avatar", &SongInfo::added_by_avatar },
};

const QString songsKey = QStringLiteral("playlist");
const QString currentRowKey = QStringLiteral("currentIndex");
const QString fractionKey = QStringLiteral("percent");
const QString shuffledKey = QStringLiteral("shuffleOrder");
const QString heardKey = QStringLiteral("shuffleHeard");

} // namespace

PlayQueue::PlayQueue(QObject *parent)
    : QAbstractListModel(parent)
{ }

int PlayQueue::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a song has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : count();
}

QVariant PlayQueue::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, out of range or below a parent, so that at() gets a row
    // that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SongInfo &song = m_songs.at(index.row());
    if (role == Qt::DisplayRole)
        return song.title;
    for (const RoleField &entry : roleFields) {
        if (entry.role == role)
            return song.*entry.field;
    }
    return {};
}

QHash<int, QByteArray> PlayQueue::roleNames() const
{
    QHash<int, QByteArray> names;
    for (const RoleField &entry : roleFields)
        names.insert(entry.role, entry.name);
    return names;
}

// The row is stored and the play order told before the signal, so a receiver that asks for the
// next row gets the answer for the new song. Setting -1 leaves the order where it was, and play
// can go on from there.
void PlayQueue::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    if (isRow(row))
        m_order.songBecameCurrent(m_songs.at(row).songhash);
    Q_EMIT currentRowChanged(row);
}

QStringList PlayQueue::hashes() const
{
    QStringList list;
    list.reserve(m_songs.size());
    for (const SongInfo &song : m_songs)
        list << song.songhash;
    return list;
}

// Without a current song the hash is empty, and a new shuffle then counts no song as heard.
void PlayQueue::setPlayMode(PlayOrder::Mode mode)
{
    m_order.setMode(mode, hashes(), currentSong() ? currentSong()->songhash : QString());
}

// Gives a row but does not make it current; the caller does that with setCurrentRow. In shuffle
// the call may begin a new round, which is why it is not const.
int PlayQueue::nextRow(PlayOrder::Reason reason)
{
    return m_order.nextRow(hashes(), m_currentRow, reason);
}

int PlayQueue::previousRow() const
{
    return m_order.previousRow(hashes(), m_currentRow);
}

bool PlayQueue::append(const SongInfo &song)
{
    // A hash may be in the queue once: rowOf and the play order find a song by it and could not
    // tell two apart.
    if (rowOf(song.songhash) >= 0)
        return false;
    beginInsertRows(QModelIndex(), count(), count());
    m_songs.append(song);
    endInsertRows();
    m_order.songAdded(song.songhash);
    Q_EMIT countChanged();
    return true;
}

bool PlayQueue::insertNext(const SongInfo &song)
{
    if (rowOf(song.songhash) >= 0)
        return false;
    // With row 2 current the song goes to row 3; with none current (-1) it goes to row 0.
    const int row = qBound(0, m_currentRow + 1, count());
    beginInsertRows(QModelIndex(), row, row);
    m_songs.insert(row, song);
    endInsertRows();
    m_order.songAdded(song.songhash);
    Q_EMIT countChanged();
    // The current song is before the new row (or there is none): its row stays.
    return true;
}

void PlayQueue::removeRow(int row)
{
    if (!isRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // Done before the song leaves m_songs, because its hash is read from there.
    m_order.songRemoved(m_songs.at(row).songhash);
    m_songs.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    // songRemoved has already stepped the order back if this song was heard, so setting -1 keeps
    // the next song next. A row above the current one moves it up: current 4 becomes 3 when row 1
    // goes, and the song stays the same.
    if (row == m_currentRow)
        setCurrentRow(-1);
    else if (row < m_currentRow)
        setCurrentRow(m_currentRow - 1);
}

PlayQueue::Removal PlayQueue::removeRows(QList<int> rows)
{
    // The steps below need valid rows, ascending and without repeats: neighbours are found by a
    // difference of 1, and the size is reported as the number removed.
    rows.removeIf([this](int row) { return !isRow(row); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Removal removal;
    if (rows.isEmpty())
        return removal;
    const int current = m_currentRow;
    removal.removed = int(rows.size());
    removal.currentRemoved = rows.contains(current);
    // From the bottom up, a run of neighbouring rows at a time, so that each step's rows are those of the list then.
    for (qsizetype last = rows.size() - 1; last >= 0;) {
        // Rows 2, 3 and 5 go in two steps, first 5 alone and then 2 to 3. Removing 5 first leaves
        // the numbers of 2 and 3 valid.
        qsizetype first = last;
        while (first > 0 && rows.at(first - 1) == rows.at(first) - 1)
            --first;
        beginRemoveRows(QModelIndex(), rows.at(first), rows.at(last));
        for (qsizetype i = last; i >= first; --i) {
            m_order.songRemoved(m_songs.at(rows.at(i)).songhash);
            m_songs.removeAt(rows.at(i));
        }
        endRemoveRows();
        last = first - 1;
    }
    Q_EMIT countChanged();
    // Counted against the row from before the removal: with 2, 3 and 5 gone, a current row 4
    // becomes 2.
    const int removedBefore = int(std::count_if(rows.cbegin(), rows.cend(), [current](int row) { return row < current; }));
    if (!removal.currentRemoved) {
        if (current >= 0)
            setCurrentRow(current - removedBefore);
        return removal;
    }
    setCurrentRow(-1);
    // The play order goes on as from the last song left before the one that went: the song after it, or what the
    // mode does after the end of the queue.
    const int before = current - removedBefore - 1;
    // With rows 2, 3 and 5 of seven gone and 3 current, before is 3 - 1 - 1 = 1, so Loop gives row
    // 2, which was row 4. If row 0 was current, before is -1 and play starts at the new row 0.
    // Shuffle goes by its own order instead. Reason::User keeps RepeatOne from repeating the
    // neighbour.
    removal.following = m_order.nextRow(hashes(), before, PlayOrder::Reason::User);
    return removal;
}

bool PlayQueue::moveRow(int from, int to)
{
    if (!isRow(from) || !isRow(to) || from == to)
        return false;
    // The model's destination is the row the song goes before, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_songs.move(from, to);
    endMoveRows();
    // The current row follows its song: with 3 current, a move from 1 to 4 makes it 2, and a move
    // from 4 to 1 makes it 4. The shuffled order holds hashes, so it needs no change.
    if (m_currentRow == from)
        setCurrentRow(to);
    else if (from < m_currentRow && to >= m_currentRow)
        setCurrentRow(m_currentRow - 1);
    else if (from > m_currentRow && to <= m_currentRow && m_currentRow >= 0)
        setCurrentRow(m_currentRow + 1);
    return true;
}

void PlayQueue::clear()
{
    if (!m_songs.isEmpty()) {
        beginResetModel();
        m_songs.clear();
        endResetModel();
        m_order.queueReplaced({});
        Q_EMIT countChanged();
    }
    // Outside the check, so that the current row is reset even if the list was empty already.
    setCurrentRow(-1);
}

void PlayQueue::replace(const QList<SongInfo> &songs)
{
    // Taken before the list is exchanged, since the old row may hold another song afterwards.
    const QString currentHash = currentSong() ? currentSong()->songhash : QString();
    const int oldCount = count();
    beginResetModel();
    m_songs = songs;
    endResetModel();
    m_order.queueReplaced(hashes());
    if (oldCount != count())
        Q_EMIT countChanged();
    if (!currentHash.isEmpty()) {
        const int row = rowOf(currentHash);
        if (row >= 0)
            setCurrentRow(row);
    }
}

int PlayQueue::replaceWithNoneCurrent(const QList<SongInfo> &songs)
{
    QList<SongInfo> unique;
    unique.reserve(songs.size());
    QSet<QString> seen;
    // The first of several songs with the same hash stays: A B A becomes A B, and 2 is returned.
    for (const SongInfo &song : songs) {
        if (!seen.contains(song.songhash)) {
            seen.insert(song.songhash);
            unique.append(song);
        }
    }
    const int oldCount = count();
    const int oldRow = m_currentRow;
    beginResetModel();
    m_songs = std::move(unique);
    // Set inside the reset and not through setCurrentRow, so that views reading the model again at
    // its end find no current row left from the old list. The signal follows below, once the order
    // matches too.
    m_currentRow = -1;
    endResetModel();
    // As after clear() and an append of each song: the shuffled order starts afresh with these songs.
    m_order.queueReplaced({});
    m_order.queueReplaced(hashes());
    if (oldCount != count())
        Q_EMIT countChanged();
    if (oldRow != -1)
        Q_EMIT currentRowChanged(-1);
    return count();
}

void PlayQueue::setUrl(const QString &songhash, const QString &url)
{
    setField(songhash, &SongInfo::url, url, UrlRole);
}

void PlayQueue::setLyric(const QString &songhash, const QString &lyric)
{
    setField(songhash, &SongInfo::lyric, lyric, LyricRole);
}

// An unknown hash or an equal value ends here without a signal. Otherwise dataChanged names the
// one row and role, so views need not read the rest again.
void PlayQueue::setField(const QString &songhash, QString SongInfo::*field, const QString &value, int role)
{
    const int row = rowOf(songhash);
    if (row < 0 || m_songs.at(row).*field == value)
        return;
    m_songs[row].*field = value;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, { role });
}

bool PlayQueue::save(const QString &path, int currentRow, double fraction) const
{
    QJsonArray songs;
    for (const SongInfo &song : m_songs)
        songs.append(songToJson(song));
    QJsonObject root { { songsKey, songs }, { currentRowKey, currentRow }, { fractionKey, fraction } };
    // Other modes keep no order, so the two keys are left out and load() then reports an empty
    // order with heard -1.
    if (m_order.mode() == PlayOrder::Mode::Shuffle) {
        root.insert(shuffledKey, QJsonArray::fromStringList(m_order.shuffled()));
        root.insert(heardKey, m_order.heard());
    }
    return Playback::writeWholeFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact))
        == Playback::WholeFileWrite::Written;
}

PlayQueue::LoadResult PlayQueue::load(const QString &path, Stored &stored)
{
    // Cleared first, so that a file that is missing or garbled leaves nothing from an earlier
    // load.
    stored = Stored();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Missing;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QJsonArray songs;
    if (document.isObject()) {
        const QJsonObject root = document.object();
        songs = root.value(songsKey).toArray();
        const QJsonValue row = root.value(currentRowKey);
        // A missing value, a text or a fraction such as 2.5 reads as -1, no current song.
        stored.currentRow = row.isDouble() ? row.toInt(-1) : -1;
        stored.fraction = root.value(fractionKey).toDouble(0);
        for (const QJsonValue &songhash : root.value(shuffledKey).toArray())
            stored.shuffled << songhash.toString();
        stored.heard = root.value(heardKey).toInt(-1);
    } else if (document.isArray()) {
        // A bare array holds songs alone; the row, the fraction and the order keep their initial
        // values.
        songs = document.array();
    } else {
        return LoadResult::Garbled;
    }
    for (const QJsonValue &element : std::as_const(songs)) {
        if (element.isObject())
            stored.songs.append(songFromJson(element.toObject()));
    }
    return LoadResult::Loaded;
}

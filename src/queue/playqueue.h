// A play queue: songs in play order, at most one per song hash, and the row of the current song. A list model whose
// roles are the song record's field names, so that a list view reads `title`, `songhash`, ... of each row. The
// player has two: the user's own queue and the mirror of a listen-together room's list.
#pragma once

#include "playorder.h"
#include "songinfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PlayQueue : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player's queues are made at start-up")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)

public:
    // One role per field of SongInfo, named as the field.
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SonghashRole,
        UrlRole,
        SingernameRole,
        UnionCoverRole,
        AlbumNameRole,
        DurationRole,
        LyricRole,
        AddedByNicknameRole,
        AddedByAvatarRole,
    };
    Q_ENUM(Role)

    // What the queue cache file holds: the songs, the current row and how far its song had played.
    struct Stored
    {
        QList<SongInfo> songs;
        int currentRow = -1;
        double fraction = 0;
        // The shuffled order as song hashes, and the index in it of the last song heard.
        QStringList shuffled;
        int heard = -1;
    };

    explicit PlayQueue(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_songs.size()); }
    bool isEmpty() const { return m_songs.isEmpty(); }
    const QList<SongInfo> &songs() const { return m_songs; }
    const SongInfo &at(int row) const { return m_songs.at(row); }
    bool isRow(int row) const { return row >= 0 && row < m_songs.size(); }
    // The first row with this song hash, or -1.
    int rowOf(const QString &songhash) const { return indexOfSongHash(m_songs, songhash); }

    // -1 when no song is current. A row that has since left the queue reads as no current song.
    int currentRow() const { return m_currentRow; }
    const SongInfo *currentSong() const { return isRow(m_currentRow) ? &m_songs.at(m_currentRow) : nullptr; }
    void setCurrentRow(int row);

    // The song after and before the current one in the play mode's order (see PlayOrder): in 列表循环 after the
    // last comes the first, before the first (or before none) the last. -1 on an empty queue, and after the last
    // song in 顺序播放. The one home of the play order.
    int nextRow(PlayOrder::Reason reason = PlayOrder::Reason::User);
    int previousRow() const;
    // Whether there is a next song for the user to go to.
    bool hasNext() const { return m_order.hasNext(hashes(), m_currentRow); }
    PlayOrder::Mode playMode() const { return m_order.mode(); }
    void setPlayMode(PlayOrder::Mode mode);
    const PlayOrder &playOrder() const { return m_order; }
    // A shuffled order read back from the queue cache file.
    void restoreOrder(const QStringList &shuffled, int heard) { m_order.restore(shuffled, heard, hashes()); }
    QStringList hashes() const;

    // Adds the song at the end; one whose hash is queued already is not added again. Gives whether it was added.
    bool append(const SongInfo &song);
    // Puts the song right after the current one (first without one); false when its hash is queued already.
    bool insertNext(const SongInfo &song);
    // The current row follows its song when an earlier one goes, and becomes -1 when its own song goes.
    void removeRow(int row);
    // Several rows at once (rows outside the queue and repeats are left out), the current row following its song as
    // above. When the current song was among them, `following` is the row of the song the play mode gives after it
    // among those left (-1 where the mode stops there, or the queue is empty).
    struct Removal
    {
        int removed = 0;
        bool currentRemoved = false;
        int following = -1;
    };
    Removal removeRows(QList<int> rows);
    // Puts the song of row `from` at row `to` (a row of the queue as it is), the others closing up; the current row
    // follows its song. False when either is outside the queue or they are the same.
    bool moveRow(int from, int to);
    void clear();
    // The whole list at once; the current song keeps its row by hash, or the row stays as it was.
    void replace(const QList<SongInfo> &songs);
    // The whole list at once with no song current, as if the queue were cleared and the songs appended one by one (a
    // song hash that comes again is left out), in one model change. Gives how many songs the queue holds now.
    int replaceWithNoneCurrent(const QList<SongInfo> &songs);
    // Stores a fetched play URL or lyric in the song's row, wherever it stands by now.
    void setUrl(const QString &songhash, const QString &url);
    void setLyric(const QString &songhash, const QString &lyric);

    // The queue cache file: {"playlist": [songs], "currentIndex": row, "percent": fraction}. Writes whole, beside
    // the old file, so that a crash keeps the previous queue; false when it could not be written.
    // With 随机播放 the shuffled order goes with it ("shuffleOrder", "shuffleHeard").
    bool save(const QString &path, int currentRow, double fraction) const;
    // Reads a file save() wrote, or a bare array of songs as older versions wrote; `stored` is left empty unless the
    // file was read.
    enum class LoadResult { Loaded, Missing, Garbled };
    static LoadResult load(const QString &path, Stored &stored);

Q_SIGNALS:
    void countChanged();
    void currentRowChanged(int row);

private:
    void setField(const QString &songhash, QString SongInfo::*field, const QString &value, int role);

    QList<SongInfo> m_songs;
    int m_currentRow = -1;
    PlayOrder m_order;
};

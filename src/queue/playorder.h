// The play mode of a queue and the order it makes: 列表循环 (wraps at both ends), 单曲循环 (a song that ends starts
// again; next and previous still move), 随机播放 (a shuffled order of the whole queue, each song once before any
// repeats, with the songs heard so far in it for 上一首) and 顺序播放 (stops after the last song). The order is kept
// as song hashes, so that it follows its songs when rows move, and is saved with the queue.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PlayOrder
{
public:
    enum class Mode { Loop, RepeatOne, Shuffle, Sequential };
    // Why the next song is asked for: the user asked, or the current song came to its end.
    enum class Reason { User, SongEnded };

    Mode mode() const { return m_mode; }
    // Turning shuffle on shuffles the queue with the current song first; turning it off leaves the queue order, so
    // that play continues in queue order from the current song.
    void setMode(Mode mode, const QStringList &queue, const QString &current);

    // The mode's names as the settings store keeps them ("loop", "repeatOne", "shuffle", "sequential"); an unknown
    // name reads as Loop.
    static QString modeKey(Mode mode);
    static Mode modeFromKey(const QString &key);
    // The mode after this one on the play-mode button: 列表循环 → 单曲循环 → 随机播放 → 顺序播放 → 列表循环.
    static Mode following(Mode mode);

    // The row after and before the current one (-1: none) in the queue `queue`, or -1 where the mode stops there.
    int nextRow(const QStringList &queue, int currentRow, Reason reason);
    int previousRow(const QStringList &queue, int currentRow) const;
    // Whether nextRow(User) would give a song: false only on the last song of 顺序播放 (and an empty queue).
    bool hasNext(const QStringList &queue, int currentRow) const;

    // The queue changed; the shuffled order follows. A song the user picks out of order becomes the next heard one.
    void songBecameCurrent(const QString &songhash);
    void songAdded(const QString &songhash);
    void songRemoved(const QString &songhash);
    // The whole queue was replaced: songs that left go, new ones join what is left to hear.
    void queueReplaced(const QStringList &queue);

    // The shuffled order and how far it has been heard (index of the current song in it, -1 before the first).
    const QStringList &shuffled() const { return m_order; }
    int heard() const { return m_heard; }
    // A saved order: kept where it matches the queue, the queue's other songs joining what is left to hear.
    void restore(const QStringList &order, int heard, const QStringList &queue);

private:
    void reshuffle(const QStringList &queue, const QString &first);
    static int rowIn(const QStringList &queue, const QString &songhash) { return int(queue.indexOf(songhash)); }

    Mode m_mode = Mode::Loop;
    QStringList m_order;
    int m_heard = -1;
};

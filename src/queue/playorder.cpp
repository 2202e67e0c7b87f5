/*
 * Works out which row is played after or before the current one. Loop, RepeatOne and Sequential
 * find it from the row and the reason; Shuffle walks m_order, in which m_heard marks the current
 * song's place. Asking for a row does not move m_heard on to that song: songBecameCurrent does so
 * once the song is current. Songs added, removed or replaced have to be reported as well, so that
 * the order keeps matching the queue.
 */
#include "playorder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <iterator>

namespace {

struct ModeName
{
    PlayOrder::Mode mode;
    const char *key;
};

// In the order of the play-mode button.
constexpr ModeName modeNames[] = {
    { PlayOrder::Mode::Loop, "loop" },
    { PlayOrder::Mode::RepeatOne, "repeatOne" },
    { PlayOrder::Mode::Shuffle, "shuffle" },
    { PlayOrder::Mode::Sequential, "sequential" },
};

// A place in [from, to] at random.
int randomPlace(int from, int to)
{
    // bounded() leaves out its upper limit, hence to + 1: from 2 to 4 gives 2, 3 or 4.
    return from >= to ? from : int(QRandomGenerator::global()->bounded(from, to + 1));
}

} // namespace

QString PlayOrder::modeKey(Mode mode)
{
    for (const ModeName &name : modeNames) {
        if (name.mode == mode)
            return QString::fromLatin1(name.key);
    }
    return QString::fromLatin1(modeNames[0].key);
}

PlayOrder::Mode PlayOrder::modeFromKey(const QString &key)
{
    for (const ModeName &name : modeNames) {
        if (key == QLatin1String(name.key))
            return name.mode;
    }
    return Mode::Loop;
}

PlayOrder::Mode PlayOrder::following(Mode mode)
{
    const auto at = std::find_if(std::begin(modeNames), std::end(modeNames),
                                 [mode](const ModeName &name) { return name.mode == mode; });
    // The last mode wraps to the first, and a mode that is not in the table goes there too.
    const auto next = at == std::end(modeNames) || std::next(at) == std::end(modeNames) ? std::begin(modeNames)
                                                                                         : std::next(at);
    return next->mode;
}

void PlayOrder::setMode(Mode mode, const QStringList &queue, const QString &current)
{
    // Setting Shuffle again keeps the order and how far it was heard.
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode == Mode::Shuffle)
        reshuffle(queue, current);
    else {
        m_order.clear();
        m_heard = -1;
    }
}

void PlayOrder::reshuffle(const QStringList &queue, const QString &first)
{
    QStringList rest = queue;
    // Taken out so that the shuffle cannot move it; it goes in front below if the queue has it.
    // Otherwise m_heard stays -1 and the whole order is still to be heard.
    rest.removeAll(first);
    std::shuffle(rest.begin(), rest.end(), *QRandomGenerator::global());
    m_order.clear();
    m_heard = -1;
    if (!first.isEmpty() && queue.contains(first)) {
        m_order << first;
        m_heard = 0;
    }
    m_order << rest;
}

int PlayOrder::nextRow(const QStringList &queue, int currentRow, Reason reason)
{
    if (queue.isEmpty())
        return -1;
    const bool hasCurrent = currentRow >= 0 && currentRow < queue.size();
    switch (m_mode) {
    case Mode::RepeatOne:
        if (reason == Reason::SongEnded && hasCurrent)
            return currentRow;
        [[fallthrough]];
    case Mode::Loop:
        // Of three songs, row 2 wraps to 0; with no current song, play starts at 0 as well.
        return !hasCurrent || currentRow + 1 >= queue.size() ? 0 : currentRow + 1;
    case Mode::Sequential:
        if (!hasCurrent)
            return 0;
        return currentRow + 1 < queue.size() ? currentRow + 1 : -1;
    case Mode::Shuffle:
        break;
    }
    if (m_heard + 1 >= m_order.size()) {
        // Every song was heard once: a new round, which does not begin with the song just heard.
        const QString last = hasCurrent ? queue.at(currentRow) : QString();
        reshuffle(queue, last);
        // The song just heard sits at place 0 of the new round, so place 1 follows. Asking again
        // before the song changes gives the same row, since m_heard is still 0 then.
        if (m_heard == 0) // a single song follows itself
            return rowIn(queue, m_order.at(m_order.size() > 1 ? 1 : 0));
    }
    const int next = qMax(0, m_heard + 1);
    return next < m_order.size() ? rowIn(queue, m_order.at(next)) : -1;
}

int PlayOrder::previousRow(const QStringList &queue, int currentRow) const
{
    if (queue.isEmpty())
        return -1;
    if (m_mode == Mode::Shuffle) {
        // Back through the songs heard in this order; before the first of them, the first again.
        if (m_heard > 0 && m_heard < m_order.size())
            return rowIn(queue, m_order.at(m_heard - 1));
        const int first = m_order.isEmpty() ? -1 : rowIn(queue, m_order.first());
        return first >= 0 ? first : (currentRow >= 0 && currentRow < queue.size() ? currentRow : 0);
    }
    // Row 0, or no current song, goes to the last row: of three songs, that is row 2.
    return currentRow <= 0 || currentRow > queue.size() ? int(queue.size()) - 1 : currentRow - 1;
}

bool PlayOrder::hasNext(const QStringList &queue, int currentRow) const
{
    if (queue.isEmpty())
        return false;
    return m_mode != Mode::Sequential || currentRow < 0 || currentRow + 1 < queue.size();
}

void PlayOrder::songBecameCurrent(const QString &songhash)
{
    if (m_mode != Mode::Shuffle || songhash.isEmpty())
        return;
    // The current song at a new row, as after a move in the queue, changes nothing in the order.
    if (m_heard >= 0 && m_heard < m_order.size() && m_order.at(m_heard) == songhash)
        return;
    if (m_heard + 1 < m_order.size() && m_order.at(m_heard + 1) == songhash) {
        ++m_heard;
        return;
    }
    if (m_heard > 0 && m_heard - 1 < m_order.size() && m_order.at(m_heard - 1) == songhash) {
        --m_heard; // 上一首
        return;
    }
    // Picked out of order: it is heard next, and the heard songs stay behind it for 上一首.
    const int at = int(m_order.indexOf(songhash));
    // In A B C D with m_heard 2, picking A first leaves B C D with m_heard 1, then gives B C A D
    // with m_heard 2. Without the step back, A would land one place too far.
    if (at >= 0) {
        m_order.removeAt(at);
        if (at <= m_heard)
            --m_heard;
    }
    m_order.insert(m_heard + 1, songhash);
    ++m_heard;
}

void PlayOrder::songAdded(const QString &songhash)
{
    if (m_mode != Mode::Shuffle || m_order.contains(songhash))
        return;
    // Somewhere in what is left to hear.
    m_order.insert(randomPlace(m_heard + 1, int(m_order.size())), songhash);
}

void PlayOrder::songRemoved(const QString &songhash)
{
    const int at = int(m_order.indexOf(songhash));
    if (at < 0)
        return;
    m_order.removeAt(at);
    // The current song gone, the song after it in the order is still the next one.
    if (at <= m_heard)
        --m_heard;
}

void PlayOrder::queueReplaced(const QStringList &queue)
{
    if (m_mode != Mode::Shuffle)
        return;
    restore(m_order, m_heard, queue);
}

// The mode has to be Shuffle before a saved order is restored; in the other modes the call does
// nothing.
void PlayOrder::restore(const QStringList &order, int heard, const QStringList &queue)
{
    if (m_mode != Mode::Shuffle)
        return;
    // Built aside because queueReplaced passes m_order itself as the order to read. A B C D with
    // heard 2 and B gone becomes A C D with heard 1. If C is gone instead, heard falls back to B.
    QStringList kept;
    int keptHeard = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (!queue.contains(order.at(i)) || kept.contains(order.at(i)))
            continue;
        kept << order.at(i);
        if (i <= heard)
            keptHeard = int(kept.size()) - 1;
    }
    m_order = kept;
    m_heard = keptHeard;
    for (const QString &songhash : queue)
        songAdded(songhash);
}

/*
 * Stores bytes in whatever order they arrive and hands them to a reader that may block for them.
 * writeAt() puts data into the store and records its range; readAt() serves from those ranges or
 * sleeps on m_arrived. One mutex guards the store, the ranges and the flags, and each change a
 * sleeping reader could care about wakes it to check again. The first time a read has to wait it
 * emits readerWaiting(), which tells a listener where bytes are needed.
 */
#include "audiostream.h"

#include <QFileDevice>
#include <QMutexLocker>

AudioStream::AudioStream(std::unique_ptr<QIODevice> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{ }

AudioStream::~AudioStream()
{
    drop();
}

void AudioStream::setTotalSize(qint64 size)
{
    QMutexLocker lock(&m_mutex);
    m_totalSize = size;
    // A reader waiting at 5000 when the size becomes 5000 is now at the end and returns 0.
    m_arrived.wakeAll();
}

bool AudioStream::writeAt(qint64 offset, const QByteArray &data)
{
    // The lock covers the seek as well as the write, because readAt() moves the position of the
    // same store.
    QMutexLocker lock(&m_mutex);
    if (!m_store->seek(offset) || m_store->write(data) != data.size())
        return false;
    // A file is flushed so that a later read through the same handle (and anyone opening it) sees the bytes.
    if (auto *file = qobject_cast<QFileDevice *>(m_store.get()); file && !file->flush())
        return false;
    // Recorded only after the bytes are stored and flushed, so a reader is never sent to bytes
    // that are not there. After a failure the range still counts as missing.
    m_ranges.add(offset, offset + data.size());
    m_arrived.wakeAll();
    return true;
}

void AudioStream::endOfData()
{
    QMutexLocker lock(&m_mutex);
    m_ended = true;
    m_arrived.wakeAll();
}

void AudioStream::drop()
{
    QMutexLocker lock(&m_mutex);
    m_dropped = true;
    m_arrived.wakeAll();
}

void AudioStream::wakeReaders()
{
    // Taking the mutex matters even though no state changes: a reader holds it from its check of
    // `cancelled` until it sleeps, so the wake-up cannot fall in between and be lost.
    QMutexLocker lock(&m_mutex);
    m_arrived.wakeAll();
}

void AudioStream::interruptWaitingRead()
{
    QMutexLocker lock(&m_mutex);
    // With nobody waiting nothing is counted, so a later read is not cut short by an old request.
    if (m_waitingAt < 0)
        return;
    ++m_interrupts;
    m_arrived.wakeAll();
}

qint64 AudioStream::totalSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_totalSize;
}

qint64 AudioStream::size() const
{
    QMutexLocker lock(&m_mutex);
    if (m_totalSize >= 0)
        return m_totalSize;
    // With [0, 900) and [1000, 1200) arrived and no declared length, the size is 900: what lies
    // behind the gap does not count.
    return m_ended ? m_ranges.endOfRunFrom(0) : -1;
}

qint64 AudioStream::arrivedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_ranges.arrivedBytes();
}

qint64 AudioStream::runFrom(qint64 offset) const
{
    QMutexLocker lock(&m_mutex);
    return m_ranges.endOfRunFrom(offset) - offset;
}

qint64 AudioStream::firstGap() const
{
    QMutexLocker lock(&m_mutex);
    return m_ranges.endOfRunFrom(0);
}

qint64 AudioStream::nextArrivedAfter(qint64 offset) const
{
    QMutexLocker lock(&m_mutex);
    return m_ranges.nextBegin(offset);
}

bool AudioStream::isWhole() const
{
    QMutexLocker lock(&m_mutex);
    return m_totalSize >= 0 && m_ranges.covers(m_totalSize);
}

bool AudioStream::hasEnded() const
{
    QMutexLocker lock(&m_mutex);
    return m_ended;
}

bool AudioStream::isDropped() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

qint64 AudioStream::waitingAt() const
{
    QMutexLocker lock(&m_mutex);
    return m_waitingAt;
}

qint64 AudioStream::readAt(qint64 offset, char *data, qint64 maxSize, const std::atomic<bool> *cancelled)
{
    QMutexLocker lock(&m_mutex);
    bool waited = false;
    // Each read compares against the count at its own start, so an interrupt needs no reset
    // afterwards.
    const quint64 interrupts = m_interrupts;
    for (;;) {
        if (m_dropped || (cancelled && *cancelled)) {
            if (waited)
                m_waitingAt = -1;
            return -1;
        }
        // Bytes that arrived in the meantime win over the interrupt and are served below.
        if (waited && m_interrupts != interrupts && !m_ranges.contains(offset)) {
            m_waitingAt = -1;
            return 0;
        }
        const bool pastTheEnd = m_totalSize >= 0 && offset >= m_totalSize;
        if (m_ranges.contains(offset) || pastTheEnd || m_ended || maxSize <= 0) {
            if (waited)
                m_waitingAt = -1;
            if (maxSize <= 0 || pastTheEnd)
                return 0;
            // A hole in a song of declared length that nothing will fill any more (the download failed) is an
            // error: taken for the end, the decoder would run on to the end of the song over it.
            if (!m_ranges.contains(offset))
                return m_totalSize >= 0 ? -1 : 0;
            // May be shorter than asked: 4096 bytes wanted at 1000 with [0, 3000) arrived gives
            // 2000.
            const qint64 length = qMin(maxSize, m_ranges.endOfRunFrom(offset) - offset);
            if (!m_store->seek(offset))
                return -1;
            return m_store->read(data, length);
        }
        if (!waited) {
            waited = true;
            m_waitingAt = offset;
            // Emitted without the mutex, because a directly connected slot may call back into the
            // stream and the mutex is not recursive. State may change meanwhile, so the loop
            // checks everything again before sleeping.
            lock.unlock();
            Q_EMIT readerWaiting(offset);
            lock.relock();
            continue;
        }
        // A wake-up only means that something changed, perhaps a range elsewhere, hence the loop.
        m_arrived.wait(&m_mutex);
    }
}

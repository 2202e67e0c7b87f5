#include "audiostream.h"

#include <QFileDevice>
#include <QMutexLocker>
#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr qint64 guiWaitMs = 3000;

} // namespace

AudioStream::AudioStream(std::unique_ptr<QIODevice> store, QObject *parent)
    : QIODevice(parent)
    , m_store(std::move(store))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

AudioStream::~AudioStream()
{
    drop();
}

void AudioStream::setTotalSize(qint64 size)
{
    QMutexLocker lock(&m_mutex);
    m_totalSize = size;
    m_arrived.wakeAll();
}

bool AudioStream::writeAt(qint64 offset, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    if (!m_store->seek(offset) || m_store->write(data) != data.size())
        return false;
    // A file is flushed so that a later read through the same handle (and anyone opening it) sees the bytes.
    if (auto *file = qobject_cast<QFileDevice *>(m_store.get()); file && !file->flush())
        return false;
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

void AudioStream::setGuiReadsMayWait(bool mayWait)
{
    QMutexLocker lock(&m_mutex);
    m_guiReadsMayWait = mayWait;
}

qint64 AudioStream::totalSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_totalSize;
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

qint64 AudioStream::waitingAt() const
{
    QMutexLocker lock(&m_mutex);
    return m_waitingAt;
}

qint64 AudioStream::size() const
{
    QMutexLocker lock(&m_mutex);
    if (m_totalSize >= 0)
        return m_totalSize;
    // Without a declared length the end is known only once the data has ended.
    return m_ended ? m_ranges.endOfRunFrom(0) : -1;
}

qint64 AudioStream::bytesAvailable() const
{
    const qint64 offset = pos();
    const bool onGuiThread = QThread::currentThread() == thread();
    QMutexLocker lock(&m_mutex);
    if (m_dropped)
        return 0;
    const qint64 run = m_ranges.endOfRunFrom(offset) - offset;
    // Where a read does not wait (the backend opening the source on the GUI thread), the end of what has arrived is
    // the end for now: otherwise its probe of an answer it cannot recognise (an error page) asks again and again for
    // the missing bytes, holding the GUI thread at full load until the whole answer is there.
    if (onGuiThread && !m_guiReadsMayWait)
        return run;
    if (m_totalSize >= 0)
        return qMax<qint64>(0, m_totalSize - offset);
    // More may come: the reader must not take this for the end.
    return m_ended ? run : qMax<qint64>(run, 1);
}

qint64 AudioStream::readArrived(char *data, qint64 offset, qint64 maxSize)
{
    const qint64 length = qMin(maxSize, m_ranges.endOfRunFrom(offset) - offset);
    if (!m_store->seek(offset))
        return -1;
    return m_store->read(data, length);
}

qint64 AudioStream::readData(char *data, qint64 maxSize)
{
    const qint64 offset = pos();
    // The backend opens a source on the thread the stream lives on (the GUI thread), probing the header and the
    // tags at the end; a read there does not wait: missing bytes read as the end for now. Only a seek's first
    // reads wait there, and not for long.
    const bool onGuiThread = QThread::currentThread() == thread();
    QMutexLocker lock(&m_mutex);
    const bool mayWait = !onGuiThread || m_guiReadsMayWait;
    const QDeadlineTimer guiDeadline
        = onGuiThread ? QDeadlineTimer(guiWaitMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    bool waited = false;
    for (;;) {
        if (m_dropped) {
            m_waitingAt = -1;
            return -1;
        }
        const bool pastTheEnd = m_totalSize >= 0 && offset >= m_totalSize;
        const bool arrived = m_ranges.contains(offset);
        if (arrived || pastTheEnd || m_ended || !mayWait || maxSize <= 0 || guiDeadline.hasExpired()) {
            const qint64 read = arrived ? readArrived(data, offset, maxSize) : 0;
            if (waited) {
                m_waitingAt = -1;
                lock.unlock();
                Q_EMIT readerResumed();
            }
            return read;
        }
        if (!waited) {
            waited = true;
            m_waitingAt = offset;
            lock.unlock();
            Q_EMIT readerWaiting(offset);
            lock.relock();
            continue;
        }
        m_arrived.wait(&m_mutex, guiDeadline);
    }
}

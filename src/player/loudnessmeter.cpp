/*
 * Measures the integrated loudness of song files by playing them through a silent mpv instance
 * with an ebur128 filter, and remembers the results. measure() queues a path, startNext() runs one
 * worker thread at a time, and the result comes back to this object's thread, where it is stored,
 * saved and announced. The queue and the table of results are touched on that thread alone; the
 * worker shares just the abort flag. Results persist in a JSON file, which load() reads at
 * construction.
 */
#include "loudnessmeter.h"
#include "playbacklog.h"

#include "platform/cachedirectory.h"
#include "platform/libmpv.h"
#include "wholefilewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>


#include <clocale>

namespace {

// Below this an integrated value is the meter's floor (silence), not a song's loudness.
constexpr double silenceLufs = -70.0;

// Ends the mpv instance on every way out of integratedLoudness(), including the early returns.
struct Handle
{
    const Platform::LibMpv *lib = nullptr;
    mpv_handle *mpv = nullptr;
    ~Handle()
    {
        if (mpv)
            lib->mpv_terminate_destroy(mpv);
    }
};

} // namespace

LoudnessMeter::LoudnessMeter(QObject *parent)
    : QObject(parent)
{
    // libmpv reads and writes numbers in the C locale; set here, on the GUI thread, before any measurement.
    std::setlocale(LC_NUMERIC, "C");
    load();
}

QString LoudnessMeter::storePath()
{
    return Platform::cacheDirectory() + QStringLiteral("/loudness.json");
}

// {"<file name>": {"size": <bytes>, "lufs": <loudness>}, ...}; a damaged file or member is measured again.
void LoudnessMeter::load()
{
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A missing or unreadable file leaves the table empty; damaged JSON gives an empty object with
    // the same effect.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString directory = QDir(Platform::cacheDirectory()).absolutePath() + QLatin1Char('/');
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue size = entry.value(QStringLiteral("size"));
        const QJsonValue lufs = entry.value(QStringLiteral("lufs"));
        // Names with a slash would point outside the cache directory. Loudness has to lie above
        // -70 and at most at 0; a damaged entry is skipped by itself and the rest still load.
        if (it.key().contains(QLatin1Char('/')) || !size.isDouble() || !lufs.isDouble() || lufs.toDouble() > 0
            || lufs.toDouble() <= silenceLufs)
            continue;
        // Must have the same form as keyOf(): absolute path, line break, size in bytes.
        m_known.insert(directory + it.key() + QLatin1Char('\n')
                + QString::number(qint64(size.toDouble())),
            lufs.toDouble());
    }
}

void LoudnessMeter::save() const
{
    const QString directory = QDir(Platform::cacheDirectory()).absolutePath() + QLatin1Char('/');
    QJsonObject root;
    for (auto it = m_known.constBegin(); it != m_known.constEnd(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('\n'));
        // Files outside the cache directory are remembered for this run but not written, since the
        // store holds bare names.
        if (parts.size() != 2 || !parts[0].startsWith(directory))
            continue;
        const QString name = parts[0].mid(directory.size());
        // Songs deleted from the cache drop out of the store here, so it does not grow without
        // end.
        if (name.contains(QLatin1Char('/')) || !QFileInfo::exists(parts[0]))
            continue;
        root.insert(name, QJsonObject { { QStringLiteral("size"), parts[1].toLongLong() },
                              { QStringLiteral("lufs"), it.value() } });
    }
    Playback::writeWholeFile(storePath(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

LoudnessMeter::~LoudnessMeter()
{
    // Set before waiting, or the wait would last until the song is measured. A result already
    // queued for this object is discarded together with it.
    m_abort = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

QString LoudnessMeter::keyOf(const QString &path)
{
    const QFileInfo file(path);
    // The size is part of the key, so a file replaced by one of another length counts as unknown
    // and is measured again.
    return file.absoluteFilePath() + QLatin1Char('\n') + QString::number(file.size());
}

std::optional<double> LoudnessMeter::known(const QString &path) const
{
    const auto found = m_known.constFind(keyOf(path));
    return found == m_known.constEnd() ? std::nullopt : std::optional<double>(found.value());
}

void LoudnessMeter::measure(const QString &path)
{
    // The path being measured stays in m_waiting until its result arrives, so asking for it again
    // meanwhile does nothing.
    if (path.isEmpty() || known(path) || m_waiting.contains(path))
        return;
    m_waiting.append(path);
    startNext();
}

void LoudnessMeter::startNext()
{
    if (m_worker || m_waiting.isEmpty())
        return;
    const QString path = m_waiting.first();
    // The path is copied into the worker, because the queue may change while it runs.
    m_worker = QThread::create([this, path] {
        const std::optional<double> lufs = integratedLoudness(path, m_abort);
        // Queued to this object's thread, so the members below need no lock.
        QMetaObject::invokeMethod(this, [this, path, lufs] {
            // The worker may still be returning from its function when this runs, and a running
            // QThread must not be deleted.
            m_worker->wait();
            delete m_worker;
            m_worker = nullptr;
            // Removed after a failure too, or startNext() would take the same file for ever. A
            // failed file can be asked for again later.
            m_waiting.removeAll(path);
            if (lufs) {
                m_known.insert(keyOf(path), *lufs);
                qCDebug(lcPlayback) << "响度:" << QFileInfo(path).fileName() << *lufs << "LUFS";
                save();
                Q_EMIT measured(path, *lufs);
            }
            startNext();
        });
    });
    m_worker->start(QThread::LowPriority);
}

std::optional<double> LoudnessMeter::integratedLoudness(const QString &path, const std::atomic_bool &abort)
{
    const Platform::LibMpv *lib = Platform::libMpv();
    if (!lib)
        return std::nullopt;
    Handle handle { lib, lib->mpv_create() };
    if (!handle.mpv)
        return std::nullopt;
    // The null output runs untimed, so a song takes as long as decoding it, not its playing time.
    // keep-open holds the file at its end, so the filter's values can still be read there. The
    // label r128 is the one used in the property name below.
    const std::pair<const char *, const char *> options[] = {
        { "vid", "no" },
        { "config", "no" },
        { "terminal", "no" },
        { "load-scripts", "no" },
        { "ytdl", "no" },
        { "ao", "null" },
        { "ao-null-untimed", "yes" },
        { "audio-buffer", "0" },
        { "keep-open", "yes" },
        { "af", "@r128:lavfi=[ebur128=metadata=1]" },
    };
    for (const auto &[name, value] : options)
        lib->mpv_set_option_string(handle.mpv, name, value);
    if (lib->mpv_initialize(handle.mpv) < 0)
        return std::nullopt;
    const QByteArray file = path.toUtf8();
    const char *load[] = { "loadfile", file.constData(), nullptr };
    if (lib->mpv_command(handle.mpv, load) < 0)
        return std::nullopt;
    lib->mpv_observe_property(handle.mpv, 1, "eof-reached", MPV_FORMAT_FLAG);
    for (;;) {
        if (abort)
            return std::nullopt;
        // The timeout of a quarter second brings the loop back to the abort check even when mpv
        // has nothing to report.
        const mpv_event *event = lib->mpv_wait_event(handle.mpv, 0.25);
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN)
            return std::nullopt; // the file could not be played to its end
        if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto *property = static_cast<const mpv_event_property *>(event->data);
            // The first notice can come without a value, so the format is checked before the data
            // is read as a flag.
            if (property->format == MPV_FORMAT_FLAG && *static_cast<const int *>(property->data))
                break;
        }
    }
    // The string belongs to mpv's allocator and has to go back through mpv_free(); it is parsed
    // before that.
    char *metadata = lib->mpv_get_property_string(handle.mpv, "af-metadata/r128");
    if (!metadata)
        return std::nullopt;
    const QJsonObject values = QJsonDocument::fromJson(QByteArray(metadata)).object();
    lib->mpv_free(metadata);
    bool ok = false;
    // The filter's metadata values are text, such as "-14.2", hence the step through a string.
    const double lufs = values.value(QStringLiteral("lavfi.r128.I")).toString().toDouble(&ok);
    // A silent song sits at the floor of -70 and counts as not measured, so nothing is stored for
    // it.
    if (!ok || lufs <= silenceLufs)
        return std::nullopt;
    return lufs;
}

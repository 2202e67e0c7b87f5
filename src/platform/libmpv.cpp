#include "libmpv.h"
#include "platformlog.h"

#include <QLibrary>
#include <QStringList>

#include <atomic>

namespace Platform {

namespace {

std::atomic<bool> opened { false };

// The library's file as each system names it: libmpv.so.2 (Linux), libmpv.2.dylib (macOS), and on Windows the
// mpv project's libmpv-2.dll or a build's mpv-2.dll.
bool openLibrary(QLibrary &library)
{
#if defined(Q_OS_WIN)
    for (const QString &name : { QStringLiteral("libmpv-2"), QStringLiteral("mpv-2"), QStringLiteral("mpv") }) {
        library.setFileName(name);
        if (library.load())
            return true;
    }
    return false;
#else
    library.setFileNameAndVersion(QStringLiteral("mpv"), 2);
    if (library.load())
        return true;
    library.setFileName(QStringLiteral("mpv"));
    return library.load();
#endif
}

template<typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

const LibMpv *load()
{
    // Never unloaded: mpv's threads and the functions they were handed live until the end of the run.
    static QLibrary library;
    static LibMpv functions;
    if (!openLibrary(library)) {
        qCCritical(lcPlatform) << "无法加载 libmpv:" << library.errorString();
        return nullptr;
    }
    LibMpv &f = functions;
    const bool complete = resolve(library, "mpv_client_api_version", f.mpv_client_api_version)
        && resolve(library, "mpv_error_string", f.mpv_error_string) && resolve(library, "mpv_free", f.mpv_free)
        && resolve(library, "mpv_create", f.mpv_create) && resolve(library, "mpv_initialize", f.mpv_initialize)
        && resolve(library, "mpv_terminate_destroy", f.mpv_terminate_destroy)
        && resolve(library, "mpv_set_option_string", f.mpv_set_option_string)
        && resolve(library, "mpv_command", f.mpv_command)
        && resolve(library, "mpv_command_async", f.mpv_command_async)
        && resolve(library, "mpv_set_property_async", f.mpv_set_property_async)
        && resolve(library, "mpv_get_property_string", f.mpv_get_property_string)
        && resolve(library, "mpv_get_property_async", f.mpv_get_property_async)
        && resolve(library, "mpv_observe_property", f.mpv_observe_property)
        && resolve(library, "mpv_request_log_messages", f.mpv_request_log_messages)
        && resolve(library, "mpv_wait_event", f.mpv_wait_event)
        && resolve(library, "mpv_set_wakeup_callback", f.mpv_set_wakeup_callback)
        && resolve(library, "mpv_stream_cb_add_ro", f.mpv_stream_cb_add_ro);
    // Client API 2.0 (mpv 0.35): start-file and end-file name their playlist entries, streams can be cancelled.
    if (!complete || (f.mpv_client_api_version() >> 16) < 2) {
        qCCritical(lcPlatform) << "libmpv 版本过旧:" << library.fileName();
        return nullptr;
    }
    opened = true;
    return &functions;
}

} // namespace

const LibMpv *libMpv()
{
    static const LibMpv *const functions = load();
    return functions;
}

bool libMpvOpened()
{
    return opened;
}

} // namespace Platform

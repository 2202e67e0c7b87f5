#include "xdisplay.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

XDisplay::~XDisplay()
{
    stop(m_windowManager);
    stop(m_server);
}

QStringList XDisplay::missingTools(const QString &windowManager)
{
    QStringList tools { QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop") };
    if (!windowManager.isEmpty())
        tools << windowManager;
    QStringList missing;
    for (const QString &tool : std::as_const(tools)) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing;
}

bool XDisplay::start(const QSize &screen)
{
    // Other test runs on the machine start and stop their X servers beside this one, and one that leaves a display
    // this server has just taken removes the display's socket file (/tmp/.X11-unix/X<n>) on its way out. Clients
    // still reach the server through its abstract socket, but a server that resets when its last client leaves
    // makes a new socket file and then no longer answers on the abstract one: the next client waits for ever or
    // fails. -noreset keeps the server as it started. The display must also answer with this server's screen
    // before it is used, else another server is started.
    const QString screenSize = QStringLiteral("%1 %2").arg(screen.width()).arg(screen.height());
    for (int attempt = 0; attempt < 3; ++attempt) {
        stop(m_server);
        // -displayfd 1: the server picks a free display and writes its number once it accepts clients.
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!m_server.waitForStarted(10000) || !QTest::qWaitFor([this] { return m_server.canReadLine(); }, 15000))
            continue;
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
        const QString answered = run(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") }).trimmed();
        if (answered == screenSize)
            return true;
        qWarning().noquote() << "display" << m_display << "answered" << (answered.isEmpty() ? "nothing" : answered)
                             << "instead of" << screenSize << "- starting another X server";
    }
    return false;
}

bool XDisplay::startWindowManager(const QString &program)
{
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.start(program, {});
    if (!m_windowManager.waitForStarted(10000))
        return false;
    // A window manager that follows the desktop conventions names its check window on the root window.
    const bool running = QTest::qWaitFor(
        [this] {
            return run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                .contains(QStringLiteral("window id"));
        },
        15000);
    if (!running)
        qWarning().noquote() << program << "did not take display" << m_display << "- its output:"
                             << m_windowManager.readAllStandardError() + m_windowManager.readAllStandardOutput();
    return running;
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    return environment;
}

QString XDisplay::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList XDisplay::visibleWindowsOf(qint64 processId) const
{
    return run(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(processId) })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect XDisplay::geometry(const QString &window) const
{
    // X=, Y=, WIDTH=, HEIGHT= on lines of their own, in root window coordinates.
    const QString shell = run(QStringLiteral("xdotool"),
        { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    const auto value = [&shell](const char *name) {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                QRegularExpression::MultilineOption)
                  .match(shell);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

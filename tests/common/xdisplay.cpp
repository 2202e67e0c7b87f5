#include "xdisplay.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

XDisplay::~XDisplay()
{
    for (QProcess *process : { &m_windowManager, &m_server }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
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
    // -displayfd 1: the server picks a free display and writes its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
    if (!m_server.waitForStarted(10000) || !QTest::qWaitFor([this] { return m_server.canReadLine(); }, 15000))
        return false;
    m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
    return true;
}

bool XDisplay::startWindowManager(const QString &program)
{
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.start(program, {});
    if (!m_windowManager.waitForStarted(10000))
        return false;
    // A window manager that follows the desktop conventions names its check window on the root window.
    return QTest::qWaitFor(
        [this] {
            return run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                .contains(QStringLiteral("window id"));
        },
        15000);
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

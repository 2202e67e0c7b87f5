// A real X server of a test's own (Xvfb on a free display), optionally with a window manager, and the X tools a test
// asks about its windows.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class XDisplay
{
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // What is missing of Xvfb, xdotool, xprop and the given window manager (empty when all are there).
    static QStringList missingTools(const QString &windowManager = QString());

    // Starts the server with one screen of that size; false when none came up answering with that screen (three
    // tries, each allowed 15 s).
    bool start(const QSize &screen);
    // Starts the window manager (openbox, ...) and waits until it has taken the screen.
    bool startWindowManager(const QString &program);

    QString display() const { return m_display; }
    // The system's environment with DISPLAY naming this server.
    QProcessEnvironment environment() const;
    // The standard output of a tool run on this display (empty when it failed or took longer than 15 s).
    QString run(const QString &program, const QStringList &arguments) const;

    // The shown top-level windows of a process, and where one lies on the screen.
    QStringList visibleWindowsOf(qint64 processId) const;
    QRect geometry(const QString &window) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

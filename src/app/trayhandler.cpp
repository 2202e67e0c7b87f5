#include "trayhandler.h"

#include "windowactivation.h"

#include <QApplication>
#include <QMenu>
#include <QQuickWindow>

TrayHandler::TrayHandler(QQuickWindow *mainWindow, QApplication *application, const QIcon &icon, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_application(application)
    , m_trayIcon(new QSystemTrayIcon(icon, this))
    , m_menu(std::make_unique<QMenu>())
{
    QAction *show = m_menu->addAction(tr("显示主界面"));
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(tr("退出Korvel音乐"));
    connect(show, &QAction::triggered, this, &TrayHandler::onShowRequested);
    connect(quit, &QAction::triggered, this, &TrayHandler::onQuitRequested);
    m_trayIcon->setContextMenu(m_menu.get());
    m_trayIcon->setToolTip(tr("Korvel音乐"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &TrayHandler::onActivated);

    if (m_mainWindow)
        m_mainWindow->installEventFilter(this);
    if (m_application)
        m_application->installEventFilter(this);
    // Shown only where a tray can hold it; a close shows it should a tray appear later.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
}

TrayHandler::~TrayHandler()
{
    removeEventFilters();
}

bool TrayHandler::isTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_mainWindow && !m_quitting) {
        // Without a tray a hidden window could never be brought back: closing it then ends the program.
        if (isTrayAvailable()) {
            m_trayIcon->show(); // the tray may have appeared since the start
            m_mainWindow->hide();
        } else {
            onQuitRequested();
        }
        return true;
    }
    if (event->type() == QEvent::ApplicationActivate && m_mainWindow && !m_mainWindow->isVisible())
        App::bringToFront(m_mainWindow);
    return QObject::eventFilter(watched, event);
}

void TrayHandler::onShowRequested()
{
    App::bringToFront(m_mainWindow);
}

void TrayHandler::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context reason opens the menu by itself.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        App::bringToFront(m_mainWindow);
}

void TrayHandler::onQuitRequested()
{
    m_quitting = true;
    disconnect();
    removeEventFilters();
    m_trayIcon->hide();
    m_trayIcon->setContextMenu(nullptr);
    // Hidden, not closed: the windows' closing handlers do not run on the way out.
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows)
        window->hide();
    m_mainWindow = nullptr;
    QCoreApplication::exit(0);
}

void TrayHandler::removeEventFilters()
{
    if (m_application)
        m_application->removeEventFilter(this);
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
}

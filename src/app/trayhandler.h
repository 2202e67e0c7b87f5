// The tray icon with its menu, the main window's close button (to the tray, or a clean quit where there is no tray),
// and the real quit of the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QApplication;
class QIcon;
class QMenu;
class QQuickWindow;

class TrayHandler : public QObject
{
    Q_OBJECT

public:
    TrayHandler(QQuickWindow *mainWindow, QApplication *application, const QIcon &icon, QObject *parent = nullptr);
    ~TrayHandler() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // Asked at every close: a tray can appear or vanish while the player runs.
    virtual bool isTrayAvailable() const;

private Q_SLOTS:
    void onShowRequested();
    void onQuitRequested();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void removeEventFilters();

    QPointer<QQuickWindow> m_mainWindow;
    QApplication *m_application = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<QMenu> m_menu;
    bool m_quitting = false;
};

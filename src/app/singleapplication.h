// Keeps the player to one running copy per user: the first start holds a lock file and listens on a local server; a
// later start finds the lock held, connects to wake the first one, and ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QQuickWindow;
class QWindow;

class SingleApplication : public QObject
{
    Q_OBJECT

public:
    explicit SingleApplication(const QString &key, QObject *parent = nullptr);
    ~SingleApplication() override;

    // True when another live instance holds the lock.
    bool isRunning() const { return m_running; }
    // Wakes the running instance; whether it could be reached.
    bool activateRunningInstance();
    // The window a later start brings to the front.
    void listen(QQuickWindow *window);
    void bringWindowToFront();

private Q_SLOTS:
    void onNewConnection();

private:
    bool lockHeldByLiveInstance() const;
    void startServer();

    QString m_key;
    std::unique_ptr<QLockFile> m_lockFile;
    QLocalServer *m_server = nullptr;
    bool m_running = false;
    QPointer<QWindow> m_window;
};

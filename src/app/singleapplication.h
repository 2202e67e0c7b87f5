// Keeps the player to one running copy per user: the first start holds a lock file and listens on a local server; a
// later start finds the lock held, connects and asks the first one to come to the front, and ends. A connection that
// does not ask within a second is closed, so connections held open by anyone else never fill the server.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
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
    // Asks the running instance to come to the front and waits a moment for its answer; whether it answered. One
    // that does not answer is logged.
    bool activateRunningInstance();
    // The window a later start brings to the front.
    void listen(QQuickWindow *window);
    void bringWindowToFront();

private Q_SLOTS:
    void onNewConnection();

private:
    bool lockHeldByLiveInstance() const;
    void startServer();
    void admit(QLocalSocket *connection);
    void readRequest(QLocalSocket *connection);
    void release(QLocalSocket *connection);

    QString m_key;
    std::unique_ptr<QLockFile> m_lockFile;
    QLocalServer *m_server = nullptr;
    bool m_running = false;
    QPointer<QWindow> m_window;
    QList<QLocalSocket *> m_waiting; // accepted, their request not yet read; oldest first
};

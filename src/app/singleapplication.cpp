#include "singleapplication.h"

#include "app/applog.h"
#include "app/windowactivation.h"
#include "platform/instancepaths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QQuickWindow>

SingleApplication::SingleApplication(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
    const QString lockPath = Platform::instanceLockPath(key);
    if (lockPath.isEmpty()) {
        qCWarning(lcApp) << "单实例锁不可用（无运行时目录），照常启动";
        return;
    }
    m_lockFile = std::make_unique<QLockFile>(lockPath);
    // Never given up because of its age; a lock whose process is gone is still taken over.
    m_lockFile->setStaleLockTime(0);
    if (m_lockFile->tryLock(100)) {
        QLocalServer::removeServer(Platform::instanceServerName(key)); // a socket left by a killed instance
        startServer();
        return;
    }
    if (lockHeldByLiveInstance()) {
        m_running = true;
        return;
    }
    // A lock that cannot be written or read is no proof that the player runs: start, and leave the file alone.
    qCWarning(lcApp) << "单实例锁不可用，照常启动:" << lockPath << "error" << m_lockFile->error();
    startServer();
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
    if (m_lockFile)
        m_lockFile->unlock();
}

bool SingleApplication::lockHeldByLiveInstance() const
{
    // The lock file facility has already taken over a lock whose process is gone; a lock it still refuses and whose
    // owner it can name belongs to a running instance.
    qint64 pid = 0;
    QString hostName;
    QString appName;
    return m_lockFile->error() == QLockFile::LockFailedError && m_lockFile->getLockInfo(&pid, &hostName, &appName);
}

void SingleApplication::startServer()
{
    const QString name = Platform::instanceServerName(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        qCWarning(lcApp) << "单实例服务无法监听:" << name << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

bool SingleApplication::activateRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(Platform::instanceServerName(m_key), QIODevice::WriteOnly);
    if (!socket.waitForConnected(1000))
        return false;
    socket.waitForBytesWritten(100);
    socket.disconnectFromServer();
    return true;
}

void SingleApplication::listen(QQuickWindow *window)
{
    m_window = window;
}

void SingleApplication::bringWindowToFront()
{
    App::bringToFront(m_window);
}

void SingleApplication::onNewConnection()
{
    // The connection is the whole message; nothing is read from it.
    while (QLocalSocket *connection = m_server->nextPendingConnection())
        connection->deleteLater();
    bringWindowToFront();
}

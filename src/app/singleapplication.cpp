#include "singleapplication.h"

#include "applog.h"
#include "windowactivation.h"
#include "platform/instancepaths.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QQuickWindow>
#include <QTimer>

namespace {

// What a later start sends, and what the running one answers once it has come to the front.
const QByteArray showRequest = QByteArrayLiteral("KorvelMusic show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");
// How long an accepted connection may take to send its request.
constexpr int requestTimeoutMs = 1000;
// Connections waiting for their request at most; a newer one pushes out the oldest. A start's request arrives at once
// and is read within a turn or two of the event loop, while even a flood only adds a few dozen connections a turn.
constexpr int maxWaitingConnections = 100;
// How long a later start waits for the running one in all, connection and answer, before it gives up.
constexpr int activationBudgetMs = 1500;

} // namespace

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
    for (QLocalSocket *connection : std::exchange(m_waiting, {}))
        delete connection;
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
    const QDeadlineTimer deadline(activationBudgetMs);
    QLocalSocket socket;
    socket.connectToServer(Platform::instanceServerName(m_key));
    QByteArray answer;
    if (socket.waitForConnected(int(deadline.remainingTime()))) {
        socket.write(showRequest);
        while (!answer.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
            answer += socket.read(shownAnswer.size());
    }
    if (answer == shownAnswer) {
        socket.disconnectFromServer();
        return true;
    }
    qCWarning(lcApp).noquote() << "运行中的实例没有应答，本次启动结束:"
                               << (socket.state() == QLocalSocket::ConnectedState ? QStringLiteral("无回应")
                                                                                  : socket.errorString());
    return false;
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
    while (QLocalSocket *connection = m_server->nextPendingConnection())
        admit(connection);
}

void SingleApplication::admit(QLocalSocket *connection)
{
    if (m_waiting.size() >= maxWaitingConnections)
        release(m_waiting.constFirst());
    m_waiting.append(connection);
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readRequest(connection); });
    connect(connection, &QLocalSocket::disconnected, this, [this, connection] { release(connection); });
    QTimer::singleShot(requestTimeoutMs, connection, [this, connection] { release(connection); });
    readRequest(connection);
}

// The request is a few bytes written at once: anything else, or more, is not a later start of the player.
void SingleApplication::readRequest(QLocalSocket *connection)
{
    const QByteArray arrived = connection->peek(showRequest.size() + 1);
    if (!showRequest.startsWith(arrived)) {
        release(connection);
        return;
    }
    if (arrived.size() < showRequest.size())
        return;
    connection->read(showRequest.size());
    m_waiting.removeOne(connection);
    disconnect(connection, nullptr, this, nullptr);
    bringWindowToFront();
    connection->write(shownAnswer);
    // Closed once the answer is out, or given up after a second by a peer that does not take it.
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    QTimer::singleShot(requestTimeoutMs, connection, &QLocalSocket::abort);
    connection->disconnectFromServer();
}

void SingleApplication::release(QLocalSocket *connection)
{
    if (!m_waiting.removeOne(connection))
        return;
    disconnect(connection, nullptr, this, nullptr);
    connection->abort();
    connection->deleteLater();
}

#include "backgroundhttpserver.h"

BackgroundHttpServer::BackgroundHttpServer()
{
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new TestHttpServer;
            if (!m_server->listen())
                qFatal("the background test server cannot listen on loopback");
            m_baseUrl = m_server->baseUrl();
        },
        Qt::BlockingQueuedConnection);
}

BackgroundHttpServer::~BackgroundHttpServer()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_server;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void BackgroundHttpServer::withServer(const std::function<void(TestHttpServer &)> &function)
{
    QMetaObject::invokeMethod(
        m_context, [this, &function] { function(*m_server); }, Qt::BlockingQueuedConnection);
}

void BackgroundHttpServer::setResponse(const QString &path, const TestHttpResponse &response)
{
    withServer([&](TestHttpServer &server) { server.setResponse(path, response); });
}

int BackgroundHttpServer::requestCount(const QString &path)
{
    int count = 0;
    withServer([&](TestHttpServer &server) { count = server.requestCount(path); });
    return count;
}

QString BackgroundHttpServer::url(const QString &pathAndQuery) const
{
    return m_baseUrl + pathAndQuery;
}

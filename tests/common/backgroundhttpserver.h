// A TestHttpServer on a thread of its own, for clients that block the test's thread while they read, such as the
// media player opening an http source.
#pragma once

#include "testhttpserver.h"

#include <QObject>
#include <QThread>

#include <functional>

class BackgroundHttpServer
{
public:
    BackgroundHttpServer();
    ~BackgroundHttpServer();
    BackgroundHttpServer(const BackgroundHttpServer &) = delete;
    BackgroundHttpServer &operator=(const BackgroundHttpServer &) = delete;

    // Runs the function with the server on the server's thread and waits for it: set routes, read the log.
    void withServer(const std::function<void(TestHttpServer &)> &function);
    void setResponse(const QString &path, const TestHttpResponse &response);
    int requestCount(const QString &path);
    QString url(const QString &pathAndQuery) const;

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    TestHttpServer *m_server = nullptr;
    QString m_baseUrl;
};

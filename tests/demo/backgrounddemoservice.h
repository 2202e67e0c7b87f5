// The demo service on a thread of its own, for tests whose media player blocks the test's thread while it opens an
// http source. The port can be given again to start the service anew where it was.
#pragma once

#include "demoservice.h"

#include <QThread>

#include <functional>

class BackgroundDemoService
{
public:
    explicit BackgroundDemoService(quint16 port = 0)
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        run([this, port] {
            DemoServiceOptions options;
            options.host = QHostAddress::LocalHost;
            options.port = port;
            options.rooms.room.progressIntervalMs = 1000;
            m_service = new DemoService(options);
            QString error;
            if (!m_service->start(&error))
                qFatal("demo service did not start: %s", qPrintable(error));
            m_port = m_service->port();
            m_origin = m_service->origin();
            m_songs = m_service->catalogue().songs();
        });
    }
    ~BackgroundDemoService()
    {
        run([this] {
            delete m_service;
            delete m_context;
        });
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    QString apiBaseUrl() const { return m_origin + QStringLiteral("/api"); }
    QString roomServerHost() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }
    const QList<DemoSong> &songs() const { return m_songs; }

private:
    void run(const std::function<void()> &function)
    {
        QMetaObject::invokeMethod(m_context, function, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    DemoService *m_service = nullptr;
    quint16 m_port = 0;
    QString m_origin;
    QList<DemoSong> m_songs;
};

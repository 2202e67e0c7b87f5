// Keeps a kind of request from taking every connection of its manager: at most a number of them run at once, the
// rest wait in order. Qt opens six connections per host and queues the rest, so requests that the user waits for
// (a login, a token refresh) would otherwise wait behind slow background ones.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace Net {

class BoundedReply;

class RequestQueue : public QObject
{
    Q_OBJECT

public:
    using Start = std::function<BoundedReply *()>;

    RequestQueue(int maxRunning, QObject *parent);

    // Starts the request now or once an earlier one has ended; start() sends it and returns its reply.
    void enqueue(Start start);

    int running() const { return m_running; }
    int waiting() const { return int(m_waiting.size()); }

private:
    void startWaiting();
    void ended();

    const int m_maxRunning;
    int m_running = 0;
    QList<Start> m_waiting;
};

} // namespace Net

// One network request held to its limits: a size cap enforced while data arrives, a deadline for the whole request,
// an inactivity time-out, and a bounded read buffer drained a piece per event-loop turn. Every subsystem sends its
// requests through it, each with its own network access manager.
#pragma once

#include "requestlimits.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Net {

class BoundedReply : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        Network, // the transport or the HTTP status failed; errorText() says how
        TooLarge, // the body (or its declared length) passed the cap
        TimedOut, // the deadline passed, or the line went silent
    };

    // Collect keeps the whole body for body(); Stream hands it on piece by piece through received() and keeps
    // nothing, for downloads that go to a file.
    enum class Body { Collect, Stream };

    // Takes over the running reply; the caller deletes this object (deleteLater) once it has finished.
    BoundedReply(QNetworkReply *reply, const RequestLimits &limits, Body body, QObject *parent);
    ~BoundedReply() override;

    bool isFinished() const { return m_finished; }
    Failure failure() const { return m_failure; }
    bool succeeded() const { return m_finished && m_failure == Failure::None; }
    // Why it failed, never quoting the query; empty on success.
    QString errorText() const { return m_errorText; }
    QByteArray body() const { return m_body; }
    QNetworkRequest request() const { return m_request; }
    qint64 bytesReceived() const { return m_received; }
    // The answer's HTTP status, 0 before it is known.
    int httpStatus() const { return m_httpStatus; }

    // Restarts the deadline with a new length, counted from now.
    void setDeadline(int milliseconds);

    // Ends the request without a finished() signal.
    void cancel();

Q_SIGNALS:
    void received(const QByteArray &piece);
    // The declared total is -1 when the answer gives none.
    void progress(qint64 bytesReceived, qint64 bytesTotal);
    // Exactly once, unless cancelled: after the last piece, or at the first failure.
    void finished();

private:
    void noteActivity();
    void checkDeclaredLength();
    void readPiece();
    void scheduleRead();
    void networkFinished();
    void fail(Failure failure, const QString &errorText);
    void finish();
    void releaseReply();

    QPointer<QNetworkReply> m_reply;
    const QNetworkRequest m_request;
    const RequestLimits m_limits;
    const Body m_bodyMode;
    QTimer *m_deadline;
    QTimer *m_inactivity;
    QByteArrayList m_pieces;
    QByteArray m_body;
    qint64 m_received = 0;
    int m_httpStatus = 0;
    bool m_readScheduled = false;
    bool m_networkDone = false;
    bool m_finished = false;
    Failure m_failure = Failure::None;
    QString m_errorText;
};

// Starts a GET or POST through the object's own manager, held to the limits.
BoundedReply *get(QNetworkAccessManager &manager, const QNetworkRequest &request, const RequestLimits &limits,
    QObject *parent, BoundedReply::Body body = BoundedReply::Body::Collect);
BoundedReply *post(QNetworkAccessManager &manager, const QNetworkRequest &request, const QByteArray &data,
    const RequestLimits &limits, QObject *parent);

} // namespace Net

// The HTTP room list of the room server: one GET with a time-out; only a JSON array counts as an answer.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QVariantList>

class RoomListRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 5000;

    explicit RoomListRequest(QObject *parent = nullptr);

    void fetch(const QUrl &url);

Q_SIGNALS:
    // Only for an answer that is a JSON array; failures report nothing.
    void received(const QVariantList &rooms);

private:
    QNetworkAccessManager m_network;
};

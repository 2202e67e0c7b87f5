// The hot-search keyword list for the search box's drop-down.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class QNetworkAccessManager;

namespace Net {
class BoundedReply;
}

class GetHostSearch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items NOTIFY hostsearchitemsChanged)

public:
    explicit GetHostSearch(QObject *parent = nullptr);

    QVariantList items() const { return m_items; }

    // Takes the complete URL of the hot-search request.
    Q_INVOKABLE void fetchhostserachData(const QString &url);

Q_SIGNALS:
    void hostsearchitemsChanged();

private Q_SLOTS:
    void onReplyFinished(Net::BoundedReply *reply);

private:
    QNetworkAccessManager *m_manager;
    QVariantList m_items;
};

// Keyword search for songs: the first page of results and the total hit count, for the results page.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class QNetworkAccessManager;

namespace Net {
class BoundedReply;
}

class SearchComplex : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items NOTIFY complexsearchitemsChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)

public:
    explicit SearchComplex(QObject *parent = nullptr);

    QVariantList items() const { return m_items; }
    int total() const { return m_total; }

    // Takes the search keyword (the name is what the QML documents call).
    Q_INVOKABLE void fetchComplexData(const QString &url);

    QString secondsToMinutesSeconds(int seconds) const;

Q_SIGNALS:
    void complexsearchitemsChanged();
    void totalChanged();
    void loadFinished();

private Q_SLOTS:
    void onReplyFinished(Net::BoundedReply *reply);

private:
    QNetworkAccessManager *m_manager;
    // Only the newest search is shown: an older answer arriving late would put another keyword's songs on screen.
    QPointer<Net::BoundedReply> m_latestSearch;
    QVariantList m_items;
    int m_total = 0;
};

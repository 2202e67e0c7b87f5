// What the player bar shows of the song that plays: whether it is paused, how far it has played (as a fraction and
// as "mm:ss") and how long it lasts ("mm:ss").
#pragma once

#include <QObject>
#include <QString>

class PlayProgress : public QObject
{
    Q_OBJECT

public:
    explicit PlayProgress(QObject *parent = nullptr);

    bool isPaused() const { return m_paused; }
    float fraction() const { return m_fraction; }
    QString positionText() const { return m_positionText; }
    QString lengthText() const { return m_lengthText; }

    // Tells of the paused state even when it is unchanged: the play button follows every report.
    void setPaused(bool paused);
    // The position within a song of that length; a position a little past the length reads as its end.
    void setPosition(qint64 positionMs, qint64 durationMs);
    // A song that is about to start stands at its beginning.
    void rewind();
    void setLength(qint64 durationMs);

Q_SIGNALS:
    void pausedChanged();
    void positionChanged();
    void lengthChanged();

private:
    bool m_paused = true;
    float m_fraction = 0;
    QString m_positionText;
    QString m_lengthText;
};

#include "lyrictracker.h"

#include <cmath>

namespace {

// Progress steps smaller than this are not worth a repaint of the sung entry.
constexpr float progressStep = 0.001f;

} // namespace

LyricTracker::LyricTracker(QObject *parent)
    : QObject(parent)
{
    connect(&m_parser, &LyricParser::parselyricsuc, this, &LyricTracker::linesChanged);
}

void LyricTracker::setLyric(const QString &krc, qint64 position)
{
    if (!krc.isEmpty()) {
        m_parser.parseKRCLyrics(krc);
    } else if (m_parser.hasLyrics()) {
        m_parser.clear();
        Q_EMIT linesChanged();
    }
    m_position = position;
    // Until the first position update the placeholder text stays.
    if (m_following)
        follow(position - m_offsetMs, Publish::Always);
}

void LyricTracker::updatePosition(qint64 position)
{
    m_following = true;
    m_position = position;
    follow(position - m_offsetMs, Publish::WhenMoved);
}

void LyricTracker::setOffset(qint64 offsetMs)
{
    if (offsetMs == m_offsetMs)
        return;
    m_offsetMs = offsetMs;
    if (m_following)
        follow(m_position - m_offsetMs, Publish::Always);
}

// While only the progress moves, the entry list is neither copied nor republished.
void LyricTracker::follow(qint64 position, Publish publish)
{
    const QString text = m_parser.getLyricAtTime(position);
    const int index = m_parser.getCharIndexAtTime(position);
    const float progress = m_parser.getCharProgressAtTime(position);
    const float oldProgress = m_charProgress;
    m_charProgress = progress;
    if (publish == Publish::WhenMoved && text == m_line && index == m_charIndex) {
        if (std::fabs(progress - oldProgress) > progressStep)
            Q_EMIT positionChanged();
        return;
    }
    m_line = text;
    m_charIndex = index;
    m_chars = m_parser.getCurrentChars(position);
    m_charCount = int(m_chars.size());
    Q_EMIT positionChanged();
}

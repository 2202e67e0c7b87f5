// Generated cover and avatar pictures: abstract shapes around one dominant hue, encoded as PNG.
#pragma once

#include <QByteArray>

struct CoverStyle
{
    int hue = 0; // 0-359, the colour that dominates the picture
    quint64 seed = 0; // places the shapes
    bool round = false; // avatars: shapes in rings instead of stripes
};

QByteArray renderCoverPng(const CoverStyle &style, int size);

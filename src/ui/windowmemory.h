// The main window's last normal size and whether it was maximised, kept in the settings store across restarts; and
// where the screens are, for the windows that place themselves.
#pragma once

#include <QObject>
#include <QSize>
#include <QVariantList>

namespace Ui {

class WindowMemory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The size the window had when it was last shown normal (not maximised), no smaller than `minimum`; `minimum`
    // when none is stored.
    Q_INVOKABLE QSize normalSize(const QSize &minimum) const;
    Q_INVOKABLE bool maximised() const;
    Q_INVOKABLE void rememberNormalSize(const QSize &size);
    Q_INVOKABLE void rememberMaximised(bool maximised);

    // Each screen's place on the desktop, as { x, y, width, height }, the primary screen first.
    Q_INVOKABLE QVariantList screenRectangles() const;
};

} // namespace Ui

// Takes the keyboard focus back from a text field when the user presses anywhere outside it, as a desktop field
// does: otherwise the search box kept its caret and the typed keys on every page.
#pragma once

#include <QObject>

namespace Ui {

class WindowFocus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Watches the presses in `window` (a QQuickWindow) for as long as it lives.
    Q_INVOKABLE void releaseOnPressElsewhere(QObject *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Ui

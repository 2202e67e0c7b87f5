#include "windowfocus.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace Ui {

void WindowFocus::releaseOnPressElsewhere(QObject *window)
{
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
        quickWindow->installEventFilter(this);
}

bool WindowFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // TextField and TextArea are text inputs and edits underneath.
    if (!focused || !(focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit")))
        return false;
    const QPointF inItem = focused->mapFromScene(static_cast<QMouseEvent *>(event)->scenePosition());
    if (focused->contains(inItem))
        return false;
    // Inside a popup the popup keeps the focus, so that Escape still closes it.
    QQuickItem *keeper = focused->parentItem();
    while (keeper && !keeper->inherits("QQuickPopupItem"))
        keeper = keeper->parentItem();
    // The keeper is a focus scope that would hand the focus straight back to the field: the field lets go first.
    focused->setFocus(false, Qt::MouseFocusReason);
    (keeper ? keeper : window->contentItem())->forceActiveFocus(Qt::MouseFocusReason);
    return false; // the press goes on to whatever it lands on, which may take the focus itself
}

} // namespace Ui

#include "uihelpers.h"

#include "pictureproviders.h"
#include "platform/freedmemory.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace Ui {

void Housekeeping::tidyAfterClosing(QObject *window)
{
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
        quickWindow->releaseResources();
    // The scene graph lets go of its resources with its next frame and the page's objects go with deferred deletion;
    // the heap is trimmed once that has happened.
    QTimer::singleShot(3000, this, &Platform::returnFreedMemory);
}

void installUiHelpers(QQmlEngine &engine)
{
    installPictureProviders(engine);
}

} // namespace Ui

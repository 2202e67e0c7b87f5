// What the documents get from the program besides the logic objects: the image providers of the pages' pictures; and
// the `Housekeeping` singleton of their module (app/documenttypes.h).
#pragma once

#include <QObject>

class QQmlEngine;

namespace Ui {

// Lets a document give back what a page it closed leaves behind.
class Housekeeping : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Frees what the scene graph of `window` no longer uses, then hands freed memory back to the system.
    Q_INVOKABLE void tidyAfterClosing(QObject *window);
};

void installUiHelpers(QQmlEngine &engine);

} // namespace Ui

#include "documenttypes.h"

// Generated with the module (qmltyperegistrar): registers its types when the module is first imported.
void qml_register_types_KorvelMusic();

namespace App {

void registerDocumentTypes()
{
    // The module's registration lives in an object file of the static library that nothing else refers to.
    volatile auto registration = &qml_register_types_KorvelMusic;
    Q_UNUSED(registration);
}

} // namespace App

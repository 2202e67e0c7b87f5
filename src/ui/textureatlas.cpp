#include "textureatlas.h"

#include <QByteArray>

namespace Ui {

void limitTextureAtlas()
{
    const QByteArray side = QByteArray::number(textureAtlasSide);
    for (const char *variable : { "QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT" }) {
        if (!qEnvironmentVariableIsSet(variable))
            qputenv(variable, side);
    }
}

} // namespace Ui

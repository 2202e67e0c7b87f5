#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace Platform {

void installFontSubstitutes()
{
    const QString requested = QStringLiteral("黑体");
    if (QFontDatabase::hasFamily(requested))
        return;
    const QStringList candidates = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                                    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Droid Sans Fallback")};
    for (const QString &family : candidates) {
        if (QFontDatabase::hasFamily(family)) {
            QFont::insertSubstitution(requested, family);
            return;
        }
    }
}

} // namespace Platform

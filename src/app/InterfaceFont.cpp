/*
 * Puts the installed fonts from a fixed list, in order of preference, into the application font,
 * which stays untouched if none is found. Needs an existing QApplication.
 */
#include "InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tobrane::app {

void UseInterfaceFont() {
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const char* family : {"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Source Han Sans SC",
                               "Microsoft YaHei", "SimSun"}) {
        if (installed.contains(QLatin1String(family))) {
            families << QLatin1String(family);
        }
    }
    if (families.isEmpty()) {
        return;
    }
    QFont font = QApplication::font();
    font.setFamilies(families);
    // A font sized in pixels reports -1 here, so it becomes 10 points too.
    if (font.pointSizeF() < 10) {
        font.setPointSizeF(10);
    }
    QApplication::setFont(font);
}

}  // namespace tobrane::app

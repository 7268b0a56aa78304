/*
 * Decides which typed characters a box accepts and builds the digit-count caption, without
 * touching a widget.
 */
#include "SplitPanelRules.h"

namespace tobrane::app {

bool DigitKeyPasses(int keyAscii) {
    return keyAscii == kBackspace || (keyAscii >= '0' && keyAscii <= '9');
}

bool FreeRuleKeyPasses(int keyAscii) {
    return DigitKeyPasses(keyAscii) || keyAscii == '-' || keyAscii == ',';
}

QString MaskLengthCaption(int digits) {
    if (digits < 2 || digits > 9) {
        return kMaskLengthDesignCaption;
    }
    QString caption = kMaskLengthDesignCaption;
    // The caption's "000" stands before a 1: digits 2 gives "01.doc", 4 gives "0001.doc".
    return caption.replace(QStringLiteral("000"), QString(digits - 1, QLatin1Char('0')),
                           Qt::CaseSensitive);
}

}  // namespace tobrane::app

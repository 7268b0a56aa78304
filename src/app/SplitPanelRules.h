#pragma once
// The split options panel's rules that do not depend on widgets: the typing filters and the
// caption of the digit-count label.

#include <QString>

namespace tobrane::app {

inline constexpr int kBackspace = 8;

inline const QString kMaskLengthDesignCaption = QStringLiteral("位格式化数字序号，如：0001.doc");
inline const QString kFreeRuleHint = QStringLiteral("起止页以“-”分隔，份以“,”分隔，如：1-5,6-7");

// Digits and Backspace (txtPages, txtNewDocs, txtFirstWords).
bool DigitKeyPasses(int keyAscii);
// Digits, Backspace, "-" and "," (txtFreeRule).
bool FreeRuleKeyPasses(int keyAscii);

// The label after the digit count n: the design caption with every "000" replaced by n - 1
// zeros, so the example name has n digits. Outside 2 to 9 the design caption stays.
QString MaskLengthCaption(int digits);

}  // namespace tobrane::app

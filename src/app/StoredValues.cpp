/*
 * Turns stored texts into numbers, option indexes and flags. StoredNumber parses, StoredInt16 adds
 * rounding and a range check, and the per-key functions map an empty result or an unfit value to a
 * default.
 */
#include "StoredValues.h"

#include "automation/ServerPool.h"

#include <cmath>
#include <limits>

namespace tobrane::app {

std::optional<double> StoredNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> StoredInt16(const QString& text) {
    const auto number = StoredNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // Rounding comes before the range check: 32767.4 becomes 32767 and passes, 32767.5 becomes
    // 32768 and is refused. Halves go to even, so 2.5 gives 2.
    const double rounded = std::nearbyint(*number);
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

bool StartWithMergeWindow(const QString& startForm) {
    const auto number = StoredNumber(startForm);
    return number && *number != 0;
}

int ZeroOrOneOption(const QString& stored) {
    const auto number = StoredNumber(stored);
    return number && *number != 0 ? 1 : 0;
}

int NewDocNameOption(const QString& stored) {
    // The comparison is on the exact text, so " 2" and "2.0" give option 1, as does "1" itself.
    for (const char* option : {"0", "2", "3", "4"}) {
        if (stored == QLatin1String(option)) {
            return stored.toInt();
        }
    }
    return 1;
}

int MaskLengthIndex(const QString& stored) {
    const auto index = StoredInt16(stored);
    return index && *index >= -1 && *index <= 7 ? *index : 0;
}

int ServerCount(const QString& stored) {
    const auto value = StoredInt16(stored);
    return value && *value >= 1 && *value <= automation::kMaxServers
               ? *value
               : automation::DefaultServerCount();
}

bool PageBreakChecked(const QString& stored) {
    // Rounding applies here too: "0.4" counts as 0 and clears the box.
    const auto value = StoredInt16(stored);
    return !(value && *value == 0);
}

}  // namespace tobrane::app

/*
 * Tells file names that survive the trip from bytes to text and back from those that do not, and
 * makes raw bytes readable in messages. IsExactName judges bytes by that round trip. PathIsExact
 * has only the decoded text, so it goes to the file system and puts the raw directory entries
 * through IsExactName. DisplayBytes uses neither and checks the UTF-8 itself, one sequence at a
 * time.
 */
#include "PathEncoding.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>

namespace tobrane {

namespace {

constexpr QChar kReplacement = QChar::ReplacementCharacter;

// The length of the valid UTF-8 sequence at i, 0 when there is none.
int SequenceAt(const QByteArray& bytes, qsizetype i) {
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative.
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, so they end in the 0 branch together with
    // stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must precede the read of b(i + 1): E4 B8 at the end of the array asks for three bytes, has
    // two, and gives 0.
    if (i + length > bytes.size()) {
        return 0;
    }
    if (b(i + 1) < low || b(i + 1) > high) {
        return 0;
    }
    for (int k = 2; k < length; ++k) {
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The folder holds an entry whose bytes are no UTF-8 and decode to name.
bool HoldsUndecodable(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (!IsExactName(raw) && QFile::decodeName(raw) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool IsExactName(const QByteArray& bytes) {
    // A bad byte decodes to U+FFFD, which encodes as EF BF BD and so differs from the input.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

bool PathIsExact(const QString& path) {
    if (!path.contains(kReplacement)) {
        return true;
    }
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QString folder = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // An entry really named with U+FFFD passes the round trip, so the text alone cannot settle
        // it.
        if (part.contains(kReplacement) && HoldsUndecodable(folder, part)) {
            return false;
        }
        folder = folder == QLatin1String("/") ? folder + part : folder + QLatin1Char('/') + part;
    }
    return true;
}

QString DisplayBytes(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceAt(bytes, i);
        if (length == 0) {
            // toUpper lifts the x as well, so it is put back: 0xE4 gives \xe4, \XE4, then \xE4.
            text += QStringLiteral("\\x%1")
                        .arg(static_cast<unsigned char>(bytes[i]), 2, 16, QLatin1Char('0'))
                        .toUpper()
                        .replace(QStringLiteral("\\X"), QStringLiteral("\\x"));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.mid(i, length));
            i += length;
        }
    }
    return text;
}

}  // namespace tobrane

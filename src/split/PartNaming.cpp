/*
 * Turns one part of a split document into a free output path. A naming rule gives the stem, the
 * source file gives the extension, a copy number is moved on while the path is taken, and the
 * length is checked last. Both MakePartName overloads run through ComposePartName and differ only
 * in where the first characters come from: the open part, or a list gathered beforehand. The
 * running number is the caller's and is advanced in place, so parts have to be named in their
 * output order.
 */
#include "PartNaming.h"

#include "common/MdlPublic.h"

#include <QFileInfo>

#include <algorithm>

namespace tobrane::split {

namespace {

QString FileNameOf(const QString& path) {
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(MdlPublic::PathSeparator()) + 1);
}

bool Taken(const QString& path) {
    // A folder or a dangling link of that name would make the save fail or go astray too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool NameCharacter(const QString& text) {
    if (text.isEmpty() || !MdlPublic::IsValidFileNameText(text)) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is judged as one character: D83D DE00 becomes U+1F600, and the extra
        // ++i steps over its low half.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;  // half a character
        }
        switch (QChar::category(c)) {
            case QChar::Other_Control:  // page and line breaks among them
            case QChar::Other_Format:   // bidi overrides, zero-width marks
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return false;
            default:
                break;
        }
    }
    return true;
}

QString SourceExtension(const QString& sourcePath) {
    const QString name = FileNameOf(sourcePath);
    // The dot is looked for in the bare name, so a folder called "v1.2" doesn't give an
    // extensionless file an extension.
    return name.contains(QLatin1Char('.')) ? MdlPublic::GetFileExt(name) : QString();
}

QString SourceBaseName(const QString& sourcePath) {
    const QString name = FileNameOf(sourcePath);
    return name.contains(QLatin1Char('.')) ? MdlPublic::GetFileBaseName(sourcePath) : name;
}

QStringList NameCharacters(automation::Document& part, int count) {
    QStringList taken;
    const auto characters = part.Characters();
    // Items count from 1 and the last is left out: with a Count of 5, items 1 to 4 are read.
    // Refused characters don't use up the count, so the result is shorter than asked only when the
    // text runs out.
    for (int j = 1; taken.size() < count && j < characters->Count(); ++j) {
        QString text = characters->Item(j)->Text();
        // A character beyond the first plane is two items; taking one alone would put half a
        // character (bytes that are no UTF-8) into the file name.
        if (text.size() == 1 && text[0].isHighSurrogate() && j + 1 < characters->Count()) {
            const QString low = characters->Item(j + 1)->Text();
            if (low.size() == 1 && low[0].isLowSurrogate()) {
                text += low;
                ++j;
            }
        }
        // No hidden file: leading dots are left out like refused characters.
        if (!NameCharacter(text) || (taken.isEmpty() && text == QStringLiteral("."))) {
            continue;
        }
        taken << text;
    }
    return taken;
}

QString FirstCharactersName(automation::Document& part, int count) {
    return NameCharacters(part, count).join(QString());
}

// Both limits are needed because they measure differently: 90 Chinese characters are 90 units of
// the path but 270 bytes of UTF-8, which is too long for a name.
bool PartPathTooLong(const QString& path) {
    constexpr int kMaxPathChars = 254;
    constexpr int kMaxNameBytes = 255;
    return path.size() > kMaxPathChars || FileNameOf(path).toUtf8().size() > kMaxNameBytes;
}

QString PartName::Path() const {
    return copy <= 1 ? stem + ext
                     : stem + QLatin1Char('(') + QString::number(copy) + QLatin1Char(')') + ext;
}

namespace {

std::optional<PartName> ComposePartName(const QString& sourcePath, int partNumber,
                                        const PageRange& range, int& runningNumber,
                                        const std::function<QString(int)>& firstCharacters,
                                        const NamingOptions& options,
                                        platform::MessageBox& messages) {
    QString name;
    switch (options.rule) {
        case NameRule::PageRange:
            // Pages 3 to 5 of "report" give "report3页-5页".
            name = SourceBaseName(sourcePath) + QString::number(range.first) +
                   QStringLiteral("页-") + QString::number(range.last) + QStringLiteral("页");
            break;
        case NameRule::FirstWords:
            name = firstCharacters(options.firstWords);
            break;
        case NameRule::RunningNumber:
            name = QString::number(runningNumber++);
            break;
        case NameRule::PaddedNumber:
            // With a maskLength of 3, 7 becomes "007", while 1234 is wider than the mask and stays
            // whole.
            name = QString::number(runningNumber++)
                       .rightJustified(options.maskLength, QLatin1Char('0'));
            break;
        case NameRule::PartNumber:
            name = SourceBaseName(sourcePath) + QString::number(partNumber);
            break;
    }

    // The folder is joined as it stands, so outFolder must already end in a separator.
    PartName partName{options.outFolder + name, SourceExtension(sourcePath)};
    // Nothing is created here to hold the name. A part must be saved before the next is named, or
    // two parts with the same first characters would get the same path.
    while (Taken(partName.Path())) {
        partName = partName.Next();
    }

    // Checked after the search, since a copy suffix such as "(2)" lengthens the name. The running
    // number stays advanced even when this fails.
    if (PartPathTooLong(partName.Path())) {
        messages.Show(kNameTooLongMessage, platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    return partName;
}

}  // namespace

std::optional<PartName> MakePartName(const QString& sourcePath, int partNumber,
                                     const PageRange& range, int& runningNumber,
                                     automation::Document& part, const NamingOptions& options,
                                     platform::MessageBox& messages) {
    // The lambda runs only under the FirstWords rule, so the other rules never read the part's
    // text.
    return ComposePartName(
        sourcePath, partNumber, range, runningNumber,
        [&part](int count) { return FirstCharactersName(part, count); }, options, messages);
}

std::optional<PartName> MakePartName(const QString& sourcePath, int partNumber,
                                     const PageRange& range, int& runningNumber,
                                     const QStringList& nameCharacters,
                                     const NamingOptions& options, platform::MessageBox& messages) {
    // The list needs at least options.firstWords entries for a full name; mid simply returns fewer
    // when it is shorter.
    return ComposePartName(
        sourcePath, partNumber, range, runningNumber,
        [&nameCharacters](int count) { return nameCharacters.mid(0, count).join(QString()); },
        options, messages);
}

}  // namespace tobrane::split

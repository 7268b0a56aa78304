#include "PartNaming.h"

#include "common/MdlPublic.h"

#include <QFileInfo>

#include <algorithm>

namespace tobrane::split {

namespace {

QString FileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(MdlPublic::PathSeparator()) + 1);
}

bool Taken(const QString& path) {
    // A folder or a dangling link of that name would make the save fail or go astray too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

QString SourceExtension(const QString& sourcePath) {
    const QString name = FileNameOf(sourcePath);
    return name.contains(QLatin1Char('.')) ? MdlPublic::GetFileExt(name) : QString();
}

QString SourceBaseName(const QString& sourcePath) {
    const QString name = FileNameOf(sourcePath);
    return name.contains(QLatin1Char('.')) ? MdlPublic::GetFileBaseName(sourcePath) : name;
}

QString FirstCharactersName(automation::Document& part, int count) {
    QString name;
    const auto characters = part.Characters();
    int taken = 0;
    for (int j = 1; taken < count && j < characters->Count(); ++j) {
        const QString text = characters->Item(j)->Text();
        if (MdlPublic::IsValidFileNameText(text)) {
            name += text;
            ++taken;
        }
    }
    return name;
}

bool PartPathTooLong(const QString& path) {
    constexpr int kMaxPathChars = 254;
    constexpr int kMaxNameBytes = 255;
    return path.size() > kMaxPathChars || FileNameOf(path).toUtf8().size() > kMaxNameBytes;
}

std::optional<QString> MakePartName(const QString& sourcePath, int partNumber,
                                    const PageRange& range, int& runningNumber,
                                    automation::Document& part, const NamingOptions& options,
                                    platform::MessageBox& messages) {
    QString name;
    switch (options.rule) {
        case NameRule::PageRange:
            name = SourceBaseName(sourcePath) + QString::number(range.first) +
                   QStringLiteral("页-") + QString::number(range.last) + QStringLiteral("页");
            break;
        case NameRule::FirstWords:
            name = FirstCharactersName(part, options.firstWords);
            break;
        case NameRule::RunningNumber:
            name = QString::number(runningNumber++);
            break;
        case NameRule::PaddedNumber:
            name = QString::number(runningNumber++)
                       .rightJustified(options.maskLength, QLatin1Char('0'));
            break;
        case NameRule::PartNumber:
            name = SourceBaseName(sourcePath) + QString::number(partNumber);
            break;
    }

    const QString stem = options.outFolder + name;
    const QString ext = SourceExtension(sourcePath);
    QString path = stem + ext;
    for (int i = 2; Taken(path); ++i) {
        path = stem + QLatin1Char('(') + QString::number(i) + QLatin1Char(')') + ext;
    }

    if (PartPathTooLong(path)) {
        messages.Show(kNameTooLongMessage, platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    return path;
}

}  // namespace tobrane::split

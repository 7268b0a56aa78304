#include "RescueConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// The converter's output filter for a copy of the source's own kind.
QString TargetOf(const QString& source) {
    return QFileInfo(source).suffix().compare(QStringLiteral("doc"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("doc:MS Word 97")
               : QStringLiteral("docx:MS Word 2007 XML");
}

}  // namespace

RescueConverter::RescueConverter(QString soffice) : soffice_(std::move(soffice)) {}

RescueConverter::~RescueConverter() = default;

std::optional<QString> RescueConverter::Convert(const QString& source,
                                                std::chrono::milliseconds deadline, QString* why) {
    if (!folder_) {
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/tobrane-rescue-XXXXXX"));
    }
    if (!folder_->isValid()) {
        *why = QStringLiteral("no folder for a converted copy: %1").arg(folder_->errorString());
        return std::nullopt;
    }
    // One folder per copy: the converter names its output after the source.
    const QString out = folder_->filePath(QString::number(++count_));
    QDir().mkpath(out);
    const QString profile =
        QUrl::fromLocalFile(folder_->filePath(QStringLiteral("profile"))).toString();
    const QStringList args{
        QStringLiteral("--headless"),        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),     QStringLiteral("-env:UserInstallation=") + profile,
        QStringLiteral("--convert-to"),      TargetOf(source),
        QStringLiteral("--outdir"),          out,
        QFileInfo(source).absoluteFilePath()};
    const auto until = std::chrono::steady_clock::now() + deadline;
    // A new profile's first start ends with 81 and wants to be started again.
    for (int start = 0; start < 3; ++start) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        QProcess p;
        p.setProgram(soffice_);
        p.setArguments(args);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        if (left.count() <= 0 || !p.waitForStarted(int(left.count()))) {
            *why = QStringLiteral("the converter did not start: %1").arg(p.errorString());
            return std::nullopt;
        }
        if (!p.waitForFinished(int(std::max<qint64>(left.count(), 1)))) {
            p.kill();
            p.waitForFinished(5000);
            *why = QStringLiteral("the converter gave no copy within %1 ms").arg(deadline.count());
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 81) {
            break;
        }
    }
    const QStringList made = QDir(out).entryList(QDir::Files);
    if (made.isEmpty() || QFileInfo(QDir(out).filePath(made.first())).size() == 0) {
        *why = QStringLiteral("the converter could not open it either");
        return std::nullopt;
    }
    return QDir(out).filePath(made.first());
}

}  // namespace tobrane::automation::libreoffice

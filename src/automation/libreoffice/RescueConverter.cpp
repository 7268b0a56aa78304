/*
 * Runs soffice as a one-shot converter and judges it by the file it leaves, not by its exit code.
 * The first Convert makes a temporary folder that later calls share: one profile, one folder for
 * temporary files and a numbered output folder for each call. Isolation and confinement are
 * prepared in the parent and applied by the child modifier between fork and exec. A returned path
 * is good only while the RescueConverter lives, since the folder goes with it.
 */
#include "RescueConverter.h"

#include "AutomountCover.h"
#include "ChildIsolation.h"
#include "ReadConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>

namespace tobrane::automation::libreoffice {

namespace {

// The converter's output filter for a copy of the source's own kind.
QString TargetOf(const QString& source) {
    // Only the name's ending counts: Report.DOC gives the doc filter, while report.docx or a name
    // without a suffix gives docx. The part before the colon becomes the copy's suffix, the part
    // after it names the export filter.
    return QFileInfo(source).suffix().compare(QStringLiteral("doc"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("doc:MS Word 97")
               : QStringLiteral("docx:MS Word 2007 XML");
}

// A linked picture of a named document is neither read nor fetched when the converter loads
// or stores it (the server's profile says the same).
bool WriteProfileSettings(const QString& profile) {
    if (!QDir().mkpath(profile + QStringLiteral("/user"))) {
        return false;
    }
    QFile file(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray xcu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
        "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value>"
        "</prop></item>\n"
        "</oor:items>\n";
    return file.write(xcu) == xcu.size();
}

}  // namespace

RescueConverter::RescueConverter(QString soffice, Limits limits)
    : soffice_(std::move(soffice)), limits_(std::move(limits)) {}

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
    const QString profileDir = folder_->filePath(QStringLiteral("profile"));
    // Written for the first copy only; later ones reuse the profile as soffice left it, and with
    // it the setup already done.
    if (!QFileInfo::exists(profileDir + QStringLiteral("/user/registrymodifications.xcu")) &&
        !WriteProfileSettings(profileDir)) {
        *why = QStringLiteral("no profile for the converter in %1").arg(profileDir);
        return std::nullopt;
    }
    const QString profile = QUrl::fromLocalFile(profileDir).toString();
    const bool isolateNetwork = limits_.isolateNetwork && NetworkIsolationWorks();
    const IdMaps maps;
    QStringList readable = ReadConfinement::SystemPaths(QFileInfo(soffice_).absolutePath());
    // The source is granted as a single file, so this entry opens none of its neighbours. The
    // folder covers profile, temporary files and output.
    readable << folder_->path() << QFileInfo(source).absoluteFilePath() << limits_.readable;
    const AutomountCover automounts(readable);
    std::unique_ptr<ReadConfinement> confinement;
    if (limits_.confineReads) {
        confinement = std::make_unique<ReadConfinement>(readable);
    }
    // For /a/report.doc the copy is report.doc in `out`, the same name as the source, so `out`
    // must be a folder apart from the source's.
    const QStringList args{
        QStringLiteral("--headless"),        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),     QStringLiteral("-env:UserInstallation=") + profile,
        QStringLiteral("--convert-to"),      TargetOf(source),
        QStringLiteral("--outdir"),          out,
        QFileInfo(source).absoluteFilePath()};
    // Its own temporary files (lu*.tmp) in its folder: it may read no other temporary file.
    const QString temp = folder_->filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        environment.insert(QString::fromLatin1(name), temp);
    }
    // One deadline spans all starts: with 60000 ms given and a first start that ends with 81 after
    // 4000 ms, the second has 56000 ms left.
    const auto until = std::chrono::steady_clock::now() + deadline;
    // A new profile's first start ends with 81 and wants to be started again.
    for (int start = 0; start < 3; ++start) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        QProcess p;
        p.setProgram(soffice_);
        p.setArguments(args);
        p.setProcessEnvironment(environment);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        // Runs in the child after the fork, so it uses only what was built above. Confinement
        // comes last: under a Landlock ruleset a process can no longer change its mounts. Its
        // result is not looked at, and the converter runs unconfined where the kernel has no
        // Landlock.
        p.setChildProcessModifier([&] {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (isolateNetwork) {
                IsolateNetwork(maps);
            }
            automounts.ApplyInChild();
            if (confinement) {
                confinement->ApplyInChild();
            }
        });
        p.start();
        if (left.count() <= 0 || !p.waitForStarted(int(left.count()))) {
            *why = QStringLiteral("the converter did not start: %1").arg(p.errorString());
            return std::nullopt;
        }
        if (!p.waitForFinished(int(std::max<qint64>(left.count(), 1)))) {
            // kill only sends the signal; the wait lets the process end and be reaped before `p`
            // is destroyed.
            p.kill();
            p.waitForFinished(5000);
            *why = QStringLiteral("the converter gave no copy within %1 ms").arg(deadline.count());
            return std::nullopt;
        }
        // Only a normal exit with 81 leads to another start; after a crash or any other code the
        // output folder decides.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 81) {
            break;
        }
    }
    const QStringList made = QDir(out).entryList(QDir::Files);
    // `out` belongs to this call alone, so the first file in it is taken as the copy; an empty one
    // counts as none.
    if (made.isEmpty() || QFileInfo(QDir(out).filePath(made.first())).size() == 0) {
        *why = QStringLiteral("the converter could not open it either");
        return std::nullopt;
    }
    return QDir(out).filePath(made.first());
}

}  // namespace tobrane::automation::libreoffice

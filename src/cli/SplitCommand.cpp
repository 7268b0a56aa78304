/*
 * Runs the split subcommand, from its raw arguments to an exit status. RunSplitCommand writes what
 * the options say into one SplitControls value, with ReadNameRule filling in the naming part.
 * Rules that involve several options are checked after the loop, so the order on the command line
 * does not matter. The finished controls then move into a CliSplitWindow, which split::RunSplit
 * works from.
 */
#include "SplitCommand.h"

#include "CliSplitWindow.h"
#include "CliSupport.h"
#include "automation/ServerPool.h"
#include "split/PartNaming.h"
#include "split/RunSplit.h"
#include "split/SplitPlan.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>

namespace tobrane::cli {

namespace {

// --create-out hands this text to AllowYes, so the yes is tied to the wording.
const QString kCreateOutQuestion = QStringLiteral("输出目录不存在，是否创建新目录？");

int Refuse(const QString& why) {
    PrintError(QStringLiteral("tobrane-cli split: ") + why);
    PrintError(SplitUsage());
    return kExitRefused;
}

// Without max the upper limit is that of a 32-bit number. Text that ParseWholeNumber does not
// accept gives an empty result and fails at the first test, before the value is read.
bool PositiveWhole(const QString& text, std::int32_t max = INT32_MAX) {
    const auto n = split::ParseWholeNumber(text);
    return n && *n > 0 && *n <= max;
}

// --name VALUE into the naming controls.
bool ReadNameRule(const QString& value, SplitControls& c) {
    // Returns false for a value it does not know and then leaves c as it was, since fields are set
    // only after the value has passed its checks.
    if (value == QStringLiteral("range")) {
        c.nameRule = split::NameRule::PageRange;
    } else if (value == QStringLiteral("number")) {
        c.nameRule = split::NameRule::PartNumber;
    } else if (value.startsWith(QStringLiteral("first:")) &&
               PositiveWhole(value.mid(6), split::kMaxFirstWords)) {
        // "first:3" gives the text "3", as mid(6) skips the six characters of "first:". The
        // control holds text, so the checked string is stored and not the number.
        c.nameRule = split::NameRule::FirstWords;
        c.firstWords = value.mid(6);
    } else if (value == QStringLiteral("counter")) {
        c.nameRule = split::NameRule::RunningNumber;
    } else if (value.startsWith(QStringLiteral("counter:"))) {
        const auto width = split::ParseWholeNumber(value.mid(8));
        // A width runs from 2 to 9, so "counter:4" stores "4" while "counter:1" is refused.
        // Numbers without padding are asked for with plain "counter".
        if (!width || *width < 2 || *width > 9) {
            return false;
        }
        c.nameRule = split::NameRule::PaddedNumber;
        c.maskLength = value.mid(8);
    } else {
        return false;
    }
    return true;
}

}  // namespace

QString SplitUsage() {
    return QStringLiteral(
        "usage: tobrane-cli split (--every N | --parts N | --ranges RULE)\n"
        "                         [--name range|number|first:N|counter|counter:W]\n"
        "                         [--out DIR [--create-out]] [--recursive] [--jobs K] PATH...");
}

int RunSplitCommand(const QStringList& args, automation::ApplicationFactory& factory,
                    automation::ServerKind server) {
    SplitControls c;
    // Counts how often a split mode was given, not which ones, so "--every 2 --every 3" makes 2
    // and is refused just like "--every 2 --parts 3".
    int modes = 0;
    bool createOut = false;
    bool recursive = false;
    bool haveOut = false;
    int servers = automation::DefaultServerCount();
    QStringList paths;

    ArgReader reader(args);
    bool optionsEnded = false;
    while (!reader.atEnd()) {
        const QString arg = reader.next();
        // True for the bare option and for the option with "=VALUE" attached. The equals sign is
        // part of the comparison, so "--outer" does not pass for "--out".
        const auto is = [&](const char* name) {
            const QString n = QLatin1String(name);
            return arg == n || arg.startsWith(n + QLatin1Char('='));
        };
        QString value;
        if (optionsEnded || !arg.startsWith(QStringLiteral("--"))) {
            paths << arg;
        } else if (arg == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (is("--every") || is("--parts")) {
            // The two options share their checks and differ in the control that takes the number
            // and in the mode they set.
            const bool every = is("--every");
            const QString name = every ? QStringLiteral("--every") : QStringLiteral("--parts");
            if (!reader.value(arg, name, value) || !PositiveWhole(value)) {
                return Refuse(name + QStringLiteral(" 需要一个正整数"));
            }
            (every ? c.pages : c.newDocs) = value;
            c.splitMode = every ? split::SplitMode::EveryPages : split::SplitMode::EqualParts;
            ++modes;
        } else if (is("--ranges")) {
            if (!reader.value(arg, QStringLiteral("--ranges"), value)) {
                return Refuse(QStringLiteral("--ranges 需要拆分规则，如：1-7,8-30"));
            }
            // The rule goes on as typed; its syntax is not checked here.
            c.freeRule = value;
            c.splitMode = split::SplitMode::FreeRule;
            ++modes;
        } else if (is("--name")) {
            if (!reader.value(arg, QStringLiteral("--name"), value) || !ReadNameRule(value, c)) {
                return Refuse(QStringLiteral("--name 的值无效：") + value);
            }
        } else if (is("--out")) {
            if (!reader.value(arg, QStringLiteral("--out"), value)) {
                return Refuse(QStringLiteral("--out 需要一个文件夹"));
            }
            // Remembered for the check of --create-out below, which may stand before --out on the
            // command line.
            haveOut = true;
            c.outputFolder = split::OutputFolder::Chosen;
            // Relative to where the command runs; a trailing separator stays for the run's check.
            c.outDir = value.trimmed().isEmpty() || QDir::isAbsolutePath(value)
                           ? value
                           : QDir::current().absoluteFilePath(value);
            // Puts back the trailing separator if making the path absolute dropped it: in /work,
            // "parts/" has to arrive as "/work/parts/". A value that was kept as given still has
            // its own.
            if (value.endsWith(QLatin1Char('/')) && !c.outDir.endsWith(QLatin1Char('/'))) {
                c.outDir += QLatin1Char('/');
            }
        } else if (is("--jobs")) {
            if (!reader.value(arg, QStringLiteral("--jobs"), value) ||
                !PositiveWhole(value, automation::kMaxServers)) {
                return Refuse(
                    QStringLiteral("--jobs 需要 1 到 %1 之间的整数").arg(automation::kMaxServers));
            }
            servers = value.toInt();
        } else if (arg == QStringLiteral("--create-out")) {
            createOut = true;
        } else if (arg == QStringLiteral("--recursive")) {
            recursive = true;
        } else {
            return Refuse(QStringLiteral("未知选项：") + arg);
        }
    }
    // Zero means that no mode was given, two or more that they compete or repeat.
    if (modes != 1) {
        return Refuse(QStringLiteral("请给出 --every、--parts 或 --ranges 中的一个"));
    }
    if (createOut && !haveOut) {
        return Refuse(QStringLiteral("--create-out 只能与 --out 一起使用"));
    }
    if (paths.isEmpty()) {
        return Refuse(QStringLiteral("请给出要拆分的文档或文件夹"));
    }
    // Filled in last, because --recursive may come after the paths it applies to.
    c.files = CollectBatch(paths, recursive);

    // c is moved from here on and must not be read again; createOut is a local of its own for that
    // reason.
    CliSplitWindow window(std::move(c));
    if (createOut) {
        // Has to come before RunSplit, which puts its questions to this message object.
        window.messages().AllowYes(kCreateOutQuestion);
    }
    const RunResult result = split::RunSplit(window, factory, server, servers);
    return ExitStatus(result);
}

}  // namespace tobrane::cli

// Plays a user's session on the real program (real dialogs, real LibreOffice) and saves screen
// shots of it, window manager and all. Run it under a window manager (scripts/tour.sh).
//   tobrane_tour <folder> <document>: windows are moved and switched, a split of the document
//     every page is started, the about box and the add-files dialog are opened during it, then
//     the window is closed and the stop confirmed.
//   tobrane_tour <folder> --merge <target> <source>...: the sources are merged in the merge
//     window with a new page for each, the completion box answered, the window closed.
// Prints what it measured.

#include "InterfaceFont.h"
#include "MainWindows.h"
#include "MdlMain.h"
#include "ProgramServices.h"
#include "QtTexts.h"
#include "frmAbout.h"
#include "frmSplit.h"
#include "frmUnite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tobrane;

namespace {

QString shots;
QElapsedTimer clock_;

void Say(const QString& text) {
    std::fprintf(stderr, "[%6lld ms] %s\n", static_cast<long long>(clock_.elapsed()),
                 text.toLocal8Bit().constData());
}

void Shot(const QString& name) {
    const QString path = QDir(shots).filePath(name + QStringLiteral(".png"));
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    Say(QStringLiteral("shot ") + path);
}

void After(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, qApp, std::move(step));
}

// Calls step once a modal box whose text begins with prefix is up.
void WhenBox(const QString& prefix, std::function<void(QMessageBox&)> step) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, prefix, step] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->text().startsWith(prefix)) {
            poll->stop();
            poll->deleteLater();
            step(*box);
        }
    });
    poll->start(50);
}

void Press(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
}

int Parts(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
}

// The merge window filled as a user fills it, the run started with a new page for every
// source, the progress and the completion box shot, then the window closed.
int PlayMerge(const QString& target, const QStringList& sources) {
    app::ProgramServices program;
    app::MainWindows windows(program.services, [] { QCoreApplication::quit(); });
    if (!app::MdlMain::Main(windows)) {
        return 1;
    }
    if (!windows.Unite()) {
        windows.Split()->CmbFunc->setCurrentIndex(1);
        windows.Split()->CmbFunc_Click();
    }
    app::frmUnite& u = *windows.Unite();
    QStringList steps;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!u.lblStep->text().isEmpty() &&
            (steps.isEmpty() || steps.last() != u.lblStep->text())) {
            steps << u.lblStep->text();
            Say(QStringLiteral("lblStep shows \"%1\"").arg(steps.last()));
            Shot(QStringLiteral("m%1-merging-%2")
                     .arg(steps.size())
                     .arg(QString(steps.last()).replace(QLatin1Char('/'), QStringLiteral("-of-"))));
        }
    });
    After(800, [&] {
        for (const QString& source : sources) {
            u.LstFiles->addItem(source);
        }
        u.txtUnitedFile->setText(target);
        u.ChkPageBreakNextPage->setChecked(true);
    });
    // Shot once the list is painted; the click returns only when the run has ended.
    After(1400, [&] {
        Shot(QStringLiteral("m0-merge-window-filled"));
        watch.start(20);
        Say(QStringLiteral("merge started: %1 sources into %2").arg(sources.size()).arg(target));
        u.CmdOp->click();  // returns when the run has ended
        watch.stop();
        Say(QStringLiteral("merge ended, target %1")
                .arg(QFileInfo(target).isFile() ? QStringLiteral("written")
                                                : QStringLiteral("missing")));
        After(500, [&] { u.close(); });
    });
    WhenBox(QString(), [&](QMessageBox& box) {
        After(600, [&box] {
            Say(QStringLiteral("box: ") + box.text());
            Shot(QStringLiteral("m9-the-run-ends-with-a-box"));
            Press(box, QStringLiteral("确定"));
        });
    });
    const int code = QApplication::exec();
    Say(QStringLiteral("program ended, merge window %1")
            .arg(u.Loaded() ? QStringLiteral("still loaded") : QStringLiteral("unloaded")));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3 || (QLatin1String(argv[2]) == QLatin1String("--merge") && argc < 5)) {
        std::fprintf(stderr,
                     "usage: tobrane_tour <folder> <document>\n"
                     "       tobrane_tour <folder> --merge <target> <source>...\n");
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    app::UseInterfaceFont();
    app::UseChineseQtTexts();
    shots = QString::fromLocal8Bit(argv[1]);
    if (QLatin1String(argv[2]) == QLatin1String("--merge")) {
        clock_.start();
        QStringList sources;
        for (int i = 4; i < argc; ++i) {
            sources << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        }
        return PlayMerge(QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath(), sources);
    }
    const QString document = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QTemporaryDir parts(QDir(shots).filePath(QStringLiteral(".parts-XXXXXX")));
    const QString out = parts.path();
    clock_.start();

    app::ProgramServices program;
    app::MainWindows windows(program.services, [] { QCoreApplication::quit(); });
    if (!app::MdlMain::Main(windows)) {
        return 1;
    }
    if (!windows.Split()) {
        windows.Unite()->CmbFunc->setCurrentIndex(0);
        windows.Unite()->CmbFunc_Click();
    }
    app::frmSplit& s = *windows.Split();

    // The longest time the program did not look at its events.
    qint64 lastTick = clock_.elapsed();
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock_.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    After(800, [&] {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        Say(QStringLiteral("first window at %1,%2, %3x%4 with its frame, on a %5x%6 screen")
                .arg(s.frameGeometry().x())
                .arg(s.frameGeometry().y())
                .arg(s.frameGeometry().width())
                .arg(s.frameGeometry().height())
                .arg(screen.width())
                .arg(screen.height()));
        Shot(QStringLiteral("0-first-window-centred-on-the-screen"));
        // The about box opened with no run under way: how long until it is on the screen.
        QElapsedTimer opening;
        opening.start();
        auto* about = new app::frmAbout(&s, program.urls);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
        while (!about->windowHandle()->isExposed() && opening.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        Say(QStringLiteral("about box on the screen %1 ms after it was asked for, no run under way")
                .arg(opening.elapsed()));
        about->close();
        s.move(60, 40);
        Say(QStringLiteral("split window moved to 60,40"));
    });
    After(1600, [&] {
        s.CmbFunc->setCurrentIndex(1);
        s.CmbFunc_Click();
    });
    After(2600, [&] {
        Say(QStringLiteral("merge window first shown at %1,%2")
                .arg(windows.Unite()->pos().x())
                .arg(windows.Unite()->pos().y()));
        Shot(QStringLiteral("1-merge-window-first-shown-where-the-split-window-stood"));
        windows.Unite()->move(420, 250);
    });
    After(3400, [&] {
        windows.Unite()->CmbFunc->setCurrentIndex(0);
        windows.Unite()->CmbFunc_Click();
    });
    After(4400, [&] {
        Say(QStringLiteral("split window back at %1,%2").arg(s.pos().x()).arg(s.pos().y()));
        Shot(QStringLiteral("2-split-window-back-in-its-place"));
        s.CmbFunc->setCurrentIndex(1);
        s.CmbFunc_Click();
    });
    After(5400, [&] {
        Say(QStringLiteral("merge window back at %1,%2")
                .arg(windows.Unite()->pos().x())
                .arg(windows.Unite()->pos().y()));
        Shot(QStringLiteral("3-merge-window-back-in-its-place"));
        windows.Unite()->CmbFunc->setCurrentIndex(0);
        windows.Unite()->CmbFunc_Click();
    });

    // The split, every page, into a folder of its own.
    After(6400, [&] {
        s.LstFiles->addItem(document);
        s.OptSplit[0]->click();
        s.txtPages->setText(QStringLiteral("1"));
        s.OptOutDir[1]->click();
        s.txtOutDir->setText(out + QLatin1Char('/'));
        ticker.start(20);
        lastTick = clock_.elapsed();
        Say(QStringLiteral("split started"));
        // Returns when the run has ended; the steps below happen meanwhile.
        s.CmdOp->click();
        Say(QStringLiteral("split ended"));
    });
    const int run = 6400;
    qint64 aboutAsked = 0;
    After(run + 3000, [&] {
        aboutAsked = clock_.elapsed();
        Say(QStringLiteral("about box asked for, %1 parts made").arg(Parts(out)));
        s.CmdAbout->click();
        auto* about = s.findChild<app::frmAbout*>();
        Say(QStringLiteral("about box %1 %2 ms after the click")
                .arg(about && about->isVisible() ? QStringLiteral("shown")
                                                 : QStringLiteral("not shown"))
                .arg(clock_.elapsed() - aboutAsked));
        // Each step after the one before: a long call of the run delays them all alike.
        After(1500, [&] {
            Say(QStringLiteral("about box open, %1 parts made").arg(Parts(out)));
            Shot(QStringLiteral("4-about-box-open-during-the-split"));
            After(1500, [&] {
                Say(QStringLiteral("about box still open, %1 parts made").arg(Parts(out)));
                if (auto* about = s.findChild<app::frmAbout*>()) {
                    about->CmdOK->click();
                }
                s.CmdFile[0]->click();  // the add-files dialog
                After(1500, [&] {
                    Say(QStringLiteral("file dialog open, %1 parts made").arg(Parts(out)));
                    Shot(QStringLiteral("5-file-dialog-open-during-the-split"));
                    After(1500, [&] {
                        Say(QStringLiteral("file dialog still open, %1 parts made")
                                .arg(Parts(out)));
                        if (auto* dialog =
                                qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                            dialog->reject();
                        }
                        After(1000, [&] {
                            Say(QStringLiteral("close box, %1 parts made").arg(Parts(out)));
                            s.close();
                        });
                    });
                });
            });
        });
    });
    WhenBox(QStringLiteral("正在拆分"), [&](QMessageBox& box) {
        After(600, [&box] {
            Shot(QStringLiteral("6-closing-during-the-split-asks-whether-to-stop"));
            Press(box, QStringLiteral("是(&Y)"));
            Say(QStringLiteral("stop confirmed"));
            WhenBox(QStringLiteral("拆分已停止"), [](QMessageBox& done) {
                After(600, [&done] {
                    Shot(QStringLiteral("7-the-stopped-split-names-the-parts-not-made"));
                    Press(done, QStringLiteral("确定"));
                });
            });
        });
    });

    const int code = QApplication::exec();
    Say(QStringLiteral("program ended: %1 parts made, split window %2; longest time without "
                       "events during the run: %3 ms")
            .arg(Parts(out))
            .arg(s.Loaded() ? QStringLiteral("still loaded") : QStringLiteral("unloaded"))
            .arg(longestGap));
    return code;
}

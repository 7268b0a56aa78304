// Renders the windows offscreen to PNG files: tobrane_screenshots <folder>.

#include "AppServices.h"
#include "InterfaceFont.h"
#include "MainWindows.h"
#include "MdlMain.h"
#include "QtMessageBox.h"
#include "QtTexts.h"
#include "filelist/FrmPath.h"
#include "frmAbout.h"
#include "frmSplit.h"
#include "frmUnite.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace tobrane;

namespace {

class NoMessages : public platform::MessageBox {
public:
    platform::MsgAnswer Show(const QString&, platform::MsgIcon, platform::MsgButtons,
                             platform::MsgAnswer defaultButton) override {
        return defaultButton;
    }
};
class NoDialogs : public platform::FileDialogs {
public:
    QStringList GetOpenFileNames(const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
};
class NoFolders : public platform::FolderBrowser {
public:
    QString BrowseForFolder(const QString&) override { return {}; }
};
class NoUrls : public platform::UrlOpener {
public:
    void OpenUrl(const QString&) override {}
};
// Nothing stored: the windows show their first-run state.
class EmptyStore : public platform::SettingsStore {
public:
    QString Read(const QString&, const QString&, const QString&, const QString& d) override {
        return d;
    }
    void Write(const QString&, const QString&, const QString&, const QString&) override {}
};
class NoServer : public automation::ApplicationFactory {
public:
    std::unique_ptr<automation::Application> Create() override { return nullptr; }
};

bool Save(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = widget.grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << Qt::endl;
    widget.hide();
    return ok;
}

const QStringList kSample = {
    QStringLiteral("/home/user/文档/2024年度工作总结报告.docx"),
    QStringLiteral("/home/user/文档/项目计划书（修订版）.doc"),
    QStringLiteral("/home/user/Documents/Quarterly report - final version with appendices.docx"),
    QStringLiteral("/media/share/合同/采购合同_第三批次_供应商甲乙丙丁.docx"),
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    app::UseInterfaceFont();
    app::UseChineseQtTexts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    NoMessages messages;
    NoDialogs dialogs;
    NoFolders folders;
    NoUrls urls;
    EmptyStore store;
    NoServer factory;
    app::AppServices services{messages, dialogs, folders, urls, store, factory};
    app::MainWindows windows(services, {});

    bool ok = true;
    app::frmSplit& split = windows.LoadSplit();
    ok &= Save(split, folder, QStringLiteral("frmSplit"));
    split.LstFiles->addItems(kSample);
    split.LstFiles->setCurrentRow(1);
    split.OptSplit[2]->setChecked(true);
    split.txtFreeRule->setText(QStringLiteral("1-7,8-30"));
    split.OptOutDir[1]->setChecked(true);
    split.txtOutDir->setText(QStringLiteral("/home/user/文档/拆分结果"));
    split.CmbNewNameMaskLength->setCurrentIndex(7);
    split.CmbNewNameMaskLength_Click();
    split.SetStep(QStringLiteral("正在处理：项目计划书（修订版）.doc"));
    ok &= Save(split, folder, QStringLiteral("frmSplit-filled"));

    app::frmUnite& unite = windows.LoadUnite();
    ok &= Save(unite, folder, QStringLiteral("frmUnite"));
    unite.LstFiles->addItems(kSample);
    unite.LstFiles->setCurrentRow(2);
    unite.txtUnitedFile->setText(QStringLiteral("/home/user/文档/合并结果.docx"));
    unite.SetStep(QStringLiteral("正在合并第 3 个文档，共 4 个"));
    ok &= Save(unite, folder, QStringLiteral("frmUnite-filled"));

    app::frmAbout about(nullptr, urls);
    ok &= Save(about, folder, QStringLiteral("frmAbout"));

    filelist::FrmPath* folderDialog = filelist::FrmPath::Load(&split);
    ok &= Save(*folderDialog, folder, QStringLiteral("FrmPath"));
    filelist::FrmPath::Unload();

    // The real message box, grabbed while it is up.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ok &= box->grab().save(QDir(folder).filePath(QStringLiteral("message.png")));
            QTextStream(stdout) << "wrote " << QDir(folder).filePath(QStringLiteral("message.png"))
                                << Qt::endl;
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                message->buttons().first()->click();
            }
        }
    });
    app::QtMessageBox().Show(app::MdlMain::kNoServerMessage, platform::MsgIcon::Information);
    return ok ? 0 : 1;
}

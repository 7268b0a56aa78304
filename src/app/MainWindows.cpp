#include "MainWindows.h"

#include "filelist/FrmPath.h"
#include "frmSplit.h"
#include "frmUnite.h"

namespace tobrane::app {

MainWindows::MainWindows(AppServices& services, std::function<void()> quit)
    : services_(services), quit_(std::move(quit)) {}

MainWindows::~MainWindows() = default;

frmSplit* MainWindows::Split() const {
    return split_ && split_->Loaded() ? split_.get() : nullptr;
}

frmUnite* MainWindows::Unite() const {
    return unite_ && unite_->Loaded() ? unite_.get() : nullptr;
}

frmSplit& MainWindows::LoadSplit() {
    if (!split_) {
        split_ = std::make_unique<frmSplit>(*this);
        split_->Form_Load();
    }
    return *split_;
}

frmUnite& MainWindows::LoadUnite() {
    if (!unite_) {
        unite_ = std::make_unique<frmUnite>(*this);
        unite_->Form_Load();
    }
    return *unite_;
}

void MainWindows::ShowSplit() {
    LoadSplit().show();
}

void MainWindows::ShowUnite() {
    LoadUnite().show();
}

void MainWindows::UnloadSplit() {
    if (split_) {
        split_->Unload();
    }
}

void MainWindows::UnloadUnite() {
    if (unite_) {
        unite_->Unload();
    }
}

void MainWindows::EndProgram() {
    // The add-folder dialog stays loaded between uses; it goes with the program.
    filelist::FrmPath::Unload();
    if (quit_) {
        quit_();
    }
}

}  // namespace tobrane::app

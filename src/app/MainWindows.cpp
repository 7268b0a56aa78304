/*
 * Creates the split and merge windows on demand, positions them and keeps the state of the current
 * run for both. A run passes through SetRunning(form), possibly RequestStop, SetRunning(nullptr)
 * and then TakeCloseAfterRun, in that order.
 */
#include "MainWindows.h"

#include "filelist/FrmPath.h"
#include "frmSplit.h"
#include "frmUnite.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace tobrane::app {

MainWindows::MainWindows(AppServices& services, std::function<void()> quit)
    : services_(services), quit_(std::move(quit)) {}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the complete types to destroy them.
MainWindows::~MainWindows() = default;

frmSplit* MainWindows::Split() const {
    return split_ && split_->Loaded() ? split_.get() : nullptr;
}

frmUnite* MainWindows::Unite() const {
    return unite_ && unite_->Loaded() ? unite_.get() : nullptr;
}

frmSplit& MainWindows::LoadSplit() {
    if (!split_) {
        // Stored before Form_Load runs, so a request for this window from within its loading finds
        // it instead of creating a second one.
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

void MainWindows::Place(MainForm& shown, MainForm* other) {
    if (!shown.Placed()) {
        if (other && other->Placed()) {
            shown.move(other->pos());
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame is used because move() positions the window including its title bar. An
            // 800x600 frame on an available area of 1920x1040 at the origin lands at (560, 220).
            QRect frame = shown.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            shown.move(frame.topLeft());
        }
        shown.SetPlaced();
    } else {
        // Moved to where it is, so that the window manager keeps the place instead of
        // choosing a new one when it maps the window again.
        shown.move(shown.pos());
    }
}

void MainWindows::ShowSplit() {
    frmSplit& form = LoadSplit();
    Place(form, unite_.get());
    form.show();
}

void MainWindows::ShowUnite() {
    frmUnite& form = LoadUnite();
    Place(form, split_.get());
    form.show();
}

void MainWindows::SetRunning(MainForm* form) {
    running_ = form;
    // Only the start of a run clears the requests. At its end the window to close must survive
    // until TakeCloseAfterRun collects it.
    if (form) {
        stopRequested_ = false;
        closeAfterRun_ = nullptr;
    }
}

void MainWindows::RequestStop(MainForm* closeAfterRun) {
    stopRequested_ = true;
    closeAfterRun_ = closeAfterRun;
}

MainForm* MainWindows::TakeCloseAfterRun() {
    if (running_) {
        return nullptr;
    }
    // Reading also clears the entry, so one confirmed close is carried out once.
    return std::exchange(closeAfterRun_, nullptr);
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

#pragma once
// The two main windows of one program run: each is loaded the first time it is shown and stays
// loaded, hidden or visible, until the program closes. Closing the visible one ends the program.

#include "AppServices.h"
#include "automation/ServerSession.h"

#include <functional>
#include <memory>

namespace tobrane::app {

class MainForm;
class frmSplit;
class frmUnite;

class MainWindows {
public:
    // quit ends the program's event loop.
    MainWindows(AppServices& services, std::function<void()> quit);
    ~MainWindows();
    MainWindows(const MainWindows&) = delete;
    MainWindows& operator=(const MainWindows&) = delete;

    AppServices& Services() { return services_; }

    // The window when it has been loaded (and not unloaded), else nullptr.
    frmSplit* Split() const;
    frmUnite* Unite() const;

    // Shown modeless with no owner; loaded (Form_Load) the first time. A window shown for the
    // first time stands where the other one stands (centred on the screen when the other was
    // never shown); a window shown again keeps its place.
    void ShowSplit();
    void ShowUnite();
    // Loads without showing.
    frmSplit& LoadSplit();
    frmUnite& LoadUnite();

    // Runs the window's unload handling (its settings are written) when it is loaded.
    void UnloadSplit();
    void UnloadUnite();

    // The visible window has been closed.
    void EndProgram();

    // A split or merge run is under way in one of the windows: no second run starts and the
    // windows do not close until it has ended.
    bool Busy() const { return running_ != nullptr; }
    // The window whose run is under way, nullptr when none. A new run clears the stop request.
    MainForm* Running() const { return running_; }
    void SetRunning(MainForm* form);

    // The user asked to stop the run and then to close the window.
    void RequestStop(MainForm* closeAfterRun);
    bool StopRequested() const { return stopRequested_; }
    // The window to close now that the run has ended, once; nullptr when none was asked for.
    MainForm* TakeCloseAfterRun();

    // The server found at start-up, handed to every run; Word until start-up has checked.
    automation::ServerKind Server() const { return server_; }
    void SetServer(automation::ServerKind server) { server_ = server; }

private:
    AppServices& services_;
    std::function<void()> quit_;
    std::unique_ptr<frmSplit> split_;
    std::unique_ptr<frmUnite> unite_;
    void Place(MainForm& shown, MainForm* other);

    automation::ServerKind server_ = automation::ServerKind::Word;
    MainForm* running_ = nullptr;
    bool stopRequested_ = false;
    MainForm* closeAfterRun_ = nullptr;
};

}  // namespace tobrane::app

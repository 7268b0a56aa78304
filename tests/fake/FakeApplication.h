#pragma once
// The shared state of one factory's applications and the Application they hand out.

#include "CallLog.h"
#include "FakeContent.h"
#include "FakeFactory.h"
#include "automation/Word.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tobrane::fake {

struct DocState {
    Content content;
    QString path;  // absolute
    bool readOnly = false;
    bool open = true;
};

struct AppCore;

struct World {
    // The applications of one factory may run on several threads (a server pool): what they
    // share is changed under this lock. Each application's own state stays with its thread.
    std::recursive_mutex mutex;
    FakeConfig config;
    CallLog log;
    struct Rule {
        Fault fault;
        int seen = 0;
    };
    std::vector<Rule> rules;
    int creationFailsAt = -1;  // -1 never, 0 always, n the n-th
    int creations = 0;
    int created = 0;
    int quit = 0;
    QStringList trackingSwitchedOff;
    std::vector<std::weak_ptr<AppCore>> apps;
};

struct AppCore {
    std::shared_ptr<World> world;
    int number = 0;
    bool dead = false;
    bool quit = false;
    std::vector<std::shared_ptr<DocState>> docs;  // open ones
    std::weak_ptr<DocState> selectionDoc;
    int selStart = 0;
    int selEnd = 0;
    std::optional<std::vector<Char>> clipboard;
    // Closing the document a copy came from empties the clipboard, as with the real backend.
    std::weak_ptr<DocState> clipboardSource;
    int browseTarget = automation::wdBrowsePage;

    // Logs the call, then throws when the server is dead or a fault matches.
    void Enter(const QString& name, const QString& args = {}, const QString& path = {});
    // The selection's document; throws when there is none.
    DocState& SelectionDoc();
    void Select(const std::shared_ptr<DocState>& doc, int start, int end);
    void Forget(const DocState& doc);
    // Reads a fake document file, throwing the error a server would.
    Content Load(const QString& path) const;
    QString Absolute(const QString& path) const;
};

std::unique_ptr<automation::Application> MakeApplication(std::shared_ptr<AppCore> core);

}  // namespace tobrane::fake

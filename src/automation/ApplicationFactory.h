#pragma once

#include "Word.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tobrane::automation {

// Stands for creating "Word.Application": the program picks a real backend, tests pick the
// fake or one that fails.
class ApplicationFactory {
public:
    virtual ~ApplicationFactory() = default;
    // nullptr when no server can be created.
    virtual std::unique_ptr<Application> Create() = 0;

    // Called now and then while Create waits for a server to start (a second or two), so that
    // a window keeps repainting. Empty: nothing is called. A backend that starts at once never
    // calls it.
    void SetWhileStarting(std::function<void()> callback) { whileStarting_ = std::move(callback); }

    // The files and folders of a run (its documents, the folders it writes parts or a target
    // to, its temporary folder): a backend whose server may read nothing else of the user's
    // lets the servers it creates from now on read these.
    void SetRunFiles(QStringList files) { runFiles_ = std::move(files); }
    const QStringList& RunFiles() const { return runFiles_; }

    // Where a run makes its own folder (RunTempDir): empty for the temporary folder. A factory
    // whose servers serve several runs gives one that they may all read.
    virtual QString RunsFolder() const { return {}; }
    // A factory that keeps servers between runs keeps no more than `servers` from now on.
    virtual void KeepAtMost(int servers) { (void)servers; }

protected:
    const std::function<void()>& WhileStarting() const { return whileStarting_; }

private:
    std::function<void()> whileStarting_;
    QStringList runFiles_;
};

// Sets the factory's start callback for one scope.
class ScopedWhileStarting {
public:
    ScopedWhileStarting(ApplicationFactory& factory, std::function<void()> callback)
        : factory_(factory) {
        factory_.SetWhileStarting(std::move(callback));
    }
    ~ScopedWhileStarting() { factory_.SetWhileStarting({}); }
    ScopedWhileStarting(const ScopedWhileStarting&) = delete;
    ScopedWhileStarting& operator=(const ScopedWhileStarting&) = delete;

private:
    ApplicationFactory& factory_;
};

// Sets the factory's run files for one scope.
class ScopedRunFiles {
public:
    ScopedRunFiles(ApplicationFactory& factory, QStringList files) : factory_(factory) {
        factory_.SetRunFiles(std::move(files));
    }
    ~ScopedRunFiles() { factory_.SetRunFiles({}); }
    ScopedRunFiles(const ScopedRunFiles&) = delete;
    ScopedRunFiles& operator=(const ScopedRunFiles&) = delete;

private:
    ApplicationFactory& factory_;
};

}  // namespace tobrane::automation

/*
 * Hands out applications that share one World, through which a test sets faults and reads counts
 * and the log. Create numbers each application and registers it; the killing and counting methods
 * then walk that register. It holds weak pointers, so an application dropped without quitting
 * leaves the register but still counts as created and not as quit.
 */
#include "FakeFactory.h"

#include "FakeApplication.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tobrane::fake {

FakeFactory::FakeFactory(FakeConfig config) : world_(std::make_shared<World>()) {
    world_->config = std::move(config);
}

FakeFactory::~FakeFactory() = default;

std::unique_ptr<automation::Application> FakeFactory::Create() {
    World& world = *world_;
    const std::lock_guard lock(world.mutex);
    ++world.creations;
    // Logged before the failure check, so refused attempts appear too. The number is the one a
    // success would get: after one success, a refused second attempt and a successful third both
    // log 2.
    world.log.Append(Call{QStringLiteral("CreateApplication"), {}, {}, world.created + 1});
    // creations counts attempts, refused ones included, while created counts successes.
    if (world.creationFailsAt == 0 || world.creationFailsAt == world.creations) {
        return nullptr;
    }
    auto core = std::make_shared<AppCore>();
    core->world = world_;
    core->number = ++world.created;
    world.apps.push_back(core);
    world.runFiles.push_back(RunFiles());
    return MakeApplication(std::move(core));
}

FakeConfig& FakeFactory::Config() {
    return world_->config;
}
CallLog& FakeFactory::Log() {
    return world_->log;
}
void FakeFactory::Fail(Fault fault) {
    world_->rules.push_back(World::Rule{std::move(fault)});
}
void FakeFactory::ClearFaults() {
    // Drops the occurrence counts along with the rules, so a fault added again starts from its
    // first match.
    world_->rules.clear();
}
void FakeFactory::FailCreation(int occurrence) {
    world_->creationFailsAt = occurrence;
}
void FakeFactory::KillRunning() {
    const std::lock_guard lock(world_->mutex);
    for (const auto& weak : world_->apps) {
        if (const auto app = weak.lock()) {
            app->dead = true;
        }
    }
}
int FakeFactory::Created() const {
    return world_->created;
}
int FakeFactory::Quit() const {
    return world_->quit;
}

int FakeFactory::OpenDocuments() const {
    const std::lock_guard lock(world_->mutex);
    int open = 0;
    for (const auto& weak : world_->apps) {
        if (const auto app = weak.lock(); app && !app->quit) {
            open += static_cast<int>(app->docs.size());
        }
    }
    return open;
}

QStringList FakeFactory::TrackingSwitchedOff() const {
    return world_->trackingSwitchedOff;
}

std::vector<QStringList> FakeFactory::RunFilesGiven() const {
    const std::lock_guard lock(world_->mutex);
    return world_->runFiles;
}

QStringList FakeFactory::CallsOutsideRunFiles() const {
    QStringList outside;
    for (const Call& call : world_->log.Calls()) {
        // Application numbers start at 1, so number n finds its run files at index n - 1.
        if (call.path.isEmpty() || call.application < 1 ||
            call.application > int(world_->runFiles.size())) {
            continue;
        }
        const QString path = QDir::cleanPath(QFileInfo(call.path).absoluteFilePath());
        const QStringList& files = world_->runFiles[call.application - 1];
        const bool held = std::any_of(files.begin(), files.end(), [&](const QString& file) {
            const QString held = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
            // The added slash keeps a folder "/t/a" from holding "/t/ab/x".
            return path == held || path.startsWith(held + QLatin1Char('/'));
        });
        if (!held) {
            outside << call.ToString();
        }
    }
    return outside;
}

}  // namespace tobrane::fake

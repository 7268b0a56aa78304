#include "FakeFactory.h"

#include "FakeApplication.h"

namespace tobrane::fake {

FakeFactory::FakeFactory(FakeConfig config) : world_(std::make_shared<World>()) {
    world_->config = std::move(config);
}

FakeFactory::~FakeFactory() = default;

std::unique_ptr<automation::Application> FakeFactory::Create() {
    World& world = *world_;
    const std::lock_guard lock(world.mutex);
    ++world.creations;
    world.log.Append(Call{QStringLiteral("CreateApplication"), {}, {}, world.created + 1});
    if (world.creationFailsAt == 0 || world.creationFailsAt == world.creations) {
        return nullptr;
    }
    auto core = std::make_shared<AppCore>();
    core->world = world_;
    core->number = ++world.created;
    world.apps.push_back(core);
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
    world_->rules.clear();
}
void FakeFactory::FailCreation(int occurrence) {
    world_->creationFailsAt = occurrence;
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

}  // namespace tobrane::fake

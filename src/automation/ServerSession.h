#pragma once
// The automation server of one split or merge run: created on demand, replaced when it died or
// hung (or, with Kingsoft WPS, at the points the run asks for), ended with the run. Whether the
// server is WPS is found out once at start-up and handed to every session.

#include "ApplicationFactory.h"

#include <memory>

namespace tobrane::automation {

// Which word processor answers for "Word.Application": start-up finds it out once.
enum class ServerKind { Word, Wps };

class ServerSession {
public:
    ServerSession(ApplicationFactory& factory, ServerKind kind);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    bool IsWps() const { return kind_ == ServerKind::Wps; }

    // The current server; a new one, configured, when there is none. nullptr when the factory
    // gives none. What creating or configuring it throws is passed on, a server that could not
    // be configured staying current, so that Discard or End deals with it.
    Application* App();
    // Replaces the server at once: the current one is ended as End does, then App().
    Application* Renew();
    // Gives up the current server; the next App() creates a fresh one. A server that is lost
    // is told to quit all the same (WPS too): its backend cleans up the process.
    void Discard();
    // The end of the run: Quit unless the server is Kingsoft WPS, then released.
    void End();

private:
    ApplicationFactory& factory_;
    const ServerKind kind_;
    std::unique_ptr<Application> app_;
};

}  // namespace tobrane::automation

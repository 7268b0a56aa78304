#pragma once
// One soffice child process with its own temporary profile and pipe name. Knows nothing of UNO:
// it spawns, watches, kills by pid and reaps.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace tobrane::automation::libreoffice {

class ProfileSeed;

class SofficeProcess {
public:
    // binary: soffice.bin (run directly: the wrapper script would put a second process
    // between us and the server).
    // isolateNetwork: in a network namespace of its own where the system allows it.
    // confineReads: where the kernel allows, it reads no file outside the system's (see
    // ReadConfinement), its profile (which holds its temporary files) and `readable`.
    // seed: where a new profile begins (none: empty).
    explicit SofficeProcess(const QString& binary, bool isolateNetwork = true,
                            bool confineReads = false, QStringList readable = {},
                            std::shared_ptr<ProfileSeed> seed = nullptr);
    // Kills the child if it still runs, reaps it and removes the profile.
    ~SofficeProcess();
    SofficeProcess(const SofficeProcess&) = delete;
    SofficeProcess& operator=(const SofficeProcess&) = delete;

    // Makes the profile (first call only) and starts soffice accepting on PipeName(). Spawning
    // again after an exit reuses the profile (a first start may exit with code 81 and must be
    // started again). The child is killed by the kernel when the thread that spawned it ends,
    // so it never outlives the program.
    bool Spawn(QString* error);

    // The child's pid while it runs (0 once reaped or never started).
    pid_t Pid() const;
    const QString& PipeName() const { return pipeName_; }
    QString ProfilePath() const;
    // The child's temporary folder (TMPDIR), inside the profile: empty before the first Spawn.
    QString ScratchFolder() const;
    const QString& Binary() const { return binary_; }

    // Reaps the child if it has exited and returns how: the exit code, or 128 + signal.
    // std::nullopt while it runs. Never blocks.
    std::optional<int> PollExit();
    // Waits up to `timeout` for the child to exit (reaping it); true when it is gone.
    bool WaitExit(std::chrono::milliseconds timeout);
    // SIGKILL to the child's process group; safe from any thread, a no-op once reaped.
    void Kill();
    // Kill, then reap.
    void KillAndReap();
    // The child's resident memory in bytes (0 when it does not run).
    qint64 ResidentBytes() const;
    // Whether the child was started with its reads confined (false where the kernel cannot;
    // a child that the kernel then still refused it runs as it would without).
    bool ReadsConfined() const { return readsConfined_; }
    // How the last child ended (see PollExit), when it has.
    std::optional<int> LastExit() const;

    void RemoveProfile();
    // After the profile's first start exited with 81, the child gone: what it made there is
    // where the program's later new profiles begin, so that they start once.
    void OfferAsSeed();
    // No new profile is made any more: the seed is let go.
    void ReleaseSeed() { seed_.reset(); }
    // Notes the socket files the running server listens on, to remove them once it has ended
    // (a killed or crashed soffice leaves them all in /tmp, one that ends by itself some).
    void RecordSockets();
    std::vector<QByteArray> Sockets() const;

private:
    std::optional<int> ReapLocked(bool block);
    void RemoveStaleSockets();

    QString binary_;
    bool isolateNetwork_;
    bool confineReads_;
    QStringList readable_;
    std::shared_ptr<ProfileSeed> seed_;
    bool readsConfined_ = false;
    QString pipeName_;
    std::unique_ptr<QTemporaryDir> profile_;
    mutable std::mutex mutex_;  // guards pid_ against kill after reap (pid reuse)
    pid_t pid_ = 0;
    std::optional<int> lastExit_;
    std::vector<QByteArray> sockets_;
};

}  // namespace tobrane::automation::libreoffice

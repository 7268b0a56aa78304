#pragma once
// A listener on 127.0.0.1 that counts the requests it gets (any connection that sends
// something) and answers each with 404, on a thread of its own so that a server blocked in a
// call of the test still gets its answer.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace tobrane::test {

class RequestCounter {
public:
    RequestCounter();  // listens on a free port
    ~RequestCounter();
    RequestCounter(const RequestCounter&) = delete;
    RequestCounter& operator=(const RequestCounter&) = delete;

    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }
    QString url(const QString& path) const;  // http://127.0.0.1:PORT/path
    // The first line of every request so far ("GET /x.png HTTP/1.1").
    QStringList requests() const;

private:
    void Serve();

    int fd_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    QStringList requests_;
    std::thread thread_;
};

}  // namespace tobrane::test

/*
 * Runs a small HTTP responder on the loopback address. The constructor opens the socket and starts
 * a thread in Serve(), which logs the first line of each request in requests_ under mutex_;
 * requests() copies that log for the test's thread. The destructor stops the thread through
 * stopPipe_.
 */
#include "RequestCounter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tobrane::test {

RequestCounter::RequestCounter() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so bind() picks a free one; getsockname() then writes the
    // chosen port back for port_ to read.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RequestCounter::~RequestCounter() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = write(stopPipe_[1], &stop, 1);
        // Joined before the descriptors are closed, because Serve() still polls them until it sees
        // the byte in the pipe.
        thread_.join();
    }
    for (const int fd : {fd_, stopPipe_[0], stopPipe_[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

QString RequestCounter::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
}

QStringList RequestCounter::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RequestCounter::Serve() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // The wait has no timeout, so the pipe is what wakes an idle thread. Stop is checked
        // before accept, so a connection still pending then is not served.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        QByteArray request;
        char buffer[4096];
        pollfd in{client, POLLIN, 0};
        // Up to the end of the headers, or what came within a second.
        while (!request.contains("\r\n\r\n") && poll(&in, 1, 1000) > 0) {
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<int>(n));
        }
        // A connection that sent nothing is neither logged nor answered.
        if (!request.isEmpty()) {
            {
                std::lock_guard lock(mutex_);
                requests_ << QString::fromLatin1(request.left(request.indexOf("\r\n")));
            }
            static const char kAnswer[] =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // One less than the array size leaves out the terminating null, which would otherwise
            // follow a response that declares an empty body.
            [[maybe_unused]] const ssize_t n = write(client, kAnswer, sizeof kAnswer - 1);
        }
        close(client);
    }
}

}  // namespace tobrane::test

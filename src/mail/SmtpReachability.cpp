/*
 * Tests whether a TCP connection to a host and port opens before a deadline, trying the resolver's
 * addresses in turn with a non-blocking connect. Each socket is closed right after its attempt and
 * no byte is sent.
 */
#include "mail/SmtpReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

bool connectOne(const addrinfo& address, Clock::time_point deadline)
{
    const int fd =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    // A non-blocking connect usually returns EINPROGRESS. Poll for writability until the deadline,
    // retrying after a signal, then read SO_ERROR, because a refused connection also makes the
    // socket writable.
    if (!connected && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            const int n = ::poll(&p, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
            break;
        }
    }
    ::close(fd);
    return connected;
}

} // namespace

bool CanReachServer(const std::string& host, int port, int timeoutMs)
{
    if (host.empty() || port < 1 || port > 65535)
        return false;
    // The deadline is taken before the lookup, so time spent resolving is deducted from the
    // connects, and all addresses share what is left.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    for (const addrinfo* a = found; a && Clock::now() < deadline; a = a->ai_next)
        if (connectOne(*a, deadline))
            return true;
    return false;
}

} // namespace tv

#pragma once
// A TCP address of 127.0.0.1 that takes no connection and never refuses one: a listening
// socket whose one-place queue is already taken by a connection of its own, so that the
// kernel drops every further handshake (a client waits as for a host that does not answer).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qor::test {

class SilentServer {
public:
    SilentServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 0) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            return;
        m_queued = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_queued >= 0 && ::connect(m_queued, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        if (m_queued >= 0)
            ::close(m_queued);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int port = 0; // 0: could not be set up

private:
    int m_listener = -1, m_queued = -1;
};

} // namespace qor::test

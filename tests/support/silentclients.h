#pragma once
// Local clients that connect to a TCP port on 127.0.0.1, send nothing, and connect again as
// soon as the server closes them: what a stuck or hostile local program does to the command
// socket. Each runs in a thread of its own on a plain socket until the object goes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace qor::test {

class SilentClients {
public:
    SilentClients(std::uint16_t port, int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, port] { run(port); });
    }
    ~SilentClients()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    SilentClients(const SilentClients &) = delete;
    SilentClients &operator=(const SilentClients &) = delete;

    // Connections made so far, and how many of them the server has closed.
    int connections() const { return m_connections; }
    int closedByServer() const { return m_closed; }
    // Clients connected at this moment.
    int connectedNow() const { return m_connected; }

private:
    void run(std::uint16_t port)
    {
        while (!m_stop) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                ++m_connections;
                ++m_connected;
                // Held, silent, until the server closes it (what it sends is read and dropped).
                while (!m_stop) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 20) <= 0)
                        continue;
                    char buffer[256];
                    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
                        ++m_closed;
                        break;
                    }
                }
                --m_connected;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_closed{0};
    std::atomic<int> m_connected{0};
    std::vector<std::thread> m_threads;
};

} // namespace qor::test

#include "core/seriallost.h"

#include <poll.h>

namespace qor::core {

bool SerialLineHungUp(QSerialPort &port)
{
    if (!port.isOpen())
        return false;
    pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace qor::core

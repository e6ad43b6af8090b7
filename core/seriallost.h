#pragma once
// When an open serial line is gone: the device removed (a USB adapter pulled out, a pty whose
// far end closed). The kernel then hangs the line up: a read finds the end of the input at
// once, which QSerialPort reports as a read error, again at every turn of the event loop,
// and a write fails with a resource error. Either means the link is lost, not that the port
// could not be opened.
#include <QSerialPort>

namespace qor::core {

inline bool SerialLineLost(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

} // namespace qor::core

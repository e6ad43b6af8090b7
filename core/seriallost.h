#pragma once
// When an open serial line is gone: the device removed (a USB adapter pulled out, a pty whose
// far end closed). The kernel hangs the line up: a write then fails with a resource error,
// and a read finds the end of the input at once, which QSerialPort reports as a read error
// at every turn of the event loop. A read error alone can also be passing (a pty gives one
// now and then while it works), so a line that only reads takes it for a loss once the line
// still says it is hung up a moment later.
#include <QSerialPort>
#include <QString>

namespace qor::core {

// The error of a line that is gone for good (a write to it failed).
inline bool SerialLineLost(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError;
}

// The kernel reports the open line hung up now.
bool SerialLineHungUp(QSerialPort &port);

class UiTexts;

// Why the serial device `device` could not be opened, in French, from what stands at its path
// and what QSerialPort said (`error`): no serial port on this computer (an empty device), the
// device missing (an adapter unplugged), something else than a device in its place (a folder,
// a FIFO, a file), a loop of links, no right to it (naming the group whose members may open
// it, such as dialout), the device held by another program, or what the system refused.
QString SerialOpenFailureText(const UiTexts &texts, const QString &device, QSerialPort::SerialPortError error);

// What QSerialPort's `error` means, in French (for a failure that is not an opening).
QString SerialErrorText(const UiTexts &texts, QSerialPort::SerialPortError error);

// How long a hang-up must last before a line that only reads is taken for lost (ms).
inline constexpr int kSerialHangUpConfirmMs = 200;

} // namespace qor::core

// NMEA sentences from a GPS receiver (any talker): the bytes arrive in pieces of any size, read
// for each of the three modes; the fields of every complete line are also parsed alone.
#include "options/nmea.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (int mode = 1; mode <= 3; ++mode) {
        qor::options::NmeaReading reading(mode);
        // The first byte chooses the piece size, as a serial line cuts the stream anywhere.
        const qsizetype step = size > 0 ? 1 + data[0] % 97 : 1;
        for (qsizetype i = 0; i < bytes.size(); i += step)
            reading.feed(bytes.mid(i, step));
        (void)reading.closingMessage();
    }
    for (const QByteArray &line : bytes.split('\n')) {
        (void)qor::options::NmeaChecksumOk(line.trimmed());
        (void)qor::options::IsNmeaSentence(line, "RMC");
        (void)qor::options::ParseRmc(line);
        (void)qor::options::ParseGgaAltitude(line);
    }
    return 0;
}

// The header lines of an HTTP or FTP reply as libcurl hands them over, one line per call: the
// status lines kept (at most 64, as a transfer keeps them), then the reason phrase looked up
// for the code of every kept line and for codes no line carries; the failure text of the
// transfer library for those codes.
#include "core/transfer.h"

#include <QByteArray>
#include <QList>
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QList<QByteArray> statusLines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = qor::core::StatusLineOf(bytes.mid(from, next - from));
        if (!line.isEmpty()) {
            if (statusLines.size() == 64)
                statusLines.removeFirst();
            statusLines.append(line);
        }
        from = next;
    }
    for (const QByteArray &line : statusLines) {
        QList<QByteArray> words = line.split(' ');
        const QByteArray code = words.value(0).startsWith("HTTP/") ? words.value(1) : words.value(0);
        (void)qor::core::ReasonOf(statusLines, code.toLong());
        // The failure text of a library code read from the reply (any int, known or not).
        (void)qor::core::TransferErrorText(code.toInt());
    }
    for (long status : {0L, 200L, 226L, 404L, 500L, -1L, LONG_MAX, LONG_MIN})
        (void)qor::core::ReasonOf(statusLines, status);
    return 0;
}

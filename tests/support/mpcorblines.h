#pragma once
// MPCORB.DAT text of `count` numbered asteroids, every line a record with its own
// designation and number, for the import tests and the exits during an import.
#include <QByteArray>

#include <cstdio>

namespace qor::test {

inline QByteArray MpcorbLines(int count)
{
    QByteArray text = "MPCORB.DAT generated\n"
                      "-----------------------------------------------------------------------------------------------\n";
    text.reserve(qsizetype(count) * 203 + 200);
    char line[256];
    for (int i = 1; i <= count; ++i) {
        const char head = static_cast<char>(i < 100000 ? '0' + i / 10000 : 'A' + (i / 10000 - 10) % 26);
        std::snprintf(line, sizeof line,
                      "%c%04d   %5.2f  0.15 K2555 %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f  0 E2024-V47  7686 125 "
                      "1801-2024 0.80 M-v 30l MPCLINUX   4000 (%d) Object%-17d 20241101\n",
                      head, i % 10000, 10.0 + (i % 900) / 100.0, (i * 7) % 36000 / 100.0, (i * 13) % 36000 / 100.0,
                      (i * 17) % 36000 / 100.0, (i % 3000) / 100.0, (i % 400) / 1000.0, 0.2, 1.8 + (i % 3000) / 1000.0,
                      i, i);
        text += line;
    }
    return text;
}

} // namespace qor::test

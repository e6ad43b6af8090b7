#pragma once
// The reference loop every speed program runs beside its own work: 1,300 short fields (the 26
// fields after the description of 50 observation-program sequences) joined into one line. It
// takes 18-19 us of one core on the reference machine; a figure read on a loaded or slower
// machine is judged by its ratio to this loop, measured in the same program at the same moment
// (the targets divided by 18.5 us).
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace qor::bench {

inline QStringList referenceFields()
{
    static const char *const fields[] = {"light", "@jd2461023.91667", "#", "o", "13h29m52s+47d11'43\"", "1", "0",
                                         "1", "5", "@r(R1,G2,B3)", "(10,10,10)", "(300,300,300)", "2.5", "(0,0,0)",
                                         "111", "1.5", "e4", "1", "#", "(5,5,5)", "@", "1", "M51", "1", "1", "0"};
    QStringList out;
    for (int s = 0; s < 50; ++s)
        for (const char *f : fields)
            out << QString::fromUtf8(f);
    return out;
}

inline void BM_BareJoin1300(benchmark::State &state)
{
    const QStringList fields = referenceFields();
    for (auto _ : state) {
        QString line = fields.join(u':');
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_BareJoin1300)->Unit(benchmark::kMicrosecond);

} // namespace qor::bench

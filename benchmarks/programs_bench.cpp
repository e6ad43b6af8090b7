// Observation programs: the program line of 50 sequences built and read back (and the
// reference loop, the bare join of its 1,300 fields, for scale), the time table of 50
// sequences, and a 50-sequence .tarv file written and read back.
#include "observatory/programs/programfile.h"
#include "observatory/programs/programstring.h"
#include "observatory/programs/timetable.h"
#include "benchmarks/referenceloop.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qor::observatory;

namespace {

ObservationProgram fiftySequences()
{
    const char *fields[SequenceFieldCount] = {"Galaxie M51 – nuit", "light", "@jd2461023.91667", "#", "o",
                                              "13h29m52s+47d11'43\"", "1", "0", "1", "5", "@r(R1,G2,B3)",
                                              "(10,10,10)", "(300,300,300)", "2.5", "(0,0,0)", "111", "1.5", "e4", "1",
                                              "#", "(5,5,5)", "@", "1", "M51", "1", "1", "0"};
    ObservationProgram p;
    p.description = QStringLiteral("Programme de la nuit");
    p.choices.delaySequence = QStringLiteral("30");
    p.choices.weatherMonitor = true;
    p.choices.focuserInit = true;
    for (int i = 0; i < kMaxObservationSequences; ++i) {
        ObservationSequence s;
        for (int f = 0; f < SequenceFieldCount; ++f)
            s.texts[std::size_t(f)] = QString::fromUtf8(fields[f]);
        p.sequences.push_back(s);
    }
    return p;
}

void BM_BuildAndParse50(benchmark::State &state)
{
    const ObservationProgram p = fiftySequences();
    QStringList descriptions{p.description};
    for (const auto &s : p.sequences)
        descriptions << s[SeqDescription];
    for (auto _ : state) {
        const QString line = BuildProgramString(p, 0.5f, 1.25f);
        auto r = ParseProgramString(line, descriptions);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BuildAndParse50)->Unit(benchmark::kMicrosecond);

void BM_TimeTable50(benchmark::State &state)
{
    const ObservationProgram p = fiftySequences();
    TimeTableInput in;
    in.year = 2026;
    in.month = 3;
    in.day = 1;
    in.hour = 20;
    in.chartJulianDay = 2461101.33333;
    in.zoneHours = 1;
    for (auto _ : state) {
        TimeTable t = ProduceTimeTable(p, in);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TimeTable50)->Unit(benchmark::kMicrosecond);

void BM_FileWriteRead50(benchmark::State &state)
{
    const ObservationProgram p = fiftySequences();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nuit.tarv"));
    for (auto _ : state) {
        WriteProgramFile(path, p, 0.5f, 1.25f);
        ProgramFileResult r = ReadProgramFile(path, 0.5f, 1.25f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FileWriteRead50)->Unit(benchmark::kMicrosecond);

} // namespace

// Element file readers: real-layout lines per format, bad lines, results and the own format's
// exact round trip.
#include "vur/acparsers.h"
#include "vur/decimaltext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string CeresMpc =
    "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512  0 "
    "E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres                   20241101";
const std::string HalleyMpc = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                              "19860205   5.5  4.0  1P/Halley                                                98, 12   ";
const std::string CeresBowell =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
    "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917";

struct Files {
    QTemporaryDir dir;
    std::string in = dir.filePath("in.txt").toStdString();
    std::string out = dir.filePath("vur.act").toStdString();
    void write(const std::string &text) const { std::ofstream(in, std::ios::binary) << text; }
    std::vector<vur::ACRecord> records() const
    {
        std::ifstream f(out, std::ios::binary);
        std::vector<vur::ACRecord> v;
        unsigned char buf[vur::ACRecordSize];
        while (f.read(reinterpret_cast<char *>(buf), vur::ACRecordSize)) {
            v.emplace_back();
            vur::DecodeACRecord(buf, v.back());
        }
        return v;
    }
};

std::string name(const vur::ACRecord &r) { return std::string(r.Name.Bytes, vur::ACNameLength(r.Name.Bytes)); }

TEST(ACPacked, NumbersDesignationsEpochs)
{
    struct Row {
        const char *packed;
        std::int32_t number;
    } numbers[] = {{"00001", 1}, {"00433", 433}, {"A0001", 100001}, {"a0000", 360000}, {"~0000", 620000},
                   {"~000z", 620061}, {"0001x", -1}, {"123", -1}};
    for (const Row &r : numbers)
        EXPECT_EQ(vur::UnpackMpcNumber(r.packed), r.number) << r.packed;
    struct Des {
        const char *packed, *readable;
    } des[] = {{"K07Tf8A", "2007 TA418"}, {"J95X00A", "1995 XA"}, {"K04M04N", "2004 MN4"}, {"PLS2040", "2040 P-L"},
               {"T1S3138", "3138 T-1"},   {"X07Tf8A", ""},        {"K07T", ""}};
    for (const Des &d : des)
        EXPECT_EQ(vur::UnpackMpcDesignation(d.packed), d.readable) << d.packed;
    EXPECT_DOUBLE_EQ(vur::UnpackMpcEpoch("K239D"), 2460200.5); // 2023 Sep. 13.0
    EXPECT_DOUBLE_EQ(vur::UnpackMpcEpoch("J9611"), 2450083.5); // 1996 Jan. 1.0
    EXPECT_EQ(vur::UnpackMpcEpoch("K23D9"), 0.0);               // month 13
}

TEST(ACParsers, MpcAsteroidLine)
{
    vur::ACRecord r;
    ASSERT_TRUE(vur::ParseMpcAsteroidLine(CeresMpc, r));
    EXPECT_EQ(name(r), "Ceres");
    EXPECT_EQ(r.Number, 1);
    EXPECT_EQ(r.IsAsteroid, 1);
    EXPECT_FLOAT_EQ(r.H, 3.34F);
    EXPECT_FLOAT_EQ(r.G, 0.15F);
    EXPECT_DOUBLE_EQ(r.Elements.Epoch, 2460800.5); // K2555 = 2025 May 5.0
    EXPECT_DOUBLE_EQ(r.Elements.MeanAnomaly, 188.70269);
    EXPECT_DOUBLE_EQ(r.Elements.SemiMajorAxis, 2.7660512);
    EXPECT_NEAR(r.Elements.PerihelionDistance, 2.7660512 * (1 - 0.0794013), 1e-12);
    EXPECT_EQ(r.Magnitude, -1000.0F);
    // Shifted columns are refused, not misread.
    EXPECT_FALSE(vur::ParseMpcAsteroidLine(" " + CeresMpc, r));
    std::string badE = CeresMpc;
    badE[72] = 'x';
    EXPECT_FALSE(vur::ParseMpcAsteroidLine(badE, r));
}

TEST(ACParsers, MpcCometLine)
{
    vur::ACRecord r;
    ASSERT_TRUE(vur::ParseMpcCometLine(HalleyMpc, r));
    EXPECT_EQ(name(r), "1P/Halley");
    EXPECT_EQ(r.Number, 1);
    EXPECT_EQ(r.IsAsteroid, 0);
    EXPECT_NEAR(r.Elements.PerihelionTime, 2446470.5 + 0.4589, 1e-9); // 1986 Feb. 9.4589
    EXPECT_DOUBLE_EQ(r.Elements.PerihelionDistance, 0.5746);
    EXPECT_NEAR(r.Elements.SemiMajorAxis, 0.5746 / (1 - 0.96799), 1e-9);
    EXPECT_FLOAT_EQ(r.H, 5.5F);
    EXPECT_EQ(r.MagnitudeLaw, vur::MagnitudeLawComet);
}

TEST(ACParsers, ResultsLinesAndIgnoredCounts)
{
    Files f;
    std::int32_t line = -7, ignored = -7;
    // -1: no input file.
    EXPECT_EQ(vur::ParseACmpc(1, 1, (f.in + ".none").c_str(), f.out.c_str(), 0, line, ignored), -1);
    // -5: nothing readable (ignored lines only).
    f.write("nothing here\n");
    EXPECT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), -5);
    EXPECT_EQ(ignored, 1);
    // -4 at line 12: a header, eleven good lines counted from the file's first line, a bad 12th.
    std::string text = "MPCORB header\nmore header\n----------------------------------\n";
    for (int i = 0; i < 8; ++i)
        text += CeresMpc + "\r\n";
    text += "\n" + std::string("00002 garbage") + "\n" + CeresMpc + "\n";
    f.write(text);
    EXPECT_EQ(vur::ParseACmpc(1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), -4);
    EXPECT_EQ(line, 13);
    // Tolerant: the bad line is counted, the others are written.
    EXPECT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(ignored, 1);
    EXPECT_EQ(f.records().size(), 9u);
    // -3: the output cannot be written.
    EXPECT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), (f.out + "/x/y").c_str(), 0, line, ignored), -3);
    // An overlong line is unreadable.
    f.write(CeresMpc + std::string(5000, ' ') + "\n" + CeresMpc + "\n");
    EXPECT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(ignored, 1);
    // The output is written over the last one: nothing of the longer earlier file stays.
    ASSERT_EQ(f.records().size(), 1u);
    EXPECT_EQ(std::ifstream(f.out, std::ios::binary | std::ios::ate).tellg(), std::streamoff(vur::ACRecordSize));
    // A parse that finds nothing leaves no output file at all.
    f.write("nothing here\n");
    EXPECT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), -5);
    EXPECT_FALSE(std::ifstream(f.out).good());
}

// Headers, lines and line ends that straddle the blocks the file is read in (a quarter of a
// megabyte): line numbers, skipped lines and records as for a small file.
TEST(ACParsers, LongHeadersAndLinesAcrossReadBlocks)
{
    Files f;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::string longText(10000, 'h');
    // A header of 49 long lines (half a megabyte) ending in dashes, then records.
    std::string text;
    for (int i = 0; i < 49; ++i)
        text += longText.substr(0, 4000) + "\n";
    text += "-----\n" + CeresMpc + "\n" + CeresMpc + "\r\n";
    f.write(text);
    ASSERT_EQ(vur::ParseACmpc(1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(f.records().size(), 2u);
    // No dashes within the first 60 lines (each 10 kB, read again after the search): every
    // line counts from the first, the long ones unreadable.
    text.clear();
    for (int i = 0; i < 70; ++i)
        text += (i % 10 == 9 ? CeresMpc : longText) + "\n";
    f.write(text);
    ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored, &skipped), 1);
    EXPECT_EQ(ignored, 63);
    EXPECT_EQ(skipped, (vur::ACIgnoredLines{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.records().size(), 7u);
    ASSERT_EQ(vur::ParseACmpc(1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), -4);
    EXPECT_EQ(line, 1);
    // A line longer than a block: unreadable when it holds text, passed over when blank; the
    // line after it is the 3rd and the record after it is read. The last line has no end.
    f.write(std::string(600000, 'x') + "\n" + std::string(600000, ' ') + "\r\n" + "bad\n" + CeresMpc);
    skipped.clear();
    ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored, &skipped), 1);
    EXPECT_EQ(skipped, (vur::ACIgnoredLines{1, 3}));
    ASSERT_EQ(f.records().size(), 1u);
    EXPECT_EQ(name(f.records()[0]), "Ceres");
    // A carriage return and its line feed in different blocks.
    text = "-----\n";
    while (text.size() < 262144 - 1 - CeresMpc.size())
        text += CeresMpc + "\n";
    text.resize(262144 - 2 - CeresMpc.size()); // the carriage return ends the first block
    text += "\n" + CeresMpc + "\r\n" + CeresMpc;
    f.write(text);
    ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(ignored, 1); // the line cut short before the boundary
}

// A refused line leaves nothing behind: the good line after it gives the very record it gives
// alone, whatever the refused line got as far as computing.
TEST(ACParsers, MpcLineAfterARefusedOneAsIfAlone)
{
    const auto withField = [](std::size_t column, const std::string &field) {
        std::string l = CeresMpc;
        l.replace(column - 1, field.size(), field);
        return l;
    };
    const struct {
        const char *name;
        std::string line;
    } rows[] = {
        {"a of 1e300: an infinite perihelion time", withField(93, "      1e300")},
        {"a beyond the Sun's reach", withField(93, "200000.0000")},
        {"M of 1e300", withField(27, "    1e300")},
        {"e of 1.5", withField(71, "1.5000000")},
        {"bad epoch", withField(21, "K25Z5")},
        {"no name, bad number", withField(1, "0001x")},
    };
    Files alone;
    alone.write(CeresMpc + "\n");
    std::int32_t line = 0, ignored = 0;
    ASSERT_EQ(vur::ParseACmpc(1, 1, alone.in.c_str(), alone.out.c_str(), 0, line, ignored), 1);
    const QByteArray expected = qor::test::readFile(QString::fromStdString(alone.out));
    ASSERT_EQ(expected.size(), vur::ACRecordSize);
    for (const auto &row : rows) {
        Files f;
        f.write(row.line + "\n" + CeresMpc + "\n");
        ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1) << row.name;
        EXPECT_EQ(ignored, 1) << row.name;
        EXPECT_EQ(qor::test::readFile(QString::fromStdString(f.out)), expected) << row.name;
    }
}

// The file reader takes a line printed in the MPC's own layout by a shorter road than the line
// reader: whatever a line holds, both give the same record, or both refuse it. Lines of the
// slice and of numbered, unnumbered and named objects, each with one column replaced by a digit,
// a blank, a sign, a point, a letter, a parenthesis, a tab, a carriage return or a byte beyond
// ASCII, read one after the other (the file reader keeps the previous line's epoch).
TEST(ACParsers, MpcFileReaderAgreesWithTheLineReaderOnEveryLine)
{
    const QString data = qor::test::sourceDir() + QStringLiteral("/tests/vur/data/");
    std::vector<std::string> bases = {CeresMpc,
        "K07Tf8A 17.1   0.15 K2555 350.17412   97.92313  282.79346    2.33451  0.1418245  0.21233851   2.7813420  0 "
        "E2024-V47    37   3 2007-2023 0.55 M-v 3Eh MPCLINUX   0000 2007 TA418                 20230918",
        "A0001   14.62  0.15 K2555  12.34567  123.45678  234.56789  170.12345  0.9876543  0.00012345 719.9999999  0 "
        "E2024-V47    37   3 2007-2023 0.55 M-v 3Eh MPCLINUX   0000 (100001) 1999 AB12        20230918",
        "PLS2040 14.00  0.15 K249B 719.99999  720.00000    0.00001  180.00000  0.0000000  1.23456789   0.0000001  0 "
        "E2024-V47    37   3 2007-2023 0.55 M-v 3Eh MPCLINUX   0000 (12)                      20230918"};
    // Each range's edge, on both sides.
    const auto withField = [](std::size_t column, const std::string &field) {
        std::string l = CeresMpc;
        l.replace(column - 1, field.size(), field);
        return l;
    };
    for (std::size_t column : {27, 38, 49})
        for (const char *angle : {"720.00000", "720.00001", "  0.00000"})
            bases.push_back(withField(column, angle));
    for (const char *inclination : {"180.00000", "180.00001"})
        bases.push_back(withField(60, inclination));
    for (const char *e : {"0.9999999", "1.0000000"})
        bases.push_back(withField(71, e));
    for (const char *a : {"  0.0000000", "  0.0000001", "9999.9999999"})
        bases.push_back(withField(93, a));
    const std::size_t mutated = bases.size();
    for (const QByteArray &l : qor::test::readFile(data + QStringLiteral("mpcorb-slice.txt")).split('\n'))
        if (l.size() >= 103)
            bases.push_back(l.toStdString());
    const char replacements[] = {' ', '0', '9', '.', '-', '+', 'e', '(', ')', 'A', '~', '\t', '\r', '\xE9'};
    std::vector<std::string> lines;
    for (std::size_t b = 0; b < bases.size(); ++b) {
        const std::string &base = bases[b];
        lines.push_back(base);
        // Every line of the slice as it is; the columns of some of them changed one by one.
        if (b >= mutated && b % 6 != 0)
            continue;
        for (std::size_t column = 0; column < std::min<std::size_t>(base.size(), 202); ++column)
            for (char c : replacements)
                if (base[column] != c) {
                    lines.push_back(base);
                    lines.back()[column] = c;
                }
    }
    std::string text = "-----\n";
    for (const std::string &l : lines)
        text += l + "\n";
    Files f;
    f.write(text);
    std::int32_t line = 0, ignored = 0;
    ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    const std::vector<vur::ACRecord> read = f.records();
    std::size_t next = 0, refused = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        // The file reader takes a carriage return before the line's end as the end.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        vur::ACRecord want;
        // Lines beyond 4,096 bytes are refused unread.
        if (l.size() > 4096 || !vur::ParseMpcAsteroidLine(l, want)) {
            ++refused;
            continue;
        }
        ASSERT_LT(next, read.size()) << "line " << i << ": " << l;
        unsigned char a[vur::ACRecordSize], b[vur::ACRecordSize];
        vur::EncodeACRecord(want, a);
        vur::EncodeACRecord(read[next++], b);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "line " << i << ": " << l;
    }
    EXPECT_EQ(next, read.size());
    EXPECT_EQ(std::size_t(ignored), refused);
    // Both kinds of line were there: the test reads what it means to read.
    EXPECT_GT(refused, lines.size() / 10);
    EXPECT_GT(read.size(), lines.size() / 3);
}

TEST(ACParsers, OnePercentCorruptedExactlyThoseRejected)
{
    Files f;
    std::string text;
    int bad = 0;
    for (int i = 1; i <= 5000; ++i) {
        std::string l = CeresMpc;
        if (i % 100 == 37) {
            l[30 + (i % 5)] = '#';
            ++bad;
        }
        text += l + "\n";
    }
    f.write(text);
    std::int32_t line = 0, ignored = 0;
    ASSERT_EQ(vur::ParseACmpc(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(ignored, bad);
    EXPECT_EQ(f.records().size(), std::size_t(5000 - bad));
}

// The whole file form of every record read from a slice in the MPCORB layout, as hex, one
// record a line, after a first line with the result and the numbers of the ignored lines.
std::string mpcorbSliceDump(const std::string &in, const std::string &out)
{
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines ignoredLines;
    const std::int16_t result = vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored, &ignoredLines);
    std::string dump = "result " + std::to_string(result) + " ignored " + std::to_string(ignored) + " first";
    for (std::int32_t n : ignoredLines)
        dump += " " + std::to_string(n);
    dump += "\n";
    std::ifstream f(out, std::ios::binary);
    unsigned char record[vur::ACRecordSize];
    static const char hex[] = "0123456789abcdef";
    while (f.read(reinterpret_cast<char *>(record), vur::ACRecordSize)) {
        for (unsigned char b : record) {
            dump += hex[b >> 4];
            dump += hex[b & 15];
        }
        dump += "\n";
    }
    return dump;
}

// Every record of the slice, byte for byte, as the reader made it when the slice was written
// (tests/vur/data/make_mpcorb_slice.py): names, numbers, H and G, every element and the derived
// perihelion time and distance to the last bit, and which lines are refused.
TEST(ACParsers, MpcorbSliceRecordForRecord)
{
    const QString data = qor::test::sourceDir() + QStringLiteral("/tests/vur/data/");
    const QByteArray expected = qor::test::readFile(data + QStringLiteral("mpcorb-slice.records"));
    ASSERT_FALSE(expected.isEmpty());
    Files f;
    const std::string in = (data + QStringLiteral("mpcorb-slice.txt")).toStdString();
    const std::string actual = mpcorbSliceDump(in, f.out);
    std::vector<std::string> want, got;
    for (const QByteArray &l : expected.split('\n'))
        want.push_back(l.toStdString());
    std::size_t from = 0;
    for (std::size_t end; (end = actual.find('\n', from)) != std::string::npos; from = end + 1)
        got.push_back(actual.substr(from, end - from));
    got.push_back(actual.substr(from));
    ASSERT_GT(want.size(), 100u);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] == want[i])
            continue;
        std::string name;
        if (i > 0 && got[i].size() >= 106)
            for (std::size_t k = 10; k < 106; k += 2)
                name += static_cast<char>(std::stoi(got[i].substr(k, 2), nullptr, 16));
        ADD_FAILURE() << (i == 0 ? "first line" : "record " + std::to_string(i) + " (" + name.c_str() + ")")
                      << "\nexpected " << want[i] << "\nactual   " << got[i];
    }
}

TEST(ACParsers, JplFiles)
{
    Files f;
    std::int32_t line = 0, ignored = 0;
    f.write(" Num   Name              Epoch      a          e        i         w        Node        M         H    G   Ref\n"
            "------ ----------------- ----- ---------- ---------- --------- --------- --------- ----------- ----- ----- ----------\n"
            "     1 Ceres             60600  2.7660512 0.07940131  10.58780  73.27343  80.25221 188.7026901  3.34  0.15 JPL 48\n"
            "  3200 Phaethon          60600  1.2711236 0.88993170  22.30880 322.20300 265.21340 101.1000000 14.31  0.15 JPL 800\n");
    ASSERT_EQ(vur::ParseACjpl(1, 1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    auto v = f.records();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(name(v[1]), "Phaethon");
    EXPECT_EQ(v[1].Number, 3200);
    EXPECT_DOUBLE_EQ(v[1].Elements.Epoch, 2460600.5);
    EXPECT_DOUBLE_EQ(v[1].Elements.Inclination, 22.3088);
    EXPECT_FLOAT_EQ(v[1].H, 14.31F);
    f.write("Designation (and name) Epoch      a          e        i         w        Node        M         H    G   Ref\n"
            "----------- ---------- ----- ---------- ---------- --------- --------- --------- ----------- ----- ----- ----------\n"
            "2004 MN4               60600  0.9223000 0.19100000   3.33000 126.60000 204.40000 300.0000000 19.70  0.15 JPL 1\n");
    ASSERT_EQ(vur::ParseACjpl(1, 0, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    v = f.records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(name(v[0]), "2004 MN4");
    EXPECT_EQ(v[0].Number, 0);
    f.write("Num  Name                                     Epoch      q           e        i         w        Node          Tp       Ref\n"
            "------------------------------------------- ------- ----------- ---------- --------- --------- --------- -------------- ------------\n"
            "  1P/Halley                                  49400  0.57172015 0.96714291 162.26269 111.33249  58.42008 19860205.89532 JPL J863/77\n"
            "C/2020 F3 (NEOWISE)                          59033  0.29465770 0.99920000 128.93768  37.27874  61.01054 20200703.68233 JPL 26\n");
    ASSERT_EQ(vur::ParseACjpl(0, 0, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    v = f.records();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(name(v[0]), "1P/Halley");
    EXPECT_EQ(v[0].Number, 1);
    EXPECT_EQ(name(v[1]), "C/2020 F3 (NEOWISE)");
    EXPECT_NEAR(v[1].Elements.PerihelionTime, 2459033.5 + 0.68233, 1e-9);
}

TEST(ACParsers, BowellModes)
{
    Files f;
    std::string vesta = CeresBowell;
    vesta.replace(0, 25, "     4 Vesta             ");
    f.write(CeresBowell + "\n" + vesta + "\n" + CeresBowell.substr(0, 60) + "\n");
    std::int32_t line = 0, ignored = 0;
    ASSERT_EQ(vur::ParseACBowell(1, 0, "", f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(f.records().size(), 2u);
    EXPECT_EQ(ignored, 1);
    ASSERT_EQ(vur::ParseACBowell(1, 1, "", f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    ASSERT_EQ(f.records().size(), 1u);
    ASSERT_EQ(vur::ParseACBowell(1, 0, "VESTA", f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    auto v = f.records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(name(v[0]), "Vesta");
    EXPECT_EQ(v[0].Number, 4);
    EXPECT_DOUBLE_EQ(v[0].Elements.Epoch, 2459109.5); // 2020 Sep. 17.0
    EXPECT_DOUBLE_EQ(v[0].Elements.Eccentricity, 0.07671601);
    EXPECT_EQ(vur::ParseACBowell(1, 0, "4", f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(vur::ParseACBowell(1, 0, "Pallas", f.in.c_str(), f.out.c_str(), 0, line, ignored), -5);
}

TEST(ACParsers, IauBlocks)
{
    Files f;
    f.write("(433) Eros\n"
            "Epoch 2000 Jan. 1.0 TT = JDT 2451544.5                  MPC\n"
            "M 123.12345              (2000.0)            P               Q\n"
            "n   0.55975932     Peri.  178.81664     -0.5557164       +0.8313700\n"
            "a   1.4582078      Node   304.40155     +0.6926451       +0.5513002\n"
            "e   0.2228840      Incl.   10.82831     +0.4601239       -0.0695082\n"
            "P   1.76           H   11.16           G   0.46           U   0\n"
            "(1) Ceres\n"
            "Epoch 2000 Jan. 1.0 TT = JDT 2451544.5                  MPC\n"
            "M 10.0\n");
    std::int32_t line = 0, ignored = 0;
    EXPECT_EQ(vur::ParseACiau(1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), -4);
    EXPECT_EQ(line, 8);
    ASSERT_EQ(vur::ParseACiau(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    EXPECT_EQ(ignored, 1);
    auto v = f.records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(name(v[0]), "Eros");
    EXPECT_EQ(v[0].Number, 433);
    EXPECT_DOUBLE_EQ(v[0].Elements.AscendingNode, 304.40155);
    EXPECT_FLOAT_EQ(v[0].G, 0.46F);
    f.write("C/2020 F3 (NEOWISE)\n"
            "T 2020 July  3.68233 TT                                 MPC\n"
            "q   0.2946577            (2000.0)            P               Q\n"
            "z  -0.0038159      Peri.   37.27874     +0.45893478     +0.16735008\n"
            " +/-0.0000002      Node    61.01054     -0.89005128     +0.09548543\n"
            "e   0.9988756      Incl.  128.93768     +0.17037232     -0.98210047\n");
    ASSERT_EQ(vur::ParseACiau(0, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    v = f.records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].Elements.PerihelionTime, 2459033.5 + 0.68233, 1e-9);
}

TEST(ACParsers, TheSkyLines)
{
    Files f;
    f.write("1 Ceres|A|3.34|0.15|05/05/2025|188.70269|73.27343|80.25221|10.58780|0.0794013|2.7660512|MPC\n"
            "Broken|A|3.34\n");
    std::int32_t line = 0, ignored = 0;
    EXPECT_EQ(vur::ParseACTheSky(1, 0, f.in.c_str(), f.out.c_str(), 0, line, ignored), -4);
    EXPECT_EQ(line, 2);
    ASSERT_EQ(vur::ParseACTheSky(1, 1, f.in.c_str(), f.out.c_str(), 0, line, ignored), 1);
    auto v = f.records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Number, 1);
    EXPECT_EQ(name(v[0]), "Ceres");
    EXPECT_DOUBLE_EQ(v[0].Elements.Epoch, 2460800.5);
}

TEST(ACParsers, OwnFormatExportThenImportIsExact)
{
    Files f;
    // Two records in vur.ac layout: awkward reals, a name with a ";", a deleted record.
    std::vector<vur::ACRecord> in(3);
    for (int i = 0; i < 3; ++i) {
        vur::ACRecord &r = in[static_cast<std::size_t>(i)];
        r.InUse = i == 2 ? 0 : 1;
        r.IsAsteroid = 1;
        vur::SetACName(r, i == 0 ? "Ceres;x" : "2004 MN4");
        r.Number = i == 0 ? 1 : 0;
        r.Elements = {0.1 + 0.2, 2.7660512, 2.5464, 1.0 / 3.0, 73.27343, 80.25221, 10.5878, 2460000.123456789,
                      2460600.5};
        r.H = 3.34F;
        r.G = -1000.0F;
        r.MagnitudeLaw = 0;
        r.TrajectoryFrom = 2460000.25;
        r.TrajectoryTo = 2460010.75;
        r.TrajectorySteps = 7;
        r.TrajectoryStepUnit = 3;
    }
    const std::string ac = f.dir.filePath("vur.ac").toStdString();
    {
        std::ofstream o(ac, std::ios::binary);
        for (const auto &r : in) {
            unsigned char b[vur::ACRecordSize];
            vur::EncodeACRecord(r, b);
            o.write(reinterpret_cast<char *>(b), sizeof b);
        }
    }
    ASSERT_EQ(vur::ExportACQor(ac.c_str(), 1, 0, 0, f.in.c_str()), 2);
    std::int32_t line = 0, ignored = 0;
    ASSERT_EQ(vur::ParseACQor(1, 0, f.in.c_str(), f.out.c_str(), line, ignored), 1);
    auto v = f.records();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(name(v[0]), "Ceres,x");
    EXPECT_EQ(name(v[1]), "2004 MN4");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(&v[i].Elements, &in[i].Elements, sizeof(vur::OrbitalElements)), 0) << i;
        EXPECT_EQ(v[i].H, in[i].H);
        EXPECT_EQ(v[i].G, in[i].G);
        EXPECT_EQ(v[i].TrajectoryFrom, in[i].TrajectoryFrom);
        EXPECT_EQ(v[i].TrajectoryTo, in[i].TrajectoryTo);
        EXPECT_EQ(v[i].TrajectorySteps, 7);
    }
    // Comets are not asteroids: the same file read as comets gives nothing.
    EXPECT_EQ(vur::ParseACQor(0, 0, f.in.c_str(), f.out.c_str(), line, ignored), -5);
    // A wrong header is a format error at line 1.
    f.write("QOR-ELEMENTS 9\n");
    EXPECT_EQ(vur::ParseACQor(1, 0, f.in.c_str(), f.out.c_str(), line, ignored), -4);
    EXPECT_EQ(line, 1);
}

TEST(ACParsers, ImpossibleElementsAreRefused)
{
    vur::ACRecord r;
    std::string hyperbolicAsteroid = CeresMpc;
    hyperbolicAsteroid.replace(70, 9, "1.2000000");
    EXPECT_FALSE(vur::ParseMpcAsteroidLine(hyperbolicAsteroid, r));
    std::string negativeQ = HalleyMpc;
    negativeQ.replace(30, 9, "-0.574600");
    EXPECT_FALSE(vur::ParseMpcCometLine(negativeQ, r));
}

} // namespace

namespace {
// What a field reads as through the library's general number reader.
bool fromChars(std::string_view s, double &v)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
} // namespace

// The fast field reader gives the very double from_chars gives, bit for bit, and declines
// every form it does not handle.
TEST(ACDecimalFields, SameBitsAsFromChars)
{
    struct Case {
        const char *text;
        bool fast; // read by the fast path
    };
    const Case cases[] = {
        {"188.70269", true},     {"  0.0794013", true},    {"2.7660512 ", true},       {"-0.0710", true},
        {"-0", true},            {"5.", true},             {".5", true},               {"0.1", true},
        {"0.3", true},           {"123456789012345", true}, {"1234567890.12345", true}, {"9007199254740993", false},
        {"0.000000000000000001", false}, {"1e5", false},   {"+3.5", false},            {"3.5.1", false},
        {"-", false},            {".", false},             {"", false},                {"   ", false},
        {"12a", false},          {"\t1.5", false},         {"1.5\r", true},            {"179.99999999999999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double fast = 0;
        const bool read = vur::ReadPlainDecimal(c.text, fast);
        EXPECT_EQ(read, c.fast);
        double slow = 0;
        if (read) {
            ASSERT_TRUE(fromChars(c.text, slow));
            EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << fast << " vs " << slow;
        }
    }
    // Random fields in the shapes element files print: every digit count and point place.
    std::mt19937_64 rng(20261213);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 15);
        std::string text = rng() % 4 == 0 ? "-" : "";
        const int point = static_cast<int>(rng() % (digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point && k > 0)
                text += '.';
            text += static_cast<char>('0' + rng() % 10);
        }
        double fast = 0, slow = 0;
        ASSERT_TRUE(vur::ReadPlainDecimal(text, fast)) << text;
        ASSERT_TRUE(fromChars(text, slow)) << text;
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << text;
    }
}

// The word-wide digit reader against the digit-by-digit reading: every byte value in every
// place of fields of each width, and random digit runs.
template <int N> void checkEightDigits(std::mt19937_64 &rng)
{
    const auto byLoop = [](const char *p, std::uint64_t &value) {
        value = 0;
        for (int i = 0; i < N; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return false;
            value = value * 10 + std::uint64_t(p[i] - '0');
        }
        return true;
    };
    for (int place = 0; place < N; ++place)
        for (int byte = 0; byte < 256; ++byte) {
            char field[8];
            for (char &c : field)
                c = char('0' + rng() % 10);
            field[place] = char(byte);
            std::uint64_t fast = 0, slow = 0;
            const bool read = vur::ReadEightDigits<N>(field, fast);
            ASSERT_EQ(read, byLoop(field, slow)) << N << " " << place << " " << byte;
            if (read) {
                ASSERT_EQ(fast, slow) << N << " " << std::string(field, N);
            }
        }
    for (int i = 0; i < 20000; ++i) {
        char field[8];
        for (char &c : field)
            c = char('0' + rng() % 10);
        std::uint64_t fast = 0, slow = 0;
        ASSERT_TRUE(vur::ReadEightDigits<N>(field, fast));
        ASSERT_TRUE(byLoop(field, slow));
        ASSERT_EQ(fast, slow) << std::string(field, N);
    }
}

TEST(ACDecimalFields, EightDigitsAtOnceAgreeWithTheDigitLoop)
{
    std::mt19937_64 rng(208);
    checkEightDigits<1>(rng);
    checkEightDigits<2>(rng);
    checkEightDigits<5>(rng);
    checkEightDigits<7>(rng);
    checkEightDigits<8>(rng);
    // The largest: every place a nine.
    std::uint64_t value = 0;
    ASSERT_TRUE(vur::ReadEightDigits<8>("99999999", value));
    EXPECT_EQ(value, 99999999u);
}

// The fixed-layout reader agrees with the plain reader wherever it reads, and declines fields
// that are not in the printed layout (the parser then falls back to the plain reader).
// The rule of the fixed layouts read one place at a time: blanks, then digits, the point,
// then exactly `decimals` digits.
bool layoutDigits(const char *p, int width, int decimals, std::uint64_t &digits)
{
    const int whole = width - decimals - 1;
    digits = 0;
    int i = 0;
    while (i < whole && p[i] == ' ')
        ++i;
    for (; i < width; ++i) {
        if (i == whole) {
            if (p[i] != '.')
                return false;
            continue;
        }
        if (p[i] < '0' || p[i] > '9')
            return false;
        digits = digits * 10 + static_cast<unsigned>(p[i] - '0');
    }
    return true;
}

template <int Width, int Decimals> void expectLayoutRule(std::mt19937_64 &rng)
{
    // Mostly digits and blanks with the point in its place, sometimes anything else anywhere.
    static const char alphabet[] = "0123456789 0123456789   .-+x\t\xB0/:";
    for (int n = 0; n < 200000; ++n) {
        char field[Width + 1] = {};
        const int blanks = static_cast<int>(rng() % (Width - Decimals));
        for (int i = 0; i < Width; ++i)
            field[i] = i < blanks ? ' ' : static_cast<char>('0' + rng() % 10);
        field[Width - Decimals - 1] = '.';
        for (int k = static_cast<int>(rng() % 3); k > 0; --k)
            field[rng() % Width] = alphabet[rng() % (sizeof alphabet - 1)];
        std::uint64_t want = 0, got = 0;
        const bool expected = layoutDigits(field, Width, Decimals, want);
        ASSERT_EQ((vur::ReadFixedDigits<Width, Decimals>(field, got)), expected) << '"' << field << '"';
        if (expected) {
            ASSERT_EQ(got, want) << '"' << field << '"';
        }
    }
}

TEST(ACDecimalFields, FixedLayoutsFollowTheLayoutRule)
{
    std::mt19937_64 rng(62);
    expectLayoutRule<9, 5>(rng);
    expectLayoutRule<9, 7>(rng);
    expectLayoutRule<11, 8>(rng);
    expectLayoutRule<11, 7>(rng);
    expectLayoutRule<5, 2>(rng);
}

TEST(ACDecimalFields, FixedLayoutAgreesOrDeclines)
{
    struct Case {
        const char *field; // nine characters, "%9.5f"
        bool fixed;
    };
    const Case cases[] = {
        {"188.70269", true}, {"  8.70269", true}, {"  0.00000", true}, {"   .12345", true},
        {" -8.70269", false}, {"8.702690 ", false}, {"1 8.70269", false}, {"  8.7026x", false},
        {"188,70269", false}, {"1887.0269", false}, {"      1.5", false},
        // Characters next to the digits in each place of the fraction.
        {"  8.7026/", false}, {"  8.7026:", false}, {"  8./0269", false}, {"  8.:0269", false},
        {"  8.70 69", false}, {"  8.70\xB0" "69", false}, {"  8.702\0" "69", false}, {"  8.99999", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        double fixed = 0, plain = 0;
        const bool read = vur::ReadFixedDecimal<9, 5>(c.field, fixed);
        EXPECT_EQ(read, c.fixed);
        if (read) {
            ASSERT_TRUE(vur::ReadPlainDecimal(std::string_view(c.field, 9), plain));
            EXPECT_EQ(std::memcmp(&fixed, &plain, sizeof fixed), 0);
        }
    }
    std::mt19937_64 rng(1213);
    for (int i = 0; i < 100000; ++i) {
        char field[12];
        std::snprintf(field, sizeof field, "%11.8f", static_cast<double>(rng() % 10000000000ULL) / 1e8);
        double fixed = 0, plain = 0;
        ASSERT_TRUE((vur::ReadFixedDecimal<11, 8>(field, fixed))) << field;
        ASSERT_TRUE(vur::ReadPlainDecimal(std::string_view(field, 11), plain)) << field;
        ASSERT_EQ(std::memcmp(&fixed, &plain, sizeof fixed), 0) << field;
    }
}

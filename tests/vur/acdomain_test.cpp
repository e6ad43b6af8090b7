// Values no orbit has are refused by every element reader, as an unreadable line: the good
// lines around them are kept and the skipped line is named.
#include "vur/acdomain.h"
#include "vur/acparsers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <string>

namespace {

// The sample records from here to VestaQor are good lines, each the starting point for a hostile
// one made by replacing a single field. Most formats have fixed columns, so a replacement there
// has to be as wide as the text it takes out, or later fields would shift and the line would be
// refused for the wrong reason.
const std::string CeresMpc =
    "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512  0 "
    "E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres                   20241101";
const std::string HalleyMpc = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                              "19860205   5.5  4.0  1P/Halley                                                98, 12   ";
const std::string CeresBowell =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
    "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917";
const std::string JplHeader =
    " Num   Name              Epoch      a          e        i         w        Node        M         H    G   Ref\n"
    "------ ----------------- ----- ---------- ---------- --------- --------- --------- ----------- ----- ----- ----------\n";
const std::string CeresJpl =
    "     1 Ceres             60600  2.7660512 0.07940131  10.58780  73.27343  80.25221 188.7026901  3.34  0.15 JPL 48";
const std::string CeresTheSky = "1 Ceres|A|3.34|0.15|05/05/2025|188.70269|73.27343|80.25221|10.58780|0.0794013|2.7660512|MPC";
const std::string ErosIau = "(433) Eros\n"
                            "Epoch 2000 Jan. 1.0 TT = JDT 2451544.5                  MPC\n"
                            "M 123.12345              (2000.0)            P               Q\n"
                            "n   0.55975932     Peri.  178.81664     -0.5557164       +0.8313700\n"
                            "a   1.4582078      Node   304.40155     +0.6926451       +0.5513002\n"
                            "e   0.2228840      Incl.   10.82831     +0.4601239       -0.0695082\n";
const std::string VestaQor = "1;4;Vesta;20.86;2.3615;2.1513;0.0894;151.1;103.8;7.14;2460000.5;2460600.5;3.2;0.32;0;0;0;0;3";

// Changes the first occurrence only, so the text to find must be long enough to hit the intended
// field: ";3.2;" is matched with its separators for that reason. A text that is not found fails
// the test and gives the line back unchanged. The check is an EXPECT because a fatal gtest
// assertion cannot be used in a function that returns a value.
std::string replaced(std::string line, const std::string &what, const std::string &with)
{
    const std::size_t at = line.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        line.replace(at, what.size(), with);
    return line;
}

using Reader = std::function<std::int16_t(const char *in, const char *out, std::int32_t &line, std::int32_t &ignored,
                                          vur::ACIgnoredLines *lines)>;

// One file to read: head followed by bad. The reader must keep what is in head and name badLine as
// the only skipped line.
struct Case {
    const char *name;
    std::string head;  // lines before the hostile one (a good record, a header)
    std::string bad;   // the hostile line or block
    int badLine;       // its first line's number
    Reader read;
};

TEST(ACDomain, EveryReaderRefusesValuesNoOrbitHas)
{
    // The adapters give all readers one signature. The leading 1, 1 here asks for asteroids and
    // for bad lines to be skipped; with 0 as the second, the reader would stop at the bad line
    // with -4.
    const Reader mpcA = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n, vur::ACIgnoredLines *s) {
        return vur::ParseACmpc(1, 1, in, out, 0, l, n, s);
    };
    const Reader mpcC = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n, vur::ACIgnoredLines *s) {
        return vur::ParseACmpc(0, 1, in, out, 0, l, n, s);
    };
    const Reader jpl = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n, vur::ACIgnoredLines *s) {
        return vur::ParseACjpl(1, 1, 1, in, out, 0, l, n, s);
    };
    // This reader has no asteroid flag: its first argument is the tolerance for bad lines. The 0
    // and the empty name leave the record count and the names unrestricted.
    const Reader bowell = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n,
                             vur::ACIgnoredLines *s) { return vur::ParseACBowell(1, 0, "", in, out, 0, l, n, s); };
    const Reader thesky = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n,
                             vur::ACIgnoredLines *s) { return vur::ParseACTheSky(1, 1, in, out, 0, l, n, s); };
    const Reader iau = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n, vur::ACIgnoredLines *s) {
        return vur::ParseACiau(1, 1, in, out, 0, l, n, s);
    };
    const Reader qor = [](const char *in, const char *out, std::int32_t &l, std::int32_t &n, vur::ACIgnoredLines *s) {
        return vur::ParseACQor(1, 1, in, out, l, n, s);
    };
    const std::string qorHead = "QOR-ELEMENTS 1\n" + VestaQor + "\n";
    // The values 1e300 and 1e11 are well-formed numbers that a double holds, so reading the digits
    // does not refuse them. 1e39 is for H, which is kept as a float and cannot hold it (the
    // largest is about 3.4e38).
    const std::vector<Case> cases = {
        {"MPC a 1e11 AU", CeresMpc + "\n", replaced(CeresMpc, "  2.7660512", " 1.0000e+11"), 2, mpcA},
        {"MPC M 1e300", CeresMpc + "\n", replaced(CeresMpc, "188.70269", "1.000e300"), 2, mpcA},
        {"MPC H 1e39", CeresMpc + "\n", replaced(CeresMpc, " 3.34", " 1e39"), 2, mpcA},
        {"MPC comet q 1e300", HalleyMpc + "\n", replaced(HalleyMpc, "0.574600", "1.00e300"), 2, mpcC},
        {"JPL epoch 1e300", JplHeader + CeresJpl + "\n", replaced(CeresJpl, "60600", "1e300"), 4, jpl},
        {"JPL a 1e11", JplHeader + CeresJpl + "\n", replaced(CeresJpl, " 2.7660512", " 1.0000e11"), 4, jpl},
        {"Bowell a 1e11", CeresBowell + "\n", replaced(CeresBowell, "  2.76787273", "   1.0000e11"), 2, bowell},
        {"TheSky M 1e300", CeresTheSky + "\n", replaced(CeresTheSky, "188.70269", "1e300"), 2, thesky},
        {"IAU a 1e11", ErosIau, replaced(ErosIau, "1.4582078", "1.0e11"), 7, iau},
        {"Qor e 1 asteroid", qorHead, replaced(VestaQor, "0.0894", "1"), 3, qor},
        {"Qor e 5 asteroid", qorHead, replaced(VestaQor, "0.0894", "5"), 3, qor},
        {"Qor i 500", qorHead, replaced(VestaQor, "7.14", "500"), 3, qor},
        {"Qor epoch 1e300", qorHead, replaced(VestaQor, "2460600.5", "1e300"), 3, qor},
        {"Qor H 1e39", qorHead, replaced(VestaQor, ";3.2;", ";1e39;"), 3, qor},
        {"Qor steps -5", qorHead, replaced(VestaQor, ";0;0;0;0;3", ";0;0;0;-5;3"), 3, qor},
    };
    QTemporaryDir dir;
    const std::string in = dir.filePath("in.txt").toStdString(), out = dir.filePath("vur.act").toStdString();
    for (const Case &c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it. Opening it also empties it of the previous case.
        std::ofstream(in, std::ios::binary) << c.head << c.bad << "\n";
        std::int32_t line = 0, ignored = 0;
        vur::ACIgnoredLines skipped;
        // A result of 1 means that records were written. Had the good record been lost as well,
        // nothing would be readable and the result would be -5.
        EXPECT_EQ(c.read(in.c_str(), out.c_str(), line, ignored, &skipped), 1) << c.name;
        EXPECT_EQ(ignored, 1) << c.name;
        EXPECT_EQ(skipped, vur::ACIgnoredLines{c.badLine}) << c.name;
    }
}

TEST(ACDomain, RangesOfEachElement)
{
    // The index follows the order of the fields in OrbitalElements: 0 mean anomaly, 1 semi-major
    // axis, 2 perihelion distance, 3 eccentricity, 4 argument of perihelion, 6 inclination, 7
    // perihelion time, 8 epoch. Some limits depend on the kind of object: a semi-major axis of 0
    // is refused for an asteroid but allowed for a comet. Every comparison with NaN is false, so a
    // test for "below the minimum or above the maximum" alone would let the last row through.
    struct Row {
        const char *name;
        int index;
        double value;
        bool asteroid, allowed;
    } rows[] = {
        {"M -360", 0, -360.0, true, true},     {"M 720.1", 0, 720.1, true, false},
        {"a 100000 AU", 1, 1e5, true, true},   {"a 0", 1, 0.0, true, false},
        {"a of a comet 0", 1, 0.0, false, true}, {"q 0 of a comet", 2, 0.0, false, false},
        {"e 0.9999 asteroid", 3, 0.9999, true, true}, {"e 1 asteroid", 3, 1.0, true, false},
        {"e 3.36 comet", 3, 3.36, false, true}, {"e -0.1", 3, -0.1, false, false},
        {"incl 180", 6, 180.0, true, true},    {"incl 180.5", 6, 180.5, true, false},
        {"T of a comet 0", 7, 0.0, false, false}, {"T of an asteroid far", 7, 1e9, true, true},
        {"epoch year 9999", 8, 5373000.0, true, true}, {"epoch 1e300", 8, 1e300, false, false},
        {"peri NaN", 4, std::nan(""), true, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(vur::ACElementAllowed(r.index, r.value, r.asteroid), r.allowed) << r.name;
    // -1000 is accepted as a single value and not as the end of a range, since -999 is refused
    // below.
    EXPECT_TRUE(vur::ACMagnitudeParameterAllowed(-1000.0F));
    EXPECT_TRUE(vur::ACMagnitudeParameterAllowed(17.2F));
    // 1e30 fits in a float, so it is the range that refuses it and not an overflow.
    EXPECT_FALSE(vur::ACMagnitudeParameterAllowed(1e30F));
    EXPECT_FALSE(vur::ACMagnitudeParameterAllowed(-999.0F));
}

} // namespace

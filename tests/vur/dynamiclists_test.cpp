// The readers of the work folder's downloaded lists: the meteor-shower stream file
// (vur.met) and the exoplanet-transit list (vur.etd), on small files in their layouts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "vur/dynamiclists.h"

namespace {

// Two header lines as the stream file has them, blanks and quotes as downloaded.
const char *kStreams =
    ":===========================================================================\n"
    ":IAU Meteor Data Center. List of all showers.\n"
    ":LP|IAUNo|AdNo|Code|shower name       |activity|s| LaSun |  Ra  |  De  | dRa | dDe |  Vg  |Parent body  |\r\n"
    "\"00001\"|\"00001\"|\"00000\"|\"CAP\"|\"alpha Capricornids  \"|\"annual\"|\"1\"|127.0|306.6|-8.2|0.54|0.26|22.2|\"169P/NEAT\"|\r\n"
    "\"00002\"|\"00001\"|\"00001\"|\"CAP\"|\"alpha Capricornids  \"|\"annual\"|\"1\"|128.9|307.5|-8.9|   |0.24|22.8|\"\"|\r\n"
    "\"00003\"|\"00007\"|\"00000\"|\"PER\"|\"Perseids\"|\"annual\"|\"1\"|140.0|48.2|58.1|1.35|0.12|59.1|\"109P/Swift-Tuttle\"|\n"
    "\"00004\"|\"0000x\"|\"00000\"|\"BAD\"|\"garbled number\"|\"annual\"|\"1\"|1|1|1|1|1|1|\"\"|\n";

TEST(MeteorShowerList, FindsAShowerByItsTwoNumbers)
{
    // The drifts and the velocity are compared only in rows that succeed. A blank column is
    // expected as -1000, so it can be told from a drift of 0.
    const struct {
        const char *name;
        int iau, ad;
        std::int16_t result;
        std::int32_t error;
        std::string shower, parent;
        double dRa, dDe, vg;
    } rows[] = {
        {"first solution", 1, 0, 0, 0, "alpha Capricornids", "169P/NEAT", 0.54, 0.26, 22.2},
        {"second solution, blank dRa", 1, 1, 0, 0, "alpha Capricornids", "", -1000.0, 0.24, 22.8},
        {"line ending in LF only", 7, 0, 0, 0, "Perseids", "109P/Swift-Tuttle", 1.35, 0.12, 59.1},
        {"not in the list", 7, 3, -1, vur::ListError::NotFound, "", "", 0, 0, 0},
        {"negative numbers", -1, -1, -1, vur::ListError::NotFound, "", "", 0, 0, 0},
    };
    for (const auto &r : rows) {
        vur::MeteorShowerInfo m;
        // Both outputs start with values the lookup would not give: "untouched" must survive a
        // failure, and the -5 below must be replaced by 0 or an error number.
        m.name = "untouched";
        std::int32_t error = -5;
        EXPECT_EQ(vur::InfoIAUMetorShowerText(kStreams, std::int16_t(r.iau), std::int16_t(r.ad), m, error), r.result)
            << r.name;
        EXPECT_EQ(error, r.error) << r.name;
        if (r.result != 0) {
            EXPECT_EQ(m.name, "untouched") << r.name;
            continue;
        }
        EXPECT_EQ(m.name, r.shower) << r.name;
        EXPECT_EQ(m.parentBody, r.parent) << r.name;
        EXPECT_DOUBLE_EQ(m.raMotion, r.dRa) << r.name;
        EXPECT_DOUBLE_EQ(m.deMotion, r.dDe) << r.name;
        EXPECT_DOUBLE_EQ(m.velocity, r.vg) << r.name;
    }
}

TEST(MeteorShowerList, HeaderlessLongNamesAndMissingFiles)
{
    vur::MeteorShowerInfo m;
    std::int32_t error = 0;
    // Columns are located by the names in the header line, so a well-formed row without one cannot
    // be read and gives NoHeader rather than NotFound.
    EXPECT_EQ(vur::InfoIAUMetorShowerText("\"1\"|\"1\"|\"0\"|\"CAP\"\n", 1, 0, m, error), -1);
    EXPECT_EQ(error, vur::ListError::NoHeader);
    const std::string longName(60, 'n');
    // This header names only five columns, and the row has neither quotes nor leading zeros; 5 and
    // 0 still match. Each text of 60 characters must come back cut to 40.
    const std::string text = std::string(":LP|IAUNo|AdNo|shower name|Parent body\n1|5|0|") + longName + "|" + longName + "\n";
    ASSERT_EQ(vur::InfoIAUMetorShowerText(text, 5, 0, m, error), 0);
    EXPECT_EQ(m.name.size(), 40u) << "the library's buffer holds 40 characters";
    EXPECT_EQ(m.parentBody.size(), 40u);
    EXPECT_EQ(m.velocity, -1000.0) << "a column the header does not name";
    EXPECT_EQ(vur::InfoIAUMetorShowerText("1|5|0\n:LP|IAUNo|AdNo\n", 5, 0, m, error), -1)
        << "lines before the header are not showers";
    EXPECT_EQ(vur::InfoIAUMetorShower("/nonexistent/vur.met", 1, 0, m, error), -1);
    EXPECT_EQ(error, vur::ListError::CannotOpen);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("vur.met")).toStdString();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below. Binary mode keeps the mixed CRLF and LF endings as they are.
    std::ofstream(path, std::ios::binary) << kStreams;
    ASSERT_EQ(vur::InfoIAUMetorShower(path, 7, 0, m, error), 0) << error;
    EXPECT_EQ(m.name, "Perseids");
}

// A complete entry has fifteen fields separated by semicolons, and there is no header line. In the
// first entry the eleventh and twelfth fields are nearly equal, 2453186.80603 and 2453186.806; the
// epoch is the twelfth. The dates are plain text, so a, b and c will do for them.
const char *kTransits =
    "1;tres-1 b;etd.php?STARNAME=TrES-1&PLANET=b;lyr;120;2004-08-12;2024-07-01;2024-07-03 12:00;"
    "5.0060230000000;0.637331000000000;2453186.80603;2453186.806;0.0168;0.2;109.5\r\n"
    "2;wasp-12 b;p2;aur;300;2008;2025;x;1.6;0.5;1;2454508.97605;0.015;0.1;179.8\r\n"
    "3;short line;p3;and\r\n"
    "4;bad number;p4;and;1;a;b;c;1.0;0.5;1;nan-ish;1;1;1\r\n"
    "-5;negative;p5;ori;0;a;b;c;-1.0;-0.5;1;2450000.5;1;1;60\n";

TEST(TransitList, FindsAnEntryByNumber)
{
    // Entries 3 and 4 are in the list but damaged, and -5 comes after them: finding it shows that
    // a bad line is skipped and does not end the search.
    const struct {
        const char *name;
        int number;
        std::int16_t result;
        std::string constellation;
        double epoch, duration;
    } rows[] = {
        {"first", 1, 0, "lyr", 2453186.806, 109.5},
        {"second", 2, 0, "aur", 2454508.97605, 179.8},
        {"fewer than fifteen fields", 3, -1, "", 0, 0},
        {"a real that does not read", 4, -1, "", 0, 0},
        {"negative number, LF only", -5, 0, "ori", 2450000.5, 60.0},
        {"absent", 99, -1, "", 0, 0},
    };
    for (const auto &r : rows) {
        vur::EtdEntry e;
        std::int32_t error = -5;
        EXPECT_EQ(vur::SearchETDbyNumText(kTransits, std::int16_t(r.number), e, error), r.result) << r.name;
        if (r.result != 0) {
            // A damaged entry gives the same error as an absent one, so a caller cannot tell the
            // two apart.
            EXPECT_EQ(error, vur::ListError::NotFound) << r.name;
            continue;
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(e.constellation, r.constellation) << r.name;
        EXPECT_DOUBLE_EQ(e.epoch, r.epoch) << r.name;
        EXPECT_DOUBLE_EQ(e.duration, r.duration) << r.name;
    }
    vur::EtdEntry e;
    std::int32_t error = 0;
    ASSERT_EQ(vur::SearchETDbyNumText(kTransits, 1, e, error), 0);
    EXPECT_EQ(e.name, "tres-1 b");
    EXPECT_EQ(e.firstMeasure, "2004-08-12");
    EXPECT_EQ(e.lastMeasure, "2024-07-01");
    EXPECT_EQ(e.lastChange, "2024-07-03 12:00");
    EXPECT_EQ(e.dataCount, 120);
    // The right ascension comes back in radians, just as the list has it.
    EXPECT_NEAR(e.rightAscension, 5.006023, 1e-12);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("vur.etd")).toStdString();
    std::ofstream(path, std::ios::binary) << kTransits;
    EXPECT_EQ(vur::SearchETDbyNum(path, 2, e, error), 0);
    EXPECT_EQ(e.constellation, "aur");
    // A missing file and a missing entry both return -1; only the error number separates them.
    EXPECT_EQ(vur::SearchETDbyNum(path + ".none", 2, e, error), -1);
    EXPECT_EQ(error, vur::ListError::CannotOpen);
}

} // namespace

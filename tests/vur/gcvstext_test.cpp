// The GCVS 5 text file: each field of a line into the 156-byte record with its marks,
// blank and damaged fields, the look-up by name, the folder's files (the published file
// before the data build's subset) and InfoGCVS over the default data.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>

#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/gcvstext.h"

namespace {

// Reads a fixed-size character field. strnlen stops at n, so a field filled to its last byte
// without a terminating zero is not read past its end.
std::string text(const char *field, std::size_t n) { return std::string(field, strnlen(field, n)); }

// R And as gcvs5.txt gives it, with every mark this reader knows set on some field.
const std::string kRAnd = "010001 |R     And *|002401.95 +383437.3:|M         | 5.8: B  |(  9.4)Hp  |            "
                          "|V |53820.     :|     |        409.2    *2 |38:  |S3,5e-S8,8e(M7e) |GCVS |Hip  |"
                          "           |-0.016 -0.035|2000.0  | |Hip      |M         |BD+37 48   |";

TEST(GcvsText, EveryFieldOfALine)
{
    std::string name;
    vur::GcvsRecord r;
    ASSERT_TRUE(vur::decodeGcvs5Line(kRAnd, name, r));
    // The padding inside the name is squeezed to one blank and the trailing asterisk is dropped:
    // "R     And *" becomes "R And".
    EXPECT_EQ(name, "R And");
    EXPECT_EQ(r.constellation, 0) << "Andromeda";
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.component, 0);
    EXPECT_EQ(r.positionPrecision, 1);
    EXPECT_EQ(text(r.variabilityType, 12), "M");
    EXPECT_FLOAT_EQ(r.maxMagnitude, 5.8f);
    EXPECT_EQ(r.maxKind, 0);
    // The colon after 5.8 sets the flag and the B behind it the alternative system. The minimum
    // has no colon, so its flag stays 0.
    EXPECT_EQ(r.maxFlag, 1);
    EXPECT_EQ(r.maxAlternativeSystem, 1);
    EXPECT_FLOAT_EQ(r.minMagnitude, 9.4f);
    EXPECT_EQ(r.minKind, 3) << "an amplitude between brackets";
    EXPECT_EQ(r.minFlag, 0);
    EXPECT_EQ(text(r.minAlternativeSystem, 4), "Hp");
    EXPECT_EQ(text(r.photometricSystem, 4), "V");
    // The text gives the epoch without its leading digits; the decoder adds 2400000, so 53820
    // becomes 2453820. The colon at the end of the field gives qualifier 1.
    EXPECT_DOUBLE_EQ(r.epoch, 2453820.0);
    EXPECT_EQ(r.epochQualifier, 1);
    EXPECT_EQ(r.novaYear, 0);
    EXPECT_DOUBLE_EQ(r.period, 409.2);
    EXPECT_EQ(r.periodQualifier, 0);
    // The "*2" behind the period gives relation 1; "/2" gives 2, as the table in the next test
    // shows.
    EXPECT_EQ(r.periodRelation, 1);
    EXPECT_EQ(r.riseDuration, 38);
    EXPECT_EQ(r.riseDurationUncertain, 1);
    EXPECT_EQ(text(r.spectralType, 24), "S3,5e-S8,8e(M7e)");
    EXPECT_EQ(text(r.starReference, 8), "GCVS");
    EXPECT_EQ(text(r.chartReference, 8), "Hip");
    EXPECT_EQ(text(r.otherName, 16), "BD+37 48");
}

// Table of fields and the record values they give.
TEST(GcvsText, MarksOfEachField)
{
    // Builds a line that stops after the spectral type. The columns behind it are absent, which
    // the decoder must accept.
    auto line = [](const std::string &name, const std::string &max, const std::string &min, const std::string &epoch,
                   const std::string &year, const std::string &period, const std::string &rise) {
        return "422202A|" + name + "|000000.00 +000000.0 |NA        |" + max + "|" + min + "|    |V |" + epoch + "|" +
               year + "|" + period + "|" + rise + "|sp|";
    };
    struct Row {
        const char *name;
        std::string line;
        std::int16_t maxKind, minKind, epochQualifier, novaYear, novaFlag, periodQualifier, periodUncertain,
            periodRelation, rise;
        float max, min;
        double epoch, period;
    };
    // The marks are numbered differently by field. For magnitudes ">" gives 1 and "<" gives 2; for
    // the period "<" gives 1 and ">" gives 2. A bracket gives 3 in both. For the epoch ":" gives
    // 1, "+" 2 and "-" 3. Fields with letters where a number belongs read as missing, but the line
    // still decodes.
    const Row rows[] = {
        {"faint and bright limits", line("V1500 Cyg", ">12.0", "<15.0", "", "", "", ""), 1, 2, 0, 0, 0, 0, 0, 0, -1,
         12.0f, 15.0f, 0.0, 0.0},
        {"amplitude as maximum", line("V1500 Cyg", "(0.3)", "", "45000.5+", "1975:", "<0.1", "0"), 3, 0, 2, 1975, 1, 1,
         0, 0, 0, 0.3f, -1000.0f, 2445000.5, 0.1},
        {"epoch possibly earlier, lower limit, fraction", line("V1500 Cyg", "", "", "45000.5-", "1975", ">100:/2", ""),
         0, 0, 3, 1975, 0, 2, 1, 2, -1, -1000.0f, -1000.0f, 2445000.5, 100.0},
        {"mean cycle", line("V1500 Cyg", "1.7", "21", "", "", "(30)", "5:"), 0, 0, 0, 0, 0, 3, 0, 0, 5, 1.7f, 21.0f,
         0.0, 30.0},
        {"letters where numbers go", line("V1500 Cyg", "abc", "x", "none", "year", "p", "r"), 0, 0, 0, 0, 0, 0, 0, 0,
         -1, -1000.0f, -1000.0f, 0.0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string name;
        vur::GcvsRecord r;
        ASSERT_TRUE(vur::decodeGcvs5Line(row.line, name, r));
        // Constellation and number come from the name, "Cyg" and "V1500", and not from the leading
        // digits 422202. Only the letter behind those digits is used here, for the component.
        EXPECT_EQ(r.constellation, 30) << "Cygnus";
        EXPECT_EQ(r.number, 1500);
        EXPECT_EQ(r.component, 10) << "component A";
        EXPECT_EQ(r.maxKind, row.maxKind);
        EXPECT_EQ(r.minKind, row.minKind);
        EXPECT_EQ(r.epochQualifier, row.epochQualifier);
        EXPECT_EQ(r.novaYear, row.novaYear);
        EXPECT_EQ(r.novaYearFlag, row.novaFlag);
        EXPECT_EQ(r.periodQualifier, row.periodQualifier);
        EXPECT_EQ(r.periodUncertain, row.periodUncertain);
        EXPECT_EQ(r.periodRelation, row.periodRelation);
        // A rise of "0" is a value and reads 0, so a blank or unreadable field needs -1 as its
        // mark.
        EXPECT_EQ(r.riseDuration, row.rise);
        EXPECT_FLOAT_EQ(r.maxMagnitude, row.max);
        EXPECT_FLOAT_EQ(r.minMagnitude, row.min);
        EXPECT_DOUBLE_EQ(r.epoch, row.epoch);
        EXPECT_DOUBLE_EQ(r.period, row.period);
        EXPECT_EQ(text(r.spectralType, 24), "sp");
    }
}

// A line is refused when it has no separator, a blank name or more than 1,024 bytes. Missing
// columns and over-long texts do not refuse it.
TEST(GcvsText, ShortAndDamagedLines)
{
    struct Row {
        const char *name;
        std::string line;
        bool decodes;
    };
    const Row rows[] = {
        {"name only", "000001 |R And|", true},
        {"no separator", "000001 R And", false},
        {"blank name", "000001 |     *|002401.95", false},
        {"line over 1,024 bytes", "000001 |R And|" + std::string(1100, 'x'), false},
        {"unknown constellation", "000001 |R Xyz|", true},
        {"long texts cut to their fields", "1|S Ori|p|VERYLONGTYPENAME|1|2|3|ABCDE|1|1|1|1|" + std::string(40, 'K') + "|",
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string name;
        vur::GcvsRecord r;
        EXPECT_EQ(vur::decodeGcvs5Line(row.line, name, r), row.decodes);
        // Checked for refused lines as well: the last byte of both texts must be zero whatever the
        // result. In the long-text row the 16 letters of the type are cut to 11 and the 40 of the
        // spectral type to 23.
        EXPECT_EQ(r.variabilityType[11], '\0');
        EXPECT_EQ(r.spectralType[23], '\0');
    }
    std::string name;
    vur::GcvsRecord r;
    ASSERT_TRUE(vur::decodeGcvs5Line("000001 |R Xyz|", name, r));
    // An unknown constellation does not refuse the line. It reads 0, which is Andromeda's number
    // too, so 0 alone does not prove that the name was recognised.
    EXPECT_EQ(r.constellation, 0);
    EXPECT_EQ(r.maxMagnitude, -1000.0f);
    EXPECT_EQ(r.riseDuration, -1);
    EXPECT_EQ(r.epoch, 0.0);
}

TEST(GcvsText, LookUpInTextAndFolder)
{
    // The header has no separator and must be passed over, and the carriage return after the first
    // star must not disturb the line. The star looked up comes last, so the search has to get past
    // both.
    const std::string file = "header line\n" + kRAnd + "\r\n000045 |WW    And  |||  10.92  |(  0.67)|\n";
    vur::GcvsRecord r;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoGcvs5Text(file, "  ww and ", r, error), 0);
    EXPECT_EQ(error, 0);
    // WW is the 45th name in the letter order: RR to VZ take 10 to 44.
    EXPECT_EQ(r.number, 45);
    EXPECT_EQ(vur::InfoGcvs5Text(file, "S And", r, error), -1);
    EXPECT_EQ(error, 6352);
    EXPECT_EQ(vur::InfoGcvs5Text(file, "", r, error), -1);

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    EXPECT_EQ(vur::InfoGcvs5("R And", folder, r, error), -1);
    // 6345 means that the folder has neither text file; 6352 means that a text was read but does
    // not hold the name.
    EXPECT_EQ(error, 6345);
    {
        // The inner block closes the stream, so the text is on disk before the next look-up reads
        // it.
        std::ofstream f(dir.filePath(QStringLiteral("gcvs-subset.txt")).toStdString(), std::ios::binary);
        f << "000001 |R     And  |||  7.0  |\n";
    }
    // The same folder failed just before, so a failed open must not be remembered as the folder's
    // lasting state.
    ASSERT_EQ(vur::InfoGcvs5("R And", folder, r, error), 0);
    EXPECT_FLOAT_EQ(r.maxMagnitude, 7.0f);
    {
        std::ofstream f(dir.filePath(QStringLiteral("gcvs5.txt")).toStdString(), std::ios::binary);
        f << kRAnd << "\n";
    }
    // The folder has already been read once with the subset. The new file must still be noticed: a
    // text kept by folder name alone would give 7.0 again.
    ASSERT_EQ(vur::InfoGcvs5("R And", folder, r, error), 0);
    EXPECT_FLOAT_EQ(r.maxMagnitude, 5.8f) << "the published file first";
    EXPECT_EQ(vur::InfoGcvs5("WW And", folder, r, error), -1);
    EXPECT_EQ(error, 6352);
}

// The default data: a star of vur.gcv gets its type, epoch and spectral type through
// InfoGCVS (R Leo: M, JD 2444164, M8IIIe in Stellarium's GCVS part).
TEST(GcvsText, InfoGcvsOfTheDefaultDataHasTypeEpochAndSpectrum)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    if (!QFile::exists(QString::fromStdString(data + "/gcvs-subset.txt")))
        GTEST_SKIP() << "no data folder";
    vur::catalog::libraryStore().setFolder(data);
    vur::GcvsRecord r;
    std::int32_t error = 0;
    // With vur.gcv alone the type is empty and the epoch 0, as the InfoGcvs test expects. Values
    // in these fields therefore show that InfoGCVS also took the star's line from the text file.
    ASSERT_EQ(vur::InfoGCVS("R Leo", 0.0f, 0.0f, r, error), 0);
    EXPECT_EQ(text(r.variabilityType, 12), "M");
    // The bound fails if the 2400000 days are not added, since the text holds just the short form
    // of the date.
    EXPECT_GT(r.epoch, 2400000.0);
    EXPECT_FALSE(text(r.spectralType, 24).empty());
    EXPECT_EQ(r.number, 1);
    EXPECT_GT(r.period, 300.0);
}

} // namespace

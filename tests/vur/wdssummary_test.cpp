// The WDS summary file: lines in the published columns, the pair count of an identifier,
// blank fields, a missing file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "vur/wdssummary.h"

namespace {

// Two pairs of one primary and a pair with blank measures, in wdsweb_summ.txt's columns.
const char *kSummary =
    "WDS Identifier header line, not a pair\n"
    "00000+7530A  1248 AB   1904 1982    3 281 285   2.3   2.1  11.7  12.0  K0       +041-011 +038-009 +74 1048 N   000000.00+753000.0\r\n"
    "00000+7530A  1248 AC   1910 1999    2  10  12  30.5  31.0  11.7  14.2                                       \r\n"
    "00001-0122B 1012       1930 1930    1                                                                        \n";

// Searches text held in memory. The header line must not count as a pair, and the fields come from
// the first matching line while `pairs` counts them all.
TEST(WdsSummary, FirstPairAndCountOfAnIdentifier)
{
    vur::WdsPair p;
    // Starts at a value other than 0, so the check below proves that success sets it.
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoWDSText(kSummary, "00000+7530", p, error), 0);
    EXPECT_EQ(error, 0);
    // The two spaces inside the name are kept; only the padding around a field goes.
    EXPECT_EQ(p.discoverer, "A  1248");
    EXPECT_EQ(p.components, "AB");
    EXPECT_EQ(p.firstYear, 1904);
    EXPECT_EQ(p.lastYear, 1982);
    EXPECT_EQ(p.measures, 3);
    EXPECT_EQ(p.firstAngle, 281);
    EXPECT_EQ(p.lastAngle, 285);
    EXPECT_FLOAT_EQ(p.firstSeparation, 2.3f);
    EXPECT_FLOAT_EQ(p.lastSeparation, 2.1f);
    EXPECT_FLOAT_EQ(p.secondaryMagnitude, 12.0f);
    EXPECT_EQ(p.spectralType, "K0");
    // "+041-011" is one column group holding two signed numbers, 41 and -11.
    EXPECT_EQ(p.pmRaPrimary, 41);
    EXPECT_EQ(p.pmDecPrimary, -11);
    EXPECT_EQ(p.pmRaSecondary, 38);
    EXPECT_EQ(p.pmDecSecondary, -9);
    EXPECT_EQ(p.durchmusterung, "+74 1048");
    EXPECT_EQ(p.notes, "N");
    EXPECT_EQ(p.pairs, 2);

    // Reuses p, so a blank field must be reset: otherwise 281 and "K0" from the previous star
    // would remain.
    ASSERT_EQ(vur::InfoWDSText(kSummary, "00001-0122", p, error), 0);
    EXPECT_EQ(p.pairs, 1);
    EXPECT_EQ(p.firstAngle, -1) << "blank: none";
    EXPECT_EQ(p.secondaryMagnitude, -10.0f);
    // The marker for no value differs by field: -1 for an angle, -10 for a magnitude, -1000 for a
    // proper motion.
    EXPECT_EQ(p.pmRaPrimary, -1000);
    EXPECT_TRUE(p.spectralType.empty());

    EXPECT_EQ(vur::InfoWDSText(kSummary, "00002+0000", p, error), -1);
    EXPECT_EQ(error, vur::WdsError::NotFound);
}

TEST(WdsSummary, FileInTheFolder)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    vur::WdsPair p;
    std::int32_t error = 0;
    // Called before the file is written, so the folder exists but the summary does not.
    EXPECT_EQ(vur::InfoWDS("00000+7530", folder, p, error), -1);
    EXPECT_EQ(error, vur::WdsError::CannotAccess);
    std::ofstream(folder + "/wdsweb_summ.txt", std::ios::binary) << kSummary;
    ASSERT_EQ(vur::InfoWDS("00000+7530", folder, p, error), 0) << error;
    EXPECT_EQ(p.pairs, 2);
    EXPECT_EQ(p.components, "AB");
    // "0000" begins all three pair lines, so matching by prefix alone would wrongly find a star.
    EXPECT_EQ(vur::InfoWDS("0000", folder, p, error), -1) << "a short designation";
    EXPECT_EQ(error, vur::WdsError::NotFound);
}

} // namespace

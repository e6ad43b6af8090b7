// The Tycho-2 look-up in the published text files (index.dat, tyc2.dat, suppl_1.dat)
// on lines in the catalogue's layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "vur/tycho2text.h"

namespace {

// A real line of tyc2.dat (TYC 1-8-1) and two supplement lines.
const std::string MainLine =
    "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|"
    "1958.89|1951.94| 4|1.0|1.0|0.9|1.0|12.146|0.158|12.146|0.223|999| |         |"
    "  2.31754222|  2.23186444|1.67|1.54| 88.0|100.8| | -0.2";
const std::string OtherMain =
    "0001 00013 1|P|  1.12558149|  2.26739072|   27.7|   -0.5|  9| 12| 1.2| 1.2|"
    "1990.76|1989.25| 8|1.0|1.0|1.1|1.0| 9.102|0.017| 8.856|0.012|999|T|  1234ABC|"
    "  1.12557721|  2.26739000|1.69|1.60|  8.7|  9.8|D| -0.1";
const std::string SupplH =
    "0001 00039 1|H|  1.12551889|  1.28655833|    7.9|   -0.9| 23| 14| 7.0| 3.3| |"
    " 9.983|0.037| 9.319|0.025|999|T|   364   ";

std::string padded(const std::string &s, std::size_t width)
{
    return s + std::string(width > s.size() ? width - s.size() : 0, ' ') + "\n";
}

struct Files {
    QTemporaryDir dir;
    QString sub;  // a subfolder of dir the files go to, empty for dir itself
    std::string folder() const { return dir.path().toStdString(); }
    void write(const char *name, const std::string &bytes)
    {
        if (!sub.isEmpty())
            QDir(dir.path()).mkpath(sub);
        QFile f(dir.filePath(sub.isEmpty() ? QString::fromLatin1(name) : sub + "/" + QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Region 1 holds main lines 1..2 and supplement line 1; region 2 is empty.
    void writeAll(const std::string &index = "")
    {
        write("tyc2.dat", padded(MainLine, 207) + padded(OtherMain, 207));
        write("suppl_1.dat", padded(SupplH, 122));
        write("index.dat", index.empty() ? padded("      1|     1|", 42) + padded("      3|     2|", 42) +
                                               padded("      3|     2|", 42)
                                         : index);
    }
};

TEST(Tycho2Text, LooksUpMainAndSupplementStars)
{
    Files files;
    files.writeAll();
    vur::Tycho2Record r;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoTycho2(1, 8, 1, 0, 0, r, error, files.folder()), 0) << error;
    EXPECT_NEAR(r.meanRa, 2.31750494 * M_PI / 180.0, 1e-8);
    EXPECT_FLOAT_EQ(r.pmRa, -16.3f);
    EXPECT_EQ(r.errorRa, 68);
    EXPECT_FLOAT_EQ(r.meanEpochRa, 1958.89f);
    EXPECT_FLOAT_EQ(r.vt, 12.146f);
    EXPECT_EQ(r.proximity, 999);
    EXPECT_EQ(r.tycho1, 0);
    EXPECT_NEAR(r.observedEpochRa, 1991.67f, 1e-3);
    EXPECT_FLOAT_EQ(r.correlation, -0.2f);
    EXPECT_EQ(r.solutionType, 0);

    ASSERT_EQ(vur::InfoTycho2(1, 13, 1, 0, 0, r, error, files.folder()), 0);
    EXPECT_EQ(r.tycho1, 1);
    EXPECT_EQ(r.hip, 1234);
    EXPECT_EQ(std::string(r.ccdm, 3), "ABC");
    EXPECT_EQ(r.solutionType, 1);

    ASSERT_EQ(vur::InfoTycho2(1, 39, 1, 0, 0, r, error, files.folder()), 0);
    EXPECT_EQ(r.hip, 364);
    EXPECT_FLOAT_EQ(r.pmRa, 7.9f);
    // BT and VT (no magnitude flag "H"): no correlation, and no Hp.
    EXPECT_FLOAT_EQ(r.correlation, vur::NoCorrelation);
    // The J1991.25 place is the observed one; the mean place is at J2000.
    EXPECT_NEAR(r.observedRa, 1.12551889 * M_PI / 180.0, 1e-8);
    EXPECT_FLOAT_EQ(r.observedEpochRa, 1991.25f);
    EXPECT_GT(std::fabs(r.meanDec - r.observedDec), float(8.0 * 0.9 / 3.6e6 * M_PI / 180.0));
}

// A motion of -1000 mas/yr or beyond is read as it stands, and a supplement star with one
// gets its mean place; a blank motion (a Tycho-1 supplement star) is no motion.
TEST(Tycho2Text, FastMotionsAreReadAndBlankOnesAreNone)
{
    // suppl_1.dat columns: TYC, flag, RA and Dec (J1991.25), pmRA, pmDE, errors, mflag, BT,
    // VT, proximity, Tycho-1 flag, HIP.
    const std::string arcturus = "1472 01436 1|H|213.91811403| 19.18726997|-1093.4|-1999.4|  0.5|  0.4|"
                                 "  0.6|  0.5|H|      |     |-0.050|0.003|999| | 69673 ";
    const std::string tycho1 = "0001 00040 1|T|  5.00000000|  3.00000000|       |       | 12.6|  9.4|"
                               "     |     | |10.876|0.021| 9.500|0.018|999|T|       ";
    vur::Tycho2Record r;
    ASSERT_TRUE(vur::parseTycho2Line(arcturus, true, 1472, 1436, 1, r));
    EXPECT_FLOAT_EQ(r.pmRa, -1093.4f);
    EXPECT_FLOAT_EQ(r.pmDec, -1999.4f);
    EXPECT_EQ(r.hip, 69673);
    // Carried 8.75 years south-west by some 20".
    EXPECT_NE(r.meanRa, -1000.0f);
    EXPECT_NEAR((r.meanDec - r.observedDec) * 180.0 / M_PI * 3600.0, -1.9994 * 8.75, 0.01);
    ASSERT_TRUE(vur::parseTycho2Line(tycho1, true, 1, 40, 1, r));
    EXPECT_EQ(r.pmRa, vur::NoProperMotion);
    EXPECT_EQ(r.pmDec, vur::NoProperMotion);
    EXPECT_EQ(r.meanRa, -1000.0f);
}

TEST(Tycho2Text, FailuresByNumber)
{
    struct Row {
        const char *name;
        std::string index;
        int tyc1, tyc2, tyc3;
        std::int32_t error;
    };
    const Row rows[] = {
        {"no such star", "", 1, 9, 1, vur::Tycho2Error::NotFound},
        {"empty region", "", 2, 1, 1, vur::Tycho2Error::NotFound},
        {"region past the index", "", 5, 1, 1, vur::Tycho2Error::CannotAccess},
        {"number out of range", "", 0, 1, 1, vur::Tycho2Error::BadReference},
        {"tyc3 out of range", "", 1, 8, 7, vur::Tycho2Error::BadReference},
        {"index past the end of tyc2.dat", padded("      1|     1|", 42) + padded("     90|     2|", 42), 1, 8, 1,
         vur::Tycho2Error::CannotAccess},
        {"index out of order", padded("      5|     1|", 42) + padded("      2|     2|", 42), 1, 8, 1,
         vur::Tycho2Error::CannotAccess},
        {"damaged index", std::string("garbage\n"), 1, 8, 1, vur::Tycho2Error::CannotAccess},
    };
    for (const Row &row : rows) {
        Files files;
        files.writeAll(row.index);
        vur::Tycho2Record r;
        std::int32_t error = 0;
        EXPECT_EQ(vur::InfoTycho2(std::int16_t(row.tyc1), std::int16_t(row.tyc2), std::int16_t(row.tyc3), 0, 0, r,
                                  error, files.folder()),
                  -1)
            << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    Files none;
    vur::Tycho2Record r;
    std::int32_t error = 0;
    EXPECT_EQ(vur::InfoTycho2(1, 8, 1, 0, 0, r, error, none.folder()), -1);
    EXPECT_EQ(error, vur::Tycho2Error::CannotAccess);
}

TEST(Tycho2Text, DefaultsToTheDataFoldersUnpackedTier)
{
    // The data folder holds the tier in "tycho2"; Tycho2_path's folder, when it holds an
    // index, comes first.
    Files data;
    data.sub = QString::fromLatin1(vur::Tycho2DataSubfolder);
    data.writeAll();
    Files own;  // region 1 empty: a look-up there finds nothing
    own.writeAll(padded("      1|     1|", 42) + padded("      1|     1|", 42));
    QTemporaryDir empty;
    const struct {
        const char *name;
        std::string tycho2Path, dataFolder;
        std::int16_t status;
        std::int32_t error;
    } rows[] = {
        {"no Tycho2_path", "", data.folder(), 0, 0},
        {"Tycho2_path without index", empty.path().toStdString(), data.folder(), 0, 0},
        {"Tycho2_path naming tyc2.dat without index", empty.path().toStdString() + "/tyc2.dat", data.folder(), 0, 0},
        {"Tycho2_path with its own files", own.folder(), data.folder(), -1, vur::Tycho2Error::NotFound},
        {"neither", "", empty.path().toStdString(), -1, vur::Tycho2Error::CannotAccess},
        {"no data folder", "", "", -1, vur::Tycho2Error::CannotAccess},
    };
    for (const auto &row : rows) {
        vur::SetTycho2Folder(row.tycho2Path, row.dataFolder);
        vur::Tycho2Record r;
        std::int32_t error = -1;
        EXPECT_EQ(vur::InfoTycho2(1, 8, 1, 0, 0, r, error), row.status) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
        if (row.status == 0) {
            EXPECT_FLOAT_EQ(r.pmRa, -16.3f) << row.name;
        }
    }
    vur::SetTycho2Folder("", "");
}

// The real catalogue, when the data build's Tycho-2 tier has unpacked it (QOR_DATA_TYCHO2=1).
TEST(Tycho2Text, RealCatalogueOfTheDataFolder)
{
    const char *dataDir = std::getenv("QOR_DATA_DIR");
    const std::string data = dataDir ? dataDir : "";
    if (data.empty() || !QFile::exists(QString::fromStdString(data + "/tycho2/index.dat")))
        GTEST_SKIP() << "no Tycho-2 tier in the data folder";
    vur::SetTycho2Folder("", data);
    vur::Tycho2Record r;
    std::int32_t error = -1;
    // TYC 1-8-1, the first line of tyc2.dat (MainLine above).
    ASSERT_EQ(vur::InfoTycho2(1, 8, 1, 0, 0, r, error), 0) << error;
    EXPECT_NEAR(r.meanRa, 2.31750494 * M_PI / 180.0, 1e-8);
    EXPECT_FLOAT_EQ(r.vt, 12.146f);
    // A supplement star (TYC 2-1127-2, HIP 1397 component B) and the last region, 9537.
    ASSERT_EQ(vur::InfoTycho2(2, 1127, 2, 0, 0, r, error), 0) << error;
    EXPECT_EQ(r.hip, 1397);
    EXPECT_EQ(r.ccdm[0], 'B');
    EXPECT_FLOAT_EQ(r.vt, 10.279f);
    ASSERT_EQ(vur::InfoTycho2(9537, 3, 1, 0, 0, r, error), 0) << error;
    EXPECT_NEAR(r.meanDec, -88.85217 * M_PI / 180.0, 1e-7);
    EXPECT_EQ(vur::InfoTycho2(9537, 9999, 1, 0, 0, r, error), -1);
    EXPECT_EQ(error, vur::Tycho2Error::NotFound);
    vur::SetTycho2Folder("", "");
}

} // namespace

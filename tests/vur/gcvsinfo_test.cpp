// InfoGCVS over a small vur.gcv written by the test: the record a name finds, the
// missing fields, the failures, and the numbering of the GCVS names.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/catalogstore.h"
#include "vur/gcvsinfo.h"

namespace {

using namespace vur::catalog;

// One star to store. max, min and period go into the record unchanged, so -1000 for a magnitude
// and 0 for a period are written as they stand and must come back the same from InfoGCVS.
struct Star {
    const char *name;
    std::int16_t constellation;
    float max, min, period;
};

// 90 zones of 2 degrees, every star in the zone just north of the equator.
void writeGcvs(const QString &path, const std::vector<Star> &stars)
{
    FileHeader h{};
    // Eight bytes are copied for seven characters: the terminating zero is part of the magic.
    std::memcpy(h.magic, "QORCAT1", 8);
    h.kind = std::uint32_t(FileKind::NamedStars);
    h.recordSize = sizeof(NamedStarRecord);
    h.count = std::uint32_t(stars.size());
    h.zoneCount = CatalogueZoneCount;
    std::string s(reinterpret_cast<const char *>(&h), sizeof h);
    // The index has one entry more than there are zones, since zone z runs from entry z to entry z
    // + 1. With three stars, entries 0 to 45 hold 0 and entries 46 to 90 hold 3, so zone 45 has
    // them all and the others are empty.
    for (int z = 0; z <= CatalogueZoneCount; ++z) {
        const std::uint32_t start = z <= 45 ? 0u : std::uint32_t(stars.size());
        s.append(reinterpret_cast<const char *>(&start), sizeof start);
    }
    for (const Star &st : stars) {
        NamedStarRecord r{};
        r.star.x = 1.0f;
        r.star.constellation = st.constellation;
        r.star.vmag = 5000;
        // The record starts zeroed and the copy stops one byte short of the field, so a long name
        // is cut but still ends in a zero.
        std::strncpy(r.name, st.name, sizeof r.name - 1);
        r.value1 = st.max;
        r.value2 = st.min;
        r.value3 = st.period;
        s.append(reinterpret_cast<const char *>(&r), sizeof r);
    }
    QFile f(path);
    // A fatal assertion returns from this helper only; the calling test records the failure and
    // runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(s.data(), qint64(s.size()));
}

TEST(InfoGcvs, FindsTheNamedStarAndMarksWhatTheFileDoesNotHold)
{
    QTemporaryDir dir;
    writeGcvs(dir.filePath("vur.gcv"), {{"R Leo", 45, 4.4f, 11.3f, 309.95f},
                                        {"V1500 Cyg", 21, 1.7f, -1000.0f, 0.0f},
                                        {"alf Ori", 60, -1000.0f, 1.6f, 2335.0f}});
    // InfoGCVS takes no folder argument and reads from this shared store, so a test must set the
    // folder before its first look-up.
    libraryStore().setFolder(dir.path().toStdString());
    struct Row {
        const char *name;
        const char *designation;
        std::int16_t constellation, number;
        float max, min;
        // The period passes through a float in the file, so the expected value is 309.95f widened
        // to double. The double 309.95 differs by more than EXPECT_DOUBLE_EQ allows.
        double period;
    } rows[] = {
        {"argelander letter", "R Leo", 45, 1, 4.4f, 11.3f, double(309.95f)},
        {"V number, no minimum", "V1500 Cyg", 21, 1500, 1.7f, -1000.0f, 0.0},
        {"greek letter, blanks and case folded", "  ALF   ori ", 60, 0, -1000.0f, 1.6f, 2335.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::GcvsRecord g;
        // The fill shows up a field that the call leaves alone: two untouched bytes would read
        // 0x5a5a, that is 23130, and not 0.
        std::memset(&g, 0x5a, sizeof g);
        std::int32_t error = -1;
        ASSERT_EQ(vur::InfoGCVS(row.designation, 0.0f, 0.0f, g, error), 0);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(g.constellation, row.constellation);
        EXPECT_EQ(g.number, row.number);
        EXPECT_FLOAT_EQ(g.maxMagnitude, row.max);
        EXPECT_FLOAT_EQ(g.minMagnitude, row.min);
        EXPECT_DOUBLE_EQ(g.period, row.period);
        // Nothing of the record is left from before the call; what vur.gcv does not hold
        // reads as missing.
        EXPECT_EQ(g.component, 0);
        EXPECT_EQ(g.maxKind, 0);
        EXPECT_EQ(g.epoch, 0.0);
        EXPECT_EQ(g.novaYear, 0);
        EXPECT_EQ(g.riseDuration, -1);
        EXPECT_EQ(g.variabilityType[0], '\0');
        EXPECT_EQ(g.otherName[0], '\0');
    }
}

TEST(InfoGcvs, FailuresGiveTheirErrorTexts)
{
    QTemporaryDir dir;
    writeGcvs(dir.filePath("vur.gcv"), {{"R Leo", 45, 4.4f, 11.3f, 309.95f}});
    QTemporaryDir empty;
    struct Row {
        const char *name;
        QString folder;
        const char *designation;
        std::int32_t error;
    } rows[] = {
        {"unknown star", dir.path(), "S Leo", vur::GcvsNotFound},
        {"empty designation", dir.path(), "", vur::GcvsNotFound},
        {"null designation", dir.path(), nullptr, vur::GcvsNotFound},
        {"no vur.gcv", empty.path(), "R Leo", 6345},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        libraryStore().setFolder(row.folder.toStdString());
        vur::GcvsRecord g;
        std::int32_t error = 0;
        EXPECT_NE(vur::InfoGCVS(row.designation, 0.0f, 0.0f, g, error), 0);
        EXPECT_EQ(error, row.error);
        // A failed look-up must leave the missing mark in the magnitude too, so that a caller
        // can't take old content for a result.
        EXPECT_FLOAT_EQ(g.maxMagnitude, -1000.0f);
    }
}

// R to Z give 1 to 9, RR to ZZ 10 to 54 and AA to QZ 55 to 334. J is skipped and the second letter
// never comes before the first, so AJ and BA give 0. V numbers start at 335, which makes V334
// invalid, and V99999 does not fit in 16 bits.
TEST(InfoGcvs, NamesNumberInArgelanderOrder)
{
    struct Row {
        const char *letters;
        std::int16_t number;
    } rows[] = {
        {"R", 1},     {"V", 5},      {"Z", 9},    {"RR", 10},   {"RZ", 18},   {"SS", 19},
        {"ZZ", 54},   {"AA", 55},    {"AZ", 79},  {"BB", 80},   {"QZ", 334},  {"V335", 335},
        {"V1500", 1500}, {"V334", 0}, {"A", 0},   {"J", 0},     {"AJ", 0},    {"BA", 0},
        {"alf", 0},   {"", 0},       {"V99999", 0}, {nullptr, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(vur::GcvsNameNumber(row.letters), row.number) << (row.letters ? row.letters : "null");
}

} // namespace

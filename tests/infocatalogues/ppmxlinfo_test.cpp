// The PPMXL information builder on records the test fills, under the C and French
// locales: identifier split, full and short records, "--" magnitudes, counts left out.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

struct PpmxlRun {
    CatalogueInfo info;
    QString id;
};

PpmxlRun build(const PpmxlRecord &p, const char *designation = "PPMXL-1234567", const QLocale &locale = QLocale::c(),
          std::int16_t status = 0)
{
    PpmxlRun run;
    InfoObject o;
    std::memcpy(o.designation, designation, std::min(std::strlen(designation), sizeof o.designation));
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoPpmxl = [&](const QString &id, float, float, PpmxlRecord &out, std::int32_t &e) {
        run.id = id;
        out = p;
        e = status ? 7160 : 0;
        return status;
    };
    run.info = BuildPpmxlInformation(o, sv);
    return run;
}

PpmxlRecord full()
{
    PpmxlRecord p;
    p.recordKind = 1;
    p.j = 10.5f;
    p.h = 10.25f;
    p.k = 10.125f;
    p.b1 = 12.5f;
    p.b2 = 12.6f;
    p.r1 = 11.5f;
    p.r2 = 11.6f;
    p.i = 11.0f;
    p.surveys = QStringLiteral("012345");
    return p;
}

TEST(PpmxlInfo, IdentifierSplitAtOneDash)
{
    struct Row {
        const char *designation, *passed;
    };
    for (const Row &row : {Row{"PPMXL-1234567", "1234567"}, Row{"1234567", "1234567"}, Row{"a-b-c", "a-b-c"},
                           Row{"", ""}})
        EXPECT_EQ(build(full(), row.designation).id, QString::fromLatin1(row.passed)) << row.designation;
}

TEST(PpmxlInfo, FailureLeavesTheCatalogueCell)
{
    const PpmxlRun r = build(full(), "PPMXL-1", QLocale::c(), -1);
    EXPECT_EQ(r.info.messageFirst, 7161);
    EXPECT_EQ(r.info.messageSecond, 7160);
    EXPECT_TRUE(r.info.detailLines.isEmpty());
    ASSERT_EQ(r.info.cells.size(), 1u);
    EXPECT_EQ(r.info.cells[0].text, QStringLiteral("PPMXL"));
}

TEST(PpmxlInfo, EdgeCases)
{
    struct Row {
        const char *name;
        void (*change)(PpmxlRecord &);
        const char *locale;
        int lines;
        int row;
        const char *cellText; // nullptr = no cell
    };
    const Row rows[] = {
        {"full record", [](PpmxlRecord &) {}, "C", 14, 16, "10.5 / 10.25 / 10.125"},
        {"full record French", [](PpmxlRecord &) {}, "fr_FR", 14, 16, "10,5 / 10,25 / 10,125"},
        {"short record: no 2MASS", [](PpmxlRecord &p) { p.recordKind = 0; }, "C", 12, 16, nullptr},
        {"short record kind 2: three USNO-B", [](PpmxlRecord &p) { p.recordKind = 2; }, "C", 12, 19,
         "12.5 / 11.5 / 11"},
        {"five USNO-B magnitudes", [](PpmxlRecord &) {}, "C", 14, 19, "12.5 / 12.6 / 11.5 / 11.6 / 11"},
        {"J exactly -1000", [](PpmxlRecord &p) { p.j = -1000; }, "C", 14, 16, "-- / 10.25 / 10.125"},
        {"J -999.5 shown", [](PpmxlRecord &p) { p.j = -999.5f; }, "fr_FR", 14, 16, "-999,5 / 10,25 / 10,125"},
        {"observations -1000 out", [](PpmxlRecord &p) { p.observations = -1000; }, "C", 13, 20, nullptr},
        {"observations -999 shown", [](PpmxlRecord &p) { p.observations = -999; }, "C", 14, 20, "-999"},
        {"flags -1000 out", [](PpmxlRecord &p) { p.flags = -1000; }, "C", 13, 21, nullptr},
        {"flags 0", [](PpmxlRecord &) {}, "C", 14, 21, "0"},
        {"empty surveys: empty cell", [](PpmxlRecord &p) { p.surveys.clear(); }, "C", 14, 17, ""},
        {"six surveys shown whole", [](PpmxlRecord &) {}, "C", 14, 17, "012345"},
        {"epoch French", [](PpmxlRecord &p) { p.epochRa = 1998.5f; }, "fr_FR", 14, 13, "1998,5"},
    };
    for (const Row &row : rows) {
        PpmxlRecord p = full();
        row.change(p);
        const PpmxlRun r = build(p, "PPMXL-1", QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(r.info.detailLines.size(), row.lines) << row.name;
        const InfoCell *c = cell(r.info, row.row);
        if (!row.cellText) {
            EXPECT_EQ(c, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->text, QString::fromUtf8(row.cellText)) << row.name;
    }
}

TEST(PpmxlInfo, LinesAndTips)
{
    PpmxlRecord p = full();
    p.pmRa = -12.5f;
    p.raError = 30;
    const PpmxlRun r = build(p);
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("Flags0")));
    EXPECT_TRUE(r.info.detailLines.contains(texts()(6021) + QStringLiteral("-12.5") + texts()(6022)));
    const InfoCell *pm = cell(r.info, 29);
    EXPECT_EQ(pm->tip, texts()(6021) + QStringLiteral("-12.5") + texts()(6022));
    const InfoCell *err = cell(r.info, 27);
    EXPECT_FALSE(err->setCaption);
    EXPECT_EQ(err->tip, texts()(7166) + QStringLiteral("30 mas"));
    const PpmxlRun s = build([] { PpmxlRecord q = full(); q.surveys.clear(); return q; }());
    EXPECT_TRUE(s.info.detailLines.contains(texts()(7174)));
}

} // namespace

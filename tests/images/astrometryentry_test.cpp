// The astrometry boxes: the entry checks in their order, the centre they give, the boxes
// filled from a centre, and the size of an image laid under the chart.
#include "images/astrometryentry.h"

#include "support/sexagesimalcases.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using namespace qor::images;

struct EntryCase {
    const char *what;
    AstrometricEntryText text;
    int failure; // 0: valid
    double ra, dec;
};

AstrometricEntryText entry(const char *x, const char *y, const char *rh, const char *rm, const char *rs,
                           const char *dd, const char *dm, const char *ds)
{
    return {QString::fromUtf8(x), QString::fromUtf8(y),  QString::fromUtf8(rh), QString::fromUtf8(rm),
            QString::fromUtf8(rs), QString::fromUtf8(dd), QString::fromUtf8(dm), QString::fromUtf8(ds)};
}

class Entry : public ::testing::TestWithParam<EntryCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::C)); }
};

TEST_P(Entry, ChecksInOrder)
{
    const EntryCase &c = GetParam();
    const AstrometricEntry e = ReadAstrometricEntry(c.text);
    EXPECT_EQ(e.ok, c.failure == 0) << c.what;
    EXPECT_EQ(e.failureText, c.failure) << c.what;
    if (e.ok) {
        EXPECT_NEAR(e.ra, c.ra, 1e-12) << c.what;
        EXPECT_NEAR(e.dec, c.dec, 1e-12) << c.what;
        EXPECT_TRUE(std::signbit(e.dec) == std::signbit(c.dec) || c.dec == 0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Entry,
    ::testing::Values(
        EntryCase{"valid", entry("1.5", "1.5", "5", "35", "17", "-5", "23", "28"), 0, 5 + 35 / 60.0 + 17 / 3600.0,
                  -(5 + 23 / 60.0 + 28 / 3600.0)},
        EntryCase{"-0 is south", entry("1", "1", "0", "0", "0", "-0", "30", "0"), 0, 0, -0.5},
        EntryCase{"0 is north", entry("1", "1", "0", "0", "0", "0", "30", "0"), 0, 0, 0.5},
        EntryCase{"+ accepted", entry("1", "1", "0", "0", "0", "+12", "0", "0"), 0, 0, 12},
        EntryCase{"no x scale", entry("", "1", "0", "0", "0", "0", "0", "0"), 6249, 0, 0},
        EntryCase{"x scale 0", entry("0", "1", "0", "0", "0", "0", "0", "0"), 6250, 0, 0},
        EntryCase{"x scale text", entry("abc", "1", "0", "0", "0", "0", "0", "0"), 6250, 0, 0},
        EntryCase{"no y scale", entry("1", "", "0", "0", "0", "0", "0", "0"), 6251, 0, 0},
        EntryCase{"negative y scale", entry("1", "-2", "0", "0", "0", "0", "0", "0"), 6252, 0, 0},
        EntryCase{"hours 24", entry("1", "1", "24", "0", "0", "0", "0", "0"), 6253, 0, 0},
        EntryCase{"seconds 59.5", entry("1", "1", "1", "0", "59.5", "0", "0", "0"), 6254, 0, 0},
        EntryCase{"seconds empty", entry("1", "1", "1", "0", "", "0", "0", "0"), 6253, 0, 0},
        EntryCase{"minutes 60", entry("1", "1", "1", "60", "0", "0", "0", "0"), 6253, 0, 0},
        EntryCase{"no degrees", entry("1", "1", "1", "0", "0", "", "0", "0"), 6255, 0, 0},
        EntryCase{"degrees 91", entry("1", "1", "1", "0", "0", "91", "0", "0"), 6255, 0, 0},
        EntryCase{"90 30 is past the pole", entry("1", "1", "1", "0", "0", "90", "30", "0"), 6255, 0, 0},
        EntryCase{"-90 0 1 is past the pole", entry("1", "1", "1", "0", "0", "-90", "0", "1"), 6255, 0, 0},
        EntryCase{"90 exactly", entry("1", "1", "1", "0", "0", "90", "0", "0"), 0, 1, 90},
        EntryCase{"two signs", entry("1", "1", "1", "0", "0", "--5", "0", "0"), 6255, 0, 0},
        EntryCase{"declination seconds 1.5", entry("1", "1", "1", "0", "0", "5", "0", "1.5"), 6256, 0, 0}));

TEST(EntryBoxes, FilledFromACentreWithCarries)
{
    QLocale::setDefault(QLocale(QLocale::C));
    // 5 h 59 min 59.6 s carries to 6 h 0 min 0 s; -0.5 degrees keeps its sign.
    AstrometricEntryText t = AstrometricEntryFor(5 + 59 / 60.0 + 59.6 / 3600.0, -0.5, 1.25, 2);
    EXPECT_EQ(t.raH, QStringLiteral("6"));
    EXPECT_EQ(t.raM, QStringLiteral("0"));
    EXPECT_EQ(t.raS, QStringLiteral("0"));
    EXPECT_EQ(t.deD, QStringLiteral("-0"));
    EXPECT_EQ(t.deM, QStringLiteral("30"));
    EXPECT_EQ(t.xScale, QStringLiteral("1.25"));
    const AstrometricEntry back = ReadAstrometricEntry(t);
    ASSERT_TRUE(back.ok);
    EXPECT_NEAR(back.ra, 6, 1e-12);
    EXPECT_NEAR(back.dec, -0.5, 1e-12);
    t = AstrometricEntryFor(23.99999, 12.34, 1, 1);
    EXPECT_EQ(t.raH, QStringLiteral("0"));
}

// The picture window's plate-solving boxes filled from a place at every carry boundary:
// whole seconds with the carries, 24 h reading 0, "-" only for a declination that stays
// negative once rounded.
TEST(AstrometryEntry, BoxesRoundOnceAtEveryBoundary)
{
    QLocale::setDefault(QLocale(QLocale::C));
    const auto ras = qor::test::HourCases();
    const auto decs = qor::test::PolarAngleCases();
    for (std::size_t i = 0; i < std::max(ras.size(), decs.size()); ++i) {
        const auto &ra = ras[i % ras.size()];
        const auto &de = decs[i % decs.size()];
        const AstrometricEntryText t = AstrometricEntryFor(ra.value(), de.value(), 1, 1);
        const qor::test::ExactSexagesimal a = qor::test::RoundExactly(ra.micro, false, 0, 24);
        const qor::test::ExactSexagesimal d = qor::test::RoundExactly(de.micro, false);
        EXPECT_EQ((QStringList{t.raH, t.raM, t.raS}).join(' ').toStdString(),
                  (QString::number(a.whole) + ' ' + QString::number(a.minutes) + ' ' + QString::number(a.seconds))
                      .toStdString())
            << ra.name;
        EXPECT_EQ((QStringList{t.deD, t.deM, t.deS}).join(' ').toStdString(),
                  ((d.negative ? "-" : "") + QString::number(d.whole) + ' ' + QString::number(d.minutes) + ' ' +
                   QString::number(d.seconds))
                      .toStdString())
            << de.name;
    }
}

TEST(ImageUnderChart, FitsInsideTheFieldWithItsShape)
{
    const struct {
        int w, h;
        double fw, fh, width, height;
    } cases[] = {{1000, 500, 2, 1, 2, 1}, {1000, 500, 1, 1, 1, 0.5}, {500, 1000, 1, 1, 0.5, 1}, {400, 400, 3, 1, 1, 1}};
    for (const auto &c : cases) {
        double w = 0, h = 0;
        BackgroundSizeOnChart(c.w, c.h, c.fw, c.fh, w, h);
        EXPECT_DOUBLE_EQ(w, c.width) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(h, c.height) << c.w << "x" << c.h;
    }
}

} // namespace

// The solved-star list files and clipboard texts, on the worked example of a star at
// 12 h 5 min 7.5 s +1 deg 2' 3.25".
#include "astrometry/starlistexport.h"
#include "core/uitexts.h"
#include "support/sexagesimalcases.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::astrometry;

namespace {
images::SolvedStar example()
{
    images::SolvedStar s;
    s.RA = 12 + 5 / 60.0 + 7.5 / 3600.0;
    s.Dec = 1 + 2 / 60.0 + 3.25 / 3600.0;
    s.Magnitude = 9.876f;
    s.CatalogueStar = -1;
    s.X = 12.5f;
    s.Y = 1034.25f;
    s.Name = QStringLiteral("HIP 59000");
    return s;
}
} // namespace

TEST(StarList, FormattedAndStarListLinesOfTheExample)
{
    core::UiTexts texts;
    images::PlateSolution sol;
    sol.CatalogueName = QStringLiteral("Tycho-2");
    sol.BandName = QStringLiteral("R-Band");
    sol.CentreRA = 12.25;
    sol.CentreDec = -0.5;
    sol.ScaleX = 1.23;
    sol.ScaleY = 1.5;
    StarListContext c;
    c.solveDate = QStringLiteral("14/12/2026 13:00:00");
    c.observationDate = QStringLiteral("2026-12-01T22:00:00");
    c.decimal = QLatin1Char(',');
    images::SolvedStar second = example();
    second.Magnitude = -1.5f;
    second.CatalogueStar = 0;
    second.Saturated = -1;
    second.Name.clear();
    second.CrossId = QStringLiteral("V1016 Ori");
    second.RA = 1 + 2 / 60.0 + 59.996 / 3600.0;
    c.crossMatch = 1;
    const auto text = [&](int n) { return texts.text(n); };
    const QStringList f = StarListLines(sol, {example(), second}, c, true, text);
    ASSERT_EQ(f.size(), 12);
    EXPECT_EQ(f[0], texts.text(7089) + c.observationDate);
    EXPECT_EQ(f[1], QStringLiteral("Date de la résolution: 14/12/2026 13:00:00"));
    EXPECT_EQ(f[4], texts.text(7092) + QStringLiteral("12 15 00,00"));
    EXPECT_EQ(f[5], texts.text(7093) + QStringLiteral("-00 30 00,00"));
    EXPECT_EQ(f[6], texts.text(7094) + QStringLiteral("1,23"));
    EXPECT_EQ(f[9].size(), 81);
    EXPECT_EQ(f[10], QStringLiteral("12 05 07,50  +01 02 03,25  09,88  C  *  0012,5000  1034,2500  HIP 59000"));
    // 59.996 s carried into the minutes; a negative magnitude shifts the later columns by one.
    EXPECT_EQ(f[11], QStringLiteral("01 03 00,00  +01 02 03,25  -01,50  *  S  0012,5000  1034,2500  * (GCVS V1016 Ori)"));
    // The heading's columns fall over the values.
    EXPECT_EQ(f[8].indexOf(QStringLiteral("Mag")), f[10].indexOf(QStringLiteral("09,88")));

    const QStringList q = StarListLines(sol, {example(), second}, c, false, text);
    ASSERT_EQ(q.size(), 11);
    EXPECT_EQ(q[0], QStringLiteral("$ ") + texts.text(7088));
    EXPECT_EQ(q[2], QStringLiteral("# Date de la résolution: 14/12/2026 13:00:00"));
    EXPECT_EQ(q[3], QStringLiteral("# ") + texts.text(7090) + QStringLiteral("Tycho-2"));
    EXPECT_EQ(q[9], QStringLiteral("Etoile, 12h05m07.50s, +01°02'03.25\", 09.88, A, \"\", \"Catalog Star, x = 12.5000, "
                                   "y = 1034.2500, star name = HIP 59000\";"));
    EXPECT_EQ(q[10], QStringLiteral("Etoile, 01h03m00.00s, +01°02'03.25\", -01.50, M, \"\", \"Saturated, x = 12.5000, "
                                    "y = 1034.2500 (GCVS V1016 Ori)\";"));
}

TEST(StarList, ClipboardTexts)
{
    images::SolvedStar s = example();
    EXPECT_EQ(StarCoordinatesText(s, QLatin1Char(',')), QStringLiteral("12h5m7,50 / +1°2'3,25\""));
    s.Dec = -(10 / 60.0);
    EXPECT_EQ(StarCoordinatesText(s, QLatin1Char('.')), QStringLiteral("12h5m7.50 / -0°10'.00\""));
    s.Magnitude = 0.25f;
    EXPECT_EQ(StarMagnitudeText(s, QLatin1Char('.')), QStringLiteral(".25"));
}

// The solved stars' places in the clipboard text and both list layouts, at every carry
// boundary of the hundredths of a second, against the exact integer rounding of the case.
TEST(StarList, PlacesRoundOnceAtEveryBoundary)
{
    using test::Digits;
    core::UiTexts texts;
    const auto text = [&](int n) { return texts.text(n); };
    images::PlateSolution sol;
    StarListContext c;
    c.decimal = QLatin1Char(',');
    const auto ras = test::HourCases();
    const auto decs = test::PolarAngleCases();
    for (std::size_t i = 0; i < std::max(ras.size(), decs.size()); ++i) {
        const auto &ra = ras[i % ras.size()];
        const auto &de = decs[i % decs.size()];
        images::SolvedStar s = example();
        s.RA = ra.value();
        s.Dec = de.value();
        const test::ExactSexagesimal a = test::RoundExactly(ra.micro, false, 2, 24), d = test::RoundExactly(de.micro, false, 2);
        const QString sign = d.negative ? QStringLiteral("-") : QStringLiteral("+");
        // ".00": the seconds without a leading zero.
        auto plain = [](const test::ExactSexagesimal &e) {
            return (e.seconds ? QString::number(e.seconds) : QString()) + '.' + Digits(e.fraction);
        };
        EXPECT_EQ(StarCoordinatesText(s, QLatin1Char('.')).toStdString(),
                  (QString::number(a.whole) + 'h' + QString::number(a.minutes) + 'm' + plain(a) + " / " + sign +
                   QString::number(d.whole) + QStringLiteral("°") + QString::number(d.minutes) + '\'' + plain(d) + '"')
                      .toStdString())
            << ra.name << " / " << de.name;
        const QStringList f = StarListLines(sol, {s}, c, true, text);
        EXPECT_TRUE(f.last().startsWith(Digits(a.whole) + ' ' + Digits(a.minutes) + ' ' + Digits(a.seconds) + ',' +
                                        Digits(a.fraction) + QStringLiteral("  ") + sign + Digits(d.whole) + ' ' +
                                        Digits(d.minutes) + ' ' + Digits(d.seconds) + ',' + Digits(d.fraction)))
            << f.last().toStdString();
        const QStringList q = StarListLines(sol, {s}, c, false, text);
        EXPECT_TRUE(q.last().startsWith(QStringLiteral("Etoile, ") + Digits(a.whole) + 'h' + Digits(a.minutes) + 'm' +
                                        Digits(a.seconds) + '.' + Digits(a.fraction) + QStringLiteral("s, ") + sign +
                                        Digits(d.whole) + QStringLiteral("°") + Digits(d.minutes) + '\'' +
                                        Digits(d.seconds) + '.' + Digits(d.fraction) + '"'))
            << q.last().toStdString();
    }
}

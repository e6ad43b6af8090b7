// The observation list's logic: list files, additions, the refresh's texts and computed
// fields, the sequence, the sorts and the exports.
#include "obslist/observationlist.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <cmath>

using namespace qor;
using namespace qor::obslist;

namespace {

ObservationListItem item(const char *name, double raHours = 0, std::int32_t start = -1000, std::int32_t duration = -1000)
{
    ObservationListItem it;
    it.Name = QString::fromUtf8(name);
    it.RightAscension = raHours * M_PI / 12.0;
    it.StartTime = start;
    it.Duration = duration;
    return it;
}

QStringList names(const ObservationList &l)
{
    QStringList n;
    for (const auto &it : l.items)
        n << it.Name;
    return n;
}

} // namespace

TEST(ObservationListFiles, BadLinesAreSkippedAndReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cos"));
    test::writeFile(path, "# commentaire\r\n"
                          "M 31;0,186;0,72;3,4;79200;600;belle\r\n"
                          "M 42;1.46;-0.09;4;-1000;-1000;\r\n"
                          "  # pas un commentaire\r\n"
                          "M 45;x;0;1;0;0;\r\n"
                          "\xc9toile;0.1;0.2;-1000;10;20;   espaces  \r\n"
                          "\r\n"
                          "Trop grand;1.7976931348623157e308;0;0;0;0;\r\n");
    ObservationList list;
    const ListFileReport r = LoadObservationList(path, list);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(names(list), (QStringList{"M 31", "M 42", QStringLiteral("Étoile")}));
    // The last one: a number that 15 written digits would carry beyond the largest real.
    EXPECT_EQ(r.badLines, 4);
    EXPECT_EQ(r.firstBadLines, (std::vector<int>{4, 5, 7, 8}));
    EXPECT_DOUBLE_EQ(list.items[0].RightAscension, 0.186);
    EXPECT_EQ(list.items[0].StartTime, 79200);
    EXPECT_EQ(list.items[2].Comment, QStringLiteral("espaces  "));
    // An unreadable file leaves the list as it was.
    const ListFileReport missing = LoadObservationList(path + QStringLiteral("x"), list);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(list.count(), 3);
}

TEST(ObservationListFiles, RoundTripAcrossDecimalSeparators)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cos"));
    ObservationList list;
    ObservationListItem it = item("NGC 7000", 20.98, 82800, 600);
    it.Declination = 0.7731234567890123;
    it.Magnitude = -1000;
    list.items.push_back(it);
    ASSERT_TRUE(SaveObservationList(path, list, nullptr, QLocale(QLocale::French, QLocale::France)));
    EXPECT_TRUE(test::readFile(path).contains(",773123456789012"));
    ObservationList back;
    ASSERT_TRUE(LoadObservationList(path, back).opened);
    ASSERT_EQ(back.count(), 1);
    EXPECT_NEAR(back.items[0].Declination, it.Declination, 1e-14);
    EXPECT_EQ(back.items[0].Magnitude, -1000);
    EXPECT_EQ(back.items[0].StartTime, 82800);
    ASSERT_TRUE(SaveObservationList(path, list, nullptr, QLocale::c()));
    ASSERT_TRUE(LoadObservationList(path, back).opened);
    EXPECT_NEAR(back.items[0].Declination, it.Declination, 1e-14);
}

TEST(ObservationListFiles, ANameBeginningWithAHashReadsBackAsAnItem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cos"));
    ObservationList list;
    list.items.push_back(item("#1 du programme"));
    ASSERT_TRUE(SaveObservationList(path, list));
    ObservationList back;
    ASSERT_TRUE(LoadObservationList(path, back).opened);
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.items[0].Name, QStringLiteral("#1 du programme"));
}

// Names whose Windows-1252 bytes the reading rule would take for something else: "þÿ" or
// "ÿþ" at the start of the file read as a UTF-16 mark, "ï»¿" as a UTF-8 mark, "Ã©" as UTF-8.
// Every item reads back with its name and comment.
TEST(ObservationListFiles, NamesThatLookLikeAnotherEncodingReadBack)
{
    const struct {
        const char *name;
        QString first, comment;
    } rows[] = {
        {"utf16 big-endian mark", QStringLiteral("þÿ"), QString()},
        {"utf16 little-endian mark", QStringLiteral("ÿþM 31"), QStringLiteral("à voir")},
        {"utf8 mark", QStringLiteral("ï»¿NGC 7000"), QString()},
        {"utf8 look-alike", QStringLiteral("Ã©toile"), QStringLiteral("Ã©")},
        {"plain", QStringLiteral("Étoile"), QStringLiteral("née")},
    };
    for (const auto &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.cos"));
        ObservationList list;
        ObservationListItem first = item("");
        first.Name = row.first;
        first.Comment = row.comment;
        list.items.push_back(first);
        list.items.push_back(item("M 42", 5.5, 3600, 60));
        ASSERT_TRUE(SaveObservationList(path, list)) << row.name;
        ObservationList back;
        const ListFileReport r = LoadObservationList(path, back);
        ASSERT_TRUE(r.opened) << row.name;
        EXPECT_EQ(r.badLines, 0) << row.name;
        EXPECT_EQ(names(back), (QStringList{row.first, QStringLiteral("M 42")})) << row.name;
        if (back.count() == 2) {
            EXPECT_EQ(back.items[0].Comment, row.comment) << row.name;
        }
    }
}

TEST(ObservationListFiles, TwoThousandFortyNineLinesKeepTheFirst2048)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cos"));
    QByteArray text;
    for (int i = 0; i < 2048; ++i)
        text += "o;0;0;1;0;0;\r\n";
    text += "malformed\r\n";
    test::writeFile(path, text);
    ObservationList list;
    const ListFileReport r = LoadObservationList(path, list);
    EXPECT_EQ(list.count(), 2048);
    EXPECT_TRUE(r.tooMany);
    EXPECT_EQ(r.badLines, 0);
    // Adding stops at 2,047 items.
    EXPECT_FALSE(AddToObservationList(list, -1, 0, item("x")));
    list.items.resize(2046);
    EXPECT_TRUE(AddToObservationList(list, -1, 0, item("x")));
    EXPECT_FALSE(AddToObservationList(list, -1, 0, item("y")));
    EXPECT_TRUE(list.items.size() == 2047);
}

TEST(ObservationListFiles, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vur.cos"));
    test::writeFile(path, "ancien;0;0;0;0;0;\r\n");
    ObservationList list;
    for (int i = 0; i < 50; ++i)
        list.items.push_back(item("un objet au nom assez long"));
    int error = 0;
    {
        test::ScopedFileSizeLimit full(30);
        EXPECT_FALSE(SaveObservationList(path, list, &error));
    }
    EXPECT_EQ(error, EFBIG) << "the file may not grow: the system's reason";
    EXPECT_EQ(test::readFile(path), QByteArray("ancien;0;0;0;0;0;\r\n"));
}

TEST(ObservationSequence, StartsPastMidnightKeepCounting)
{
    ObservationList list;
    for (int i = 0; i < 8; ++i)
        list.items.push_back(item("o", 0, -1000, 300));
    ObservationSettings s;
    s.tfoH = 23;
    s.tfoM = 50;
    s.tfoUt = false;
    s.deoM = 10;
    s.ib2oM = 1;
    s.deoOverwrite = true;
    ComputeObservationSequence(list, s, 1.0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.items[std::size_t(i)].StartTime, 82200 + 660 * i) << i;
    EXPECT_EQ(list.items[7].StartTime, 86820);
    RefreshContext ctx;
    ctx.settings = s;
    ctx.site.TimeZone = 1.0;
    ctx.chartDate.Day = 15;
    ctx.chartDate.Month = 1;
    ctx.chartDate.Year = 2024;
    EXPECT_EQ(RefreshObservationList(list, ctx)[7][2], QStringLiteral("24:07:00"));
    ctx.settings.localTime = true;
    EXPECT_EQ(RefreshObservationList(list, ctx)[7][2], QStringLiteral("01:07:00"));
    // Without overwrite, an item's own duration is kept.
    ObservationList kept;
    kept.items = {item("a", 0, -1000, 300), item("b")};
    s.deoOverwrite = false;
    s.tfoUt = true;
    s.tfoH = 20;
    s.tfoM = 0;
    ComputeObservationSequence(kept, s, 1.0);
    EXPECT_EQ(kept.items[1].StartTime, 72000 + 300 + 60);
    EXPECT_EQ(kept.items[1].Duration, 600);
}

TEST(ObservationRefresh, FieldsAndTexts)
{
    ObservationList list;
    ObservationListItem a = item("M 42", 5.5, 79200, 600);
    a.Declination = -5.4 * M_PI / 180.0;
    a.Magnitude = 3.45;
    ObservationListItem b = item("sans début");
    b.Magnitude = 12;
    list.items = {a, b};
    RefreshContext ctx;
    ctx.site.Latitude = 48.8566 * M_PI / 180.0;
    ctx.site.Longitude = -2.3522 * M_PI / 180.0;
    ctx.site.TimeZone = 2.0;
    ctx.chartDate.Day = 31;
    ctx.chartDate.Month = 12;
    ctx.chartDate.Year = 2023;
    ctx.locale = QLocale(QLocale::French, QLocale::France);
    ctx.settings.localTime = true;
    const auto lines = RefreshObservationList(list, ctx);
    // 22:00 UT with TZ +2 is local midnight: the night of the 31st, 1 January 2024 0 h local.
    EXPECT_EQ(lines[0][0], QStringLiteral("001"));
    EXPECT_EQ(lines[0][2], QStringLiteral("00:00:00"));
    vur::DateRecord ut;
    ut.Day = 31;
    ut.Month = 12;
    ut.Year = 2023;
    ut.Hour = 22;
    EXPECT_NEAR(list.items[0].StartJulianDay, vur::Date2JulianDay(ut), 1e-9);
    EXPECT_EQ(lines[0][6], QStringLiteral("3,45"));
    EXPECT_EQ(lines[0][4], QStringLiteral("05h30m00s"));
    EXPECT_EQ(lines[0][5], QStringLiteral("-05°24'00\""));
    EXPECT_EQ(list.items[1].StartAzimuth, -1000);
    EXPECT_EQ(lines[1][2], QString());
    EXPECT_EQ(lines[1][6], QStringLiteral("12"));
    EXPECT_EQ(list.Computed, -1);
    ctx.settings.horizontal = true;
    const auto horizontal = RefreshObservationList(list, ctx);
    EXPECT_TRUE(horizontal[0][4].startsWith(QLatin1Char('+')));
    EXPECT_EQ(horizontal[1][4], QString());
}

TEST(ObservationSort, ByTimeWithinTheNightAndByRightAscension)
{
    ObservationList list;
    list.items = {item("21", 0, 21 * 3600), item("none1"), item("02", 0, 2 * 3600), item("2330", 0, 23 * 3600 + 1800),
                  item("none2")};
    SortObservationList(list, QStringLiteral("time"), 1.0);
    EXPECT_EQ(names(list), (QStringList{"21", "2330", "02", "none1", "none2"}));
    ObservationList ra;
    ra.items = {item("20", 20), item("2", 2), item("22", 22), item("10", 10), item("20b", 20)};
    SortObservationList(ra, QStringLiteral("ra+"), 0);
    EXPECT_EQ(names(ra), (QStringList{"20", "22", "2", "10", "20b"}));
    ra.items = {item("20", 20), item("2", 2), item("22", 22), item("10", 10), item("20b", 20)};
    SortObservationList(ra, QStringLiteral("ra-"), 0);
    EXPECT_EQ(names(ra), (QStringList{"20", "10", "2", "22", "20b"}));
}

TEST(ObservationExport, BothLayouts)
{
    ObservationList list;
    ObservationListItem a = item("A", 5.5);
    a.Declination = 0.5 * M_PI / 180.0;
    a.Magnitude = 3.5;
    ObservationListItem b = item("B", 5.5);
    b.Declination = 5.5 * M_PI / 180.0;
    ObservationListItem c = item("C", 5.5);
    c.Declination = -5.5 * M_PI / 180.0;
    list.items = {a, b, c};
    const QStringList tab = ExportTabLayout(list, {});
    ASSERT_EQ(tab.size(), 4);
    EXPECT_EQ(tab[0].count(QLatin1Char('\t')), 22);
    const QStringList f = tab[1].split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 16);
    EXPECT_EQ(f[2], QStringLiteral("3.5"));
    EXPECT_EQ(f[11], QStringLiteral("05 30.00"));
    EXPECT_EQ(f[12], QStringLiteral("00 30.00"));
    EXPECT_EQ(tab[2].split(QLatin1Char('\t'))[12], QStringLiteral("+05 30.00"));
    EXPECT_EQ(tab[3].split(QLatin1Char('\t'))[12], QStringLiteral("-05 30.00"));
    // The list layout: a header, the selected lines, a line with a TAB in a field left out.
    std::vector<QStringList> lines = {{"001", "A", "", "", "x", "y", "", "c"},
                                      {"002", "B", "", "", "x", "y", "", "un\ttab"}};
    const QStringList all = ExportListLayout({"#", "Objet", "Début", "Durée", "AD", "DE", "Mag.", "Commentaire"}, lines, {});
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[1].startsWith(QStringLiteral("001  A                     ")));
    EXPECT_EQ(ExportListLayout({}, lines, {false, false}).size(), 1);
}

// The tab layout's "hh mm.mm" and "dd mm.mm": minutes and seconds rounded once to hundredths
// of a minute, then carried into the minutes, the hours (24 h is 0 h) and the degrees. Every
// whole-minute right ascension and declination against the text made from its integer parts.
TEST(ObservationExport, TabLayoutRoundsOnceThenCarries)
{
    const auto fields = [](double ra, double de) {
        ObservationList list;
        ObservationListItem it = item("X");
        it.RightAscension = ra;
        it.Declination = de;
        list.items = {it};
        const QStringList f = ExportTabLayout(list, {})[1].split(QLatin1Char('\t'));
        return std::pair{f[11], f[12]};
    };
    int wrongRa = 0, wrongDe = 0;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const QString expected = QStringLiteral("%1 %2.00").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
        const QString got = fields(minute / 60.0 * M_PI / 12.0, 0).first;
        if (got != expected && ++wrongRa <= 5)
            ADD_FAILURE() << "RA " << minute << " min: expected " << expected.toStdString() << ", got " << got.toStdString();
    }
    for (int minute = -90 * 60; minute <= 90 * 60; ++minute) {
        const int a = std::abs(minute);
        const QString sign = minute < 0 ? QStringLiteral("-") : a >= 60 ? QStringLiteral("+") : QString();
        const QString expected = sign + QStringLiteral("%1 %2.00").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
        const QString got = fields(0, minute / 60.0 * M_PI / 180.0).second;
        if (got != expected && ++wrongDe <= 5)
            ADD_FAILURE() << "DE " << minute << " min: expected " << expected.toStdString() << ", got " << got.toStdString();
    }
    EXPECT_EQ(wrongRa, 0) << "of 1,440 whole-minute right ascensions";
    EXPECT_EQ(wrongDe, 0) << "of 10,801 whole-minute declinations";

    const double h = M_PI / 12.0, d = M_PI / 180.0;
    const struct {
        const char *name;
        double ra, de;
        const char *raText, *deText;
    } rows[] = {
        {"seconds kept as hundredths", (5 + 34 / 60.0 + 31.94 / 3600.0) * h, (22 + 52 / 3600.0) * d, "05 34.53", "+22 00.87"},
        {"minutes carry into the hour", (9 + 59 / 60.0 + 59.999 / 3600.0) * h, -(9 + 59 / 60.0 + 59.999 / 3600.0) * d,
         "10 00.00", "-10 00.00"},
        {"the last hour wraps to 0 h", (23 + 59 / 60.0 + 59.9 / 3600.0) * h, (89 + 59 / 60.0 + 59.9 / 3600.0) * d,
         "00 00.00", "+90 00.00"},
        {"below one degree, no sign", 0, (30 / 60.0 + 15 / 3600.0) * d, "00 00.00", "00 30.25"},
        {"rounded up to one degree", 0, (59 / 60.0 + 59.9 / 3600.0) * d, "00 00.00", "+01 00.00"},
    };
    for (const auto &r : rows) {
        const auto [ra, de] = fields(r.ra, r.de);
        EXPECT_EQ(ra.toStdString(), r.raText) << r.name;
        EXPECT_EQ(de.toStdString(), r.deText) << r.name;
    }
}

// What goes into the list through its append is what a reading of the written file gives
// back: ";" becomes ".", line breaks blanks, leading blanks (which the reading drops) go.
TEST(ObservationListFiles, AppendedItemsReadBackAsHeld)
{
    QTemporaryDir dir;
    ObservationList list;
    ObservationListItem a = item("Nébuleuse;5");
    a.Comment = QStringLiteral("vue;\r\nfaible");
    ObservationListItem b = item("   \t#2\n");
    ASSERT_TRUE(AddToObservationList(list, -1, 0, a));
    ASSERT_TRUE(AddToObservationList(list, -1, 0, b));
    ObservationListItem c = item("M;42");
    ASSERT_TRUE(AddToObservationList(list, 0, 1, c)) << "a replacement";
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("Nébuleuse.5"), QStringLiteral("M.42")}));
    EXPECT_EQ(list.items[0].Comment, QStringLiteral("vue. faible"));
    // An item written straight into the list (the observatory's time table) is made safe by
    // the writer, so the file still holds every line.
    ObservationListItem direct = item("x;y");
    direct.Comment = QStringLiteral("a\nb");
    list.items.push_back(direct);
    const QString path = dir.filePath(QStringLiteral("l.cos"));
    ASSERT_TRUE(SaveObservationList(path, list));
    ObservationList back;
    const ListFileReport r = LoadObservationList(path, back);
    EXPECT_EQ(r.badLines, 0);
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.items[2].Name, QStringLiteral("x.y"));
    EXPECT_EQ(back.items[2].Comment, QStringLiteral("a b"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.items[std::size_t(i)].Name, list.items[std::size_t(i)].Name);
        EXPECT_EQ(back.items[std::size_t(i)].Comment, list.items[std::size_t(i)].Comment);
    }
}

// A TAB inside a name would shift every later column of the tab layout: it is written as a
// blank, and the line keeps its 16 fields.
TEST(ObservationExport, ANameWithATabKeepsTheTabLayoutsColumns)
{
    ObservationList list;
    list.items = {item("NGC\t7000", 20.98)};
    const QStringList f = ExportTabLayout(list, {})[1].split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 16);
    EXPECT_EQ(f[0], QStringLiteral("NGC 7000"));
    EXPECT_EQ(f[11], QStringLiteral("20 58.80"));
}

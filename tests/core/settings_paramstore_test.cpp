/*
 * Checks the settings tables and the store built on them. The ParamKeys tests compare the compiled
 * key tables with fixed counts, with their own sort order and with the tab-separated table file,
 * then look keys up by name. The ParamStore tests build a store from a made-up environment, so
 * that defaults taken from screen, folders, date and clock have known values, and read them back
 * by typed key. The remaining tests cover the text side: parsing and formatting numbers with
 * either decimal separator, replacing control characters in texts, and recognising password keys.
 */
#include "core/settings/paramstore.h"

#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>

using namespace qor::core;

namespace {

// Every input of a computed default is fixed here, so expected values can be worked out by hand:
// the screen is 1920 × 15 = 28800 twips wide and 1080 × 15 = 16200 high. Only the decimal
// separator varies between tests.
SettingsEnvironment fixedEnvironment(QChar sep = u'.')
{
    SettingsEnvironment env;
    env.programFolder = QStringLiteral("/opt/qor/bin");
    env.documentsFolder = QStringLiteral("/home/anne/Documents");
    env.screenWidthPx = 1920;
    env.screenHeightPx = 1080;
    env.twipsPerPixel = 15.0;
    // The single-digit day and month show whether a date part is read as a plain number: 7 and 3.
    env.today = QDate(2026, 3, 7);
    env.now = QTime(21, 45, 10);
    env.textEditor = QStringLiteral("/usr/bin/gedit");
    env.decimalSeparator = sep;
    return env;
}

// Names a table in failure messages. The array is indexed by the enum value, so its order must
// follow that of ParamTable.
QString tableName(ParamTable t)
{
    static const char *const names[] = {"int", "sng", "dbl", "str", "lng"};
    return QString::fromLatin1(names[static_cast<int>(t)]);
}

} // namespace

TEST(ParamKeys, TablesHoldTheCountsAndFlagsOfTheStore)
{
    EXPECT_EQ(kIntKeySortedCount, 750);
    EXPECT_EQ(kSngKeySortedCount, 181);
    EXPECT_EQ(kDblKeySortedCount, 44);
    EXPECT_EQ(kStrKeySortedCount, 232);
    EXPECT_EQ(kLngKeySortedCount, 31);
    // The five counts above add up to this one: 750 + 181 + 44 + 232 + 31 = 1238. A key added to a
    // sorted part changes both its own count and this total.
    EXPECT_EQ(kParamSortedTotalCount, 1238);
    // Holds the sorted part of each table, again in ParamTable order. Keys that stand after the
    // sorted part are left out of the flag counts below.
    const int sorted[] = {kIntKeySortedCount, kSngKeySortedCount, kDblKeySortedCount, kStrKeySortedCount,
                          kLngKeySortedCount};
    int flagged = 0;
    int unflagged = 0;
    for (ParamTable t : kParamTables)
        for (int i = 0; i < sorted[static_cast<int>(t)]; ++i)
            (configurationFlag(t, i) == 1 ? flagged : unflagged) += 1;
    // Anything but 1 counts as unflagged, so the two numbers cover every sorted row: 1129 + 109 =
    // 1238.
    EXPECT_EQ(flagged, 1129);
    EXPECT_EQ(unflagged, 109);
}

TEST(ParamKeys, RowsAscendCaseInsensitivelyAndKeysAreUniqueOverAllTables)
{
    // Collects the lower-cased keys of all tables in one list, so that a key found in two tables,
    // or twice in one with different case, shows up as a duplicate.
    QStringList all;
    const int sorted[] = {kIntKeySortedCount, kSngKeySortedCount, kDblKeySortedCount, kStrKeySortedCount,
                          kLngKeySortedCount};
    for (ParamTable t : kParamTables) {
        // Starts at 1 because each row is compared with the one before it. The strict "less than"
        // also rules out equal neighbours.
        for (int i = 1; i < sorted[static_cast<int>(t)]; ++i) {
            // Lower case matters for the order: "_" comes before "a" but after "Z", so comparing
            // in upper case would place "AC_" behind "ACQ".
            const QString a = QString::fromLatin1(paramKey(t, i - 1)).toLower();
            const QString b = QString::fromLatin1(paramKey(t, i)).toLower();
            EXPECT_LT(a, b) << tableName(t).toStdString() << " row " << i;
        }
        // Runs over the whole table, including the keys after the sorted part, because uniqueness
        // has to hold for those as well.
        for (int i = 0; i < paramCount(t); ++i)
            all << QString::fromLatin1(paramKey(t, i)).toLower();
    }
    all.removeDuplicates();
    // The size stays at the total only if removeDuplicates() found nothing to drop.
    EXPECT_EQ(all.size(), kParamTotalCount);
    // Keys added after the sorted ones are found by name all the same.
    for (ParamTable t : kParamTables)
        for (int i = sorted[static_cast<int>(t)]; i < paramCount(t); ++i)
            EXPECT_EQ(paramIndex(t, QString::fromLatin1(paramKey(t, i)).toUpper(), Qt::CaseInsensitive), i);
    // "_" sorts after the digits and before the letters.
    EXPECT_LT(static_cast<int>(IntKey::Ac_trajectory_none_index), static_cast<int>(IntKey::ACQ_binning));
    EXPECT_LT(static_cast<int>(IntKey::Tag_user_observations), static_cast<int>(IntKey::Tarv_acquisition_gain));
    EXPECT_LT(static_cast<int>(IntKey::Tarv_time_out), static_cast<int>(IntKey::Telescope_enable));
    // Being exactly one apart means no other key stands between the two. The enum value is the row
    // number, so inserting a key in the sorted part moves every later enumerator of that table.
    EXPECT_EQ(static_cast<int>(IntKey::Tarv_time_out) + 1, static_cast<int>(IntKey::Telescope_enable));
    EXPECT_EQ(static_cast<int>(DblKey::Target_ra) + 1, static_cast<int>(DblKey::Tarv_delayed_exp_date));
    EXPECT_EQ(static_cast<int>(DblKey::Tarv_delayed_exp_date) + 1, static_cast<int>(DblKey::Thc_manual_trk_dec));
}

TEST(ParamKeys, CompiledTablesMatchTheTableFile)
{
    // The source folder comes from the test support if it knows one. Otherwise it is reached from
    // the folder of this source by going up two levels.
    QString root = qor::test::sourceDir();
    if (root.isEmpty())
        root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
    QFile file(root + QStringLiteral("/core/settings/paramkeys.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "table missing under " << root.toStdString();
    QTextStream in(&file);
    // One row counter per table. The file may mix the tables, since a row's index is the number of
    // earlier rows with the same table name.
    int position[5] = {};
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first line that is neither empty nor a "#" comment holds the column titles and is
        // skipped once.
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(u'\t');
        // The fields are table, key, flag and default text. split() keeps empty parts, so a row
        // with an empty default still has four.
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        // The position in this list becomes the ParamTable value, so the order must match the
        // enum. An unknown name gives -1 and stops the test before the cast.
        const int t = QStringList{"int", "sng", "dbl", "str", "lng"}.indexOf(f[0]);
        ASSERT_GE(t, 0);
        const auto table = static_cast<ParamTable>(t);
        const int i = position[t]++;
        // Stops the test before a surplus row in the file is used to index past the end of the
        // compiled table.
        ASSERT_LT(i, paramCount(table));
        EXPECT_EQ(QString::fromLatin1(paramKey(table, i)), f[1]);
        EXPECT_EQ(configurationFlag(table, i), f[2].toInt()) << f[1].toStdString();
        const auto &row = detail::paramRow(table, i);
        // A default starting with "@" stands for one worked out at run time. There is no fixed
        // text to compare then, only the demand that the compiled row names some computation.
        if (!f[3].startsWith(u'@'))
            EXPECT_EQ(QString::fromUtf8(row.defaultText), f[3]) << f[1].toStdString();
        else
            EXPECT_NE(row.computed, ComputedDefault::None) << f[1].toStdString();
    }
    // The loop above notices rows the table lacks; this notices the opposite, compiled keys with
    // no row in the file.
    for (ParamTable t : kParamTables)
        EXPECT_EQ(position[static_cast<int>(t)], paramCount(t)) << tableName(t).toStdString();
}

TEST(ParamKeys, LookupByTextIgnoresCaseOnlyWhenAsked)
{
    const auto ini = findParamKey(u"ac_asteroid", Qt::CaseInsensitive);
    ASSERT_TRUE(ini.has_value());
    // The result holds the table as well as the row, because the same row number exists in several
    // tables.
    EXPECT_EQ(*ini, (ParamRef{ParamTable::Int, static_cast<int>(IntKey::Ac_asteroid)}));
    EXPECT_FALSE(findParamKey(u"ac_asteroid", Qt::CaseSensitive).has_value());
    EXPECT_EQ(findParamKey(u"Delta_gmt", Qt::CaseSensitive),
              (ParamRef{ParamTable::Dbl, static_cast<int>(DblKey::Delta_gmt)}));
    EXPECT_EQ(findParamKey(u"Thc_tracking_ra", Qt::CaseSensitive),
              (ParamRef{ParamTable::Lng, static_cast<int>(LngKey::Thc_tracking_ra)}));
    // Only whole names match: neither a key short of its last letter nor one with a letter too
    // many is found, and an empty text finds nothing.
    EXPECT_FALSE(findParamKey(u"Delta_gm", Qt::CaseInsensitive).has_value());
    EXPECT_FALSE(findParamKey(u"Delta_gmtx", Qt::CaseInsensitive).has_value());
    EXPECT_FALSE(findParamKey(u"", Qt::CaseInsensitive).has_value());
    // Every key finds itself.
    for (ParamTable t : kParamTables)
        for (int i = 0; i < paramCount(t); ++i)
            ASSERT_EQ(paramIndex(t, QString::fromLatin1(paramKey(t, i)), Qt::CaseSensitive), i);
}

TEST(ParamStore, ComputedDefaultsComeFromTheEnvironment)
{
    // The comma separator shows which texts depend on it: whole numbers look the same, fractions
    // do not.
    const ParamStore store(fixedEnvironment(u','));
    // A tenth of the width: 28800 / 10 = 2880. The main window starts at an eighth of each side,
    // 28800 / 8 = 3600 and 16200 / 8 = 2025.
    EXPECT_EQ(store.defaultText(SngKey::Find_left), QStringLiteral("2880"));
    EXPECT_EQ(store.defaultText(SngKey::Mainwin_left), QStringLiteral("3600"));
    EXPECT_EQ(store.defaultText(SngKey::Mainwin_top), QStringLiteral("2025"));
    EXPECT_EQ(store.defaultText(SngKey::Focus_top), QStringLiteral("5760")); // 0.2 × width
    // Three quarters of the height: 0.75 × 16200 = 12150.
    EXPECT_EQ(store.defaultText(SngKey::Picture_height), QStringLiteral("12150"));
    // The default text carries the environment's separator, and get() must read that comma back to
    // reach the number on the next line.
    EXPECT_EQ(store.defaultText(SngKey::Global_field_value), QStringLiteral("2,09439510239333"));
    EXPECT_FLOAT_EQ(store.get(SngKey::Global_field_value), 2.09439510239333f);
    EXPECT_EQ(store.get(IntKey::Date_day), 7);
    EXPECT_EQ(store.get(IntKey::Date_month), 3);
    EXPECT_EQ(store.get(IntKey::Date_year), 2026);
    EXPECT_EQ(store.get(IntKey::Date_hours), 21);
    EXPECT_EQ(store.get(IntKey::Date_minutes), 45);
    EXPECT_EQ(store.get(IntKey::Sunriseset_year), 2026);
    EXPECT_EQ(store.get(StrKey::Catalog_path), QStringLiteral("/opt/qor/bin/catalog"));
    EXPECT_EQ(store.get(StrKey::Hipparcos_path), QStringLiteral("/opt/qor/bin/catalog/Hipparcos.dat"));
    EXPECT_EQ(store.get(StrKey::Logbook_path), QStringLiteral("/home/anne/Documents/Journal utilisateur"));
    EXPECT_EQ(store.get(StrKey::User_obs_path), QStringLiteral("/home/anne/Documents/Observations utilisateur"));
    EXPECT_EQ(store.get(StrKey::Export_path), QStringLiteral("/home/anne/Documents"));
    EXPECT_EQ(store.get(StrKey::Text_editor), QStringLiteral("/usr/bin/gedit"));
    EXPECT_TRUE(store.get(StrKey::Oe_out_dir).isEmpty());
    // Only the end of the address is checked, so the host may change without touching this test.
    EXPECT_TRUE(store.get(StrKey::Ac_imp_c_url).endsWith(QStringLiteral("/iau/Ephemerides/Comets/Soft00Cmt.txt")));
}

TEST(ParamStore, DefaultsGiveTheSameValuesWithEitherDecimalSeparator)
{
    // The two stores differ in nothing but the separator, so any difference in a number comes from
    // reading its default text.
    const ParamStore point(fixedEnvironment(u'.'));
    const ParamStore comma(fixedEnvironment(u','));
    EXPECT_DOUBLE_EQ(comma.get(DblKey::Alt), 0.523598);
    EXPECT_DOUBLE_EQ(comma.get(DblKey::Az), 3.14159265);
    EXPECT_FLOAT_EQ(comma.get(SngKey::Tarv_focus_mag_tolerance), 0.5f);
    // Goes by row number over the whole table, so a newly added key is covered without a change
    // here.
    for (int i = 0; i < kSngKeyCount; ++i)
        EXPECT_EQ(point.get(SngKey(i)), comma.get(SngKey(i))) << paramKey(SngKey(i));
    for (int i = 0; i < kDblKeyCount; ++i)
        EXPECT_EQ(point.get(DblKey(i)), comma.get(DblKey(i))) << paramKey(DblKey(i));
    EXPECT_EQ(point.get(IntKey::Version_product), -1);
    EXPECT_EQ(point.get(LngKey::Color_high_contrast_stars), 65280);
    EXPECT_EQ(point.get(StrKey::Automag_star), QStringLiteral("5.5,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11"));
}

TEST(ParamStore, ResetRestoresEveryDefault)
{
    ParamStore store(fixedEnvironment());
    // One value each in four of the tables is moved away from its default, so that the checks
    // after the reset cannot pass by chance.
    store.set(IntKey::Map_field, 9);
    store.set(DblKey::Latitude_s, 12.25);
    store.set(StrKey::Catalog_path, QStringLiteral("/elsewhere"));
    store.set(LngKey::Server_IP_socket, 1);
    store.resetToDefaults();
    EXPECT_EQ(store.get(IntKey::Map_field), 0);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Latitude_s), 24.0);
    EXPECT_EQ(store.get(StrKey::Catalog_path), QStringLiteral("/opt/qor/bin/catalog"));
    EXPECT_EQ(store.get(LngKey::Server_IP_socket), 1234);
}

// One text and the expected outcome of reading it. The value counts only where ok is true; refused
// texts carry a 0 that is never compared.
struct RealCase {
    const char *name;
    const char *text;
    bool ok;
    double value;
};

TEST(ParamStore, RealTextsReadWithPointOrComma)
{
    const RealCase cases[] = {
        {"exponent", "1.5E-3", true, 0.0015},
        {"exponentComma", "1,5e-3", true, 0.0015},
        {"decimalComma", "12,5", true, 12.5},
        {"decimalPoint", "12.5", true, 12.5},
        {"plusSign", "+7", true, 7},
        {"minus", "-0.25", true, -0.25},
        {"blanksAround", " 3.5 ", true, 3.5},
        {"empty", "", false, 0},
        {"letters", "abc", false, 0},
        {"twoSeparators", "1.234,5", false, 0},
        {"groupedBlank", "1 234,5", false, 0},
        {"signAlone", "-", false, 0},
    };
    // Each text is tried under both separators and must give the same verdict: "12,5" reads as
    // 12.5 even where the point is set. Two marks in one number, as in "1.234,5", are refused
    // rather than taken as grouping.
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        for (const RealCase &c : cases) {
            // No case expects -999, so a reader that reports success without storing a number
            // fails the comparison.
            double d = -999;
            const bool ok = parseParamDouble(QString::fromLatin1(c.text), sep, d);
            EXPECT_EQ(ok, c.ok) << c.name << " sep " << char(sep.unicode());
            if (c.ok && ok) {
                EXPECT_DOUBLE_EQ(d, c.value) << c.name;
            }
            float f = -999;
            EXPECT_EQ(parseParamSingle(QString::fromLatin1(c.text), sep, f), c.ok) << c.name;
        }
    }
    // 1e40 is a valid double but lies above the largest single, about 3.4e38, so it is refused
    // instead of becoming infinity.
    float f = 0;
    EXPECT_FALSE(parseParamSingle(QStringLiteral("1e40"), u'.', f)) << "beyond a single";
}

TEST(ParamStore, IntegerTextsAreCheckedAgainstTheirRange)
{
    std::int16_t s = 0;
    std::int32_t l = 0;
    EXPECT_TRUE(parseParamInt16(QStringLiteral("-32768"), s));
    EXPECT_EQ(s, -32768);
    // One above the largest 16-bit value, 32767. It must be refused, not wrapped round to -32768.
    EXPECT_FALSE(parseParamInt16(QStringLiteral("32768"), s));
    EXPECT_FALSE(parseParamInt16(QStringLiteral(""), s));
    // A fraction is refused and not rounded, and "12a" is not cut down to its leading digits.
    EXPECT_FALSE(parseParamInt16(QStringLiteral("1.5"), s));
    EXPECT_FALSE(parseParamInt16(QStringLiteral("12a"), s));
    EXPECT_TRUE(parseParamInt16(QStringLiteral("+12"), s));
    EXPECT_EQ(s, 12);
    EXPECT_TRUE(parseParamInt32(QStringLiteral("2147483647"), l));
    EXPECT_FALSE(parseParamInt32(QStringLiteral("2147483648"), l));
}

TEST(ParamStore, RealsAreWrittenWithTheirSignificantDigits)
{
    EXPECT_EQ(formatParamDouble(0.523598, u','), QStringLiteral("0,523598"));
    EXPECT_EQ(formatParamDouble(2.0, u','), QStringLiteral("2"));
    // Written to the precision of a single: 0.1f widened to a double would show as 0.10000000149.
    EXPECT_EQ(formatParamSingle(0.1f, u'.'), QStringLiteral("0.1"));
    EXPECT_EQ(formatParamSingle(1234567.0f, u'.'), QStringLiteral("1234567"));
    // Small numbers take an exponent with a capital E, a sign and at least two digits: 1.5e-5
    // becomes "1,5E-05".
    EXPECT_EQ(formatParamDouble(1.5e-5, u','), QStringLiteral("1,5E-05"));
}

TEST(ParamStore, EveryTextIsKeptOnOneLine)
{
    struct Row {
        const char *name;
        QString given;
        QString kept;
    };
    // Each control character or line separator becomes one blank, so the length is kept: CR LF
    // turns into two blanks. Accented letters stay. In "crLf" the part after the break looks like
    // another setting, which is why it must not get a line of its own.
    const Row rows[] = {
        {"plain", QStringLiteral("Éclipse à Paris"), QStringLiteral("Éclipse à Paris")},
        {"crLf", QStringLiteral("X\r\nText_editor=/p\r\n"), QStringLiteral("X  Text_editor=/p  ")},
        {"loneCr", QStringLiteral("a\rb"), QStringLiteral("a b")},
        {"tabAndVerticalTab", QStringLiteral("a\tb\vc"), QStringLiteral("a b c")},
        {"nulAndDel", QStringLiteral("a") + QChar(0) + QStringLiteral("b\x7F"), QStringLiteral("a b ")},
        {"c1NextLine", QStringLiteral("a") + QChar(0x85) + QStringLiteral("b") + QChar(0x9F),
         QStringLiteral("a b ")},
        {"unicodeSeparators", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029),
         QStringLiteral("a b ")},
    };
    for (const Row &row : rows) {
        ParamStore store(fixedEnvironment());
        store.set(StrKey::Page_setup_text0, row.given);
        EXPECT_EQ(store.get(StrKey::Page_setup_text0), row.kept) << row.name;
        // A second key is used for the text route, so its result cannot come from the set() call
        // above.
        const int index = static_cast<int>(StrKey::Page_setup_text1);
        EXPECT_TRUE(store.setValueFromText(ParamTable::Str, index, row.given, u'.')) << row.name;
        EXPECT_EQ(store.valueText(ParamTable::Str, index, u'.'), row.kept) << row.name;
    }
}

TEST(ParamStore, CutAtNulParam)
{
    EXPECT_EQ(CutAtNulParam(QStringLiteral("abc")), QStringLiteral("abc"));
    // Everything from the first NUL on is dropped, so a leading one leaves an empty text.
    EXPECT_EQ(CutAtNulParam(QString(QChar(u'\0')) + QStringLiteral("abc")), QString());
    EXPECT_EQ(CutAtNulParam(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("c")), QStringLiteral("ab"));
}

TEST(ParamStore, PasswordSettingsAreKnown)
{
    int count = 0;
    for (int i = 0; i < kStrKeyCount; ++i) {
        const bool isPassword = isPasswordSetting(ParamTable::Str, i);
        count += isPassword;
        // Compared both ways: a key with this ending that is not recognised fails, and so does a
        // recognised key without it.
        EXPECT_EQ(isPassword, QString::fromLatin1(paramKey(StrKey(i))).endsWith(QStringLiteral("_password")))
            << paramKey(StrKey(i));
    }
    EXPECT_EQ(count, 8);
    // The name ends in "_password" too, but the key lies in the integer table, so the ending alone
    // does not decide.
    EXPECT_FALSE(isPasswordSetting(ParamTable::Int, static_cast<int>(IntKey::Tarv_display_password)));
}

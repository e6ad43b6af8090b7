/*
 * Checks how the program turns stored settings text into typed lists and how a start brings the
 * settings store up to date. The first tests call the parsing functions directly on short strings.
 * The later ones share a fixture that writes an ini file into a temporary folder, runs
 * PrepareLaunch on it, then inspects the store, the lists and the message boxes recorded by the
 * sink. Store and lists persist between launches within one test, so a test that starts more than
 * once must rewrite the file and clear whatever it does not want carried over.
 */
#include "app/constants.h"
#include "app/launch.h"
#include "core/messages.h"
#include "core/settings/configfile.h"
#include "core/uitexts.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include "core/settings/inifile.h"
#include "core/settings/paramstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace qor::app;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// Part i holds first + i, so joinNumbers(3) gives "1,2,3". Because each value equals its one-based
// position, a test can tell from a parsed value which part it came from.
QString joinNumbers(int count, int first = 1)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(first + i);
    return parts.join(QLatin1Char(','));
}

} // namespace

TEST(VersionCode, DigitsMakeAComparableCode)
{
    // A code must have four digits to compare by size: 210 becomes 2100 and so sorts below 2102.
    // Input that is too short or negative gives 0, which sorts below every real code.
    struct Row {
        const char *name;
        int version;
        int code;
    } rows[] = {
        {"three digits", 210, 2100},   {"four digits", 2102, 2102}, {"current", 2115, 2115},
        {"five digits", 21150, 2150},  {"too short", 99, 0},        {"negative", -1, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(versionCode(r.version), r.code) << r.name;
}

TEST(ListSettings, ColourListKeepsGivenPartsAndDefaultsTheRest)
{
    // Defaults start at 1000, well clear of the parsed values 1 to 49, so each element shows
    // whether it came from the text or from the defaults.
    ColourPreferenceArray defaults{};
    for (int i = 0; i < kColourPreferenceCount; ++i)
        defaults[i] = 1000 + i;
    struct Row {
        const char *name;
        QString text;
        int kept; // leading elements taken from the text (value = index + 1)
    } rows[] = {
        {"all 49", joinNumbers(49), 49},
        {"30 of 49", joinNumbers(30), 30},
        {"11 is the least accepted", joinNumbers(11), 11},
        {"10 gives defaults", joinNumbers(10), 0},
        {"50 gives defaults", joinNumbers(50), 0},
        {"empty text", QString(), 0},
        {"a part that is not a number", joinNumbers(20) + QStringLiteral(",x"), 0},
    };
    for (const Row &r : rows) {
        const ColourPreferenceArray got = splitColourPreferences(r.text, defaults);
        for (int i = 0; i < kColourPreferenceCount; ++i) {
            // With 30 parts, element 29 must be 30 from the text and element 30 must be 1030 from
            // the defaults. The row ending in "x" has 21 parts, an accepted count, yet one bad
            // part discards the whole list, so kept is 0.
            const Colour expected = i < r.kept ? static_cast<Colour>(i + 1) : defaults[i];
            ASSERT_EQ(got[i], expected) << r.name << " element " << i;
        }
    }
}

TEST(ListSettings, ExactColourListsNeedTheirCount)
{
    // The default 9 differs from every value checked below. If a list of 7 or 9 parts were
    // accepted, element 0 would read 1 instead of 9.
    PlanetVisibilityColourArray defaults{9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(splitExactColours(joinNumbers(8), defaults)[7], 8u);
    EXPECT_EQ(splitExactColours(joinNumbers(7), defaults)[0], 9u);
    EXPECT_EQ(splitExactColours(joinNumbers(9), defaults)[0], 9u);
}

TEST(ListSettings, IconSlotsFollowTheVersionTheyWereStoredFor)
{
    // Slots are numbered from 1, hence the extra element; index 0 is not checked.
    std::array<std::int16_t, kToolBarIconSlots + 1> s{};
    // Parts hold their own position so the slot mapping shows.
    ASSERT_TRUE(splitIconSlots(joinNumbers(100), 2040, s));
    // For a list stored at 2040 the slots up to 47 map straight across. Slots 48, 56 and 65 are
    // filled in rather than read, and each pushes the later values one place further: slot 49
    // takes part 48, slot 57 part 55, slot 66 part 63 and slot 100 part 97.
    EXPECT_EQ(s[47], 47);
    EXPECT_EQ(s[48], 1) << "slot 48 added after 2047 is shown";
    EXPECT_EQ(s[49], 48);
    EXPECT_EQ(s[55], 54);
    EXPECT_EQ(s[56], 0);
    EXPECT_EQ(s[57], 55);
    EXPECT_EQ(s[64], 62);
    EXPECT_EQ(s[65], 0);
    EXPECT_EQ(s[66], 63);
    EXPECT_EQ(s[100], 97) << "the last three stored values are dropped";

    // At 2037 the inserted slot is 34, which starts at 0. Slot 100 takes part 99, a shift of just
    // one, so the three insertions of the 2040 case are not added on top.
    ASSERT_TRUE(splitIconSlots(joinNumbers(100), 2037, s));
    EXPECT_EQ(s[33], 33);
    EXPECT_EQ(s[34], 0);
    EXPECT_EQ(s[35], 34);
    EXPECT_EQ(s[100], 99);

    // A list stored by the current version must map one to one, otherwise icons would move at each
    // start.
    ASSERT_TRUE(splitIconSlots(joinNumbers(100), 2115, s));
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(s[i], i);

    // One part short is refused through the return value, even for the current version.
    EXPECT_FALSE(splitIconSlots(joinNumbers(99), 2115, s));
}

TEST(ListSettings, DeepSkyFilterIsActiveOnlyWithAHiddenType)
{
    std::array<std::int16_t, 9> flags{};
    EXPECT_FALSE(splitFilterFlags(QStringLiteral("1,1,1,1,1,1,1,1,1"), flags));
    EXPECT_TRUE(splitFilterFlags(QStringLiteral("1,1,1,0,1,1,1,1,1"), flags));
    EXPECT_EQ(flags[3], 0);
    // The array still holds the 0 from the previous call, so the loop below shows that a refused
    // text overwrites the flags with 1 instead of leaving old values behind.
    EXPECT_FALSE(splitFilterFlags(QStringLiteral("0,0"), flags)) << "a wrong count shows every type";
    for (auto f : flags)
        EXPECT_EQ(f, 1);
}

TEST(ListSettings, TelescopePresetsNeedSixFields)
{
    // This record has four fields, so it fills no preset; a number below 1 marks a preset as
    // unused.
    auto p = parseTelescopePresets(QStringLiteral("1;Polaire;0;45"));
    for (const auto &r : p)
        EXPECT_LT(r.number, 1);

    // Records are separated by "#" and fields by ";", beginning with number, name, azimuth and
    // altitude. Both records carry the number 1 and still land in separate entries, in text order.
    p = parseTelescopePresets(QStringLiteral("1;Parking;180.5;12.25x;-1000;-1000#1;Zénith;0;90;-1000;-1000"));
    EXPECT_EQ(p[0].number, 1);
    EXPECT_EQ(p[0].name, QStringLiteral("Parking"));
    EXPECT_FLOAT_EQ(p[0].azimuth, 180.5f);
    EXPECT_FLOAT_EQ(p[0].altitude, 12.25f) << "reading stops at the first character that ends the number";
    EXPECT_EQ(p[1].name, QStringLiteral("Zénith"));
    EXPECT_FLOAT_EQ(p[1].altitude, 90.0f);
    // An entry with no record behind it has number 0 and azimuth -1000.
    EXPECT_EQ(p[2].number, 0);
    EXPECT_FLOAT_EQ(p[2].azimuth, -1000.0f);
}

TEST(ListSettings, LeadingNumberReadsLikeTheOldNumericConversion)
{
    // Reading takes the longest numeric start, including leading space, sign and exponent, and
    // gives 0 when there is none. A comma ends the number, so "7,5" is 7.
    struct Row {
        const char *text;
        double value;
    } rows[] = {{"12.5abc", 12.5}, {"abc", 0}, {"", 0}, {" -3.25", -3.25}, {"1e2", 100}, {"7,5", 7}, {"+.5", 0.5}};
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(r.text)), r.value) << r.text;
}

// Holds one simulated installation: a temporary folder, the store and lists that a launch fills,
// and a sink that records boxes instead of showing them.
class PrepareLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir.isValid());
        constants = InitConstantsAndVariables(texts, ScreenMetrics{}, QString());
    }
    void writeIni(const QString &body)
    {
        // Opening with WriteOnly truncates, so each call replaces the previous settings entirely.
        // The file is closed when f goes out of scope, before any launch reads it.
        QFile f(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("[qor]\r\n") + body).toUtf8());
    }
    void launch()
    {
        // The program and data folders passed below are both the temporary folder. Neither store
        // nor lists is reset here, so a second launch starts from what the first one left.
        LaunchServices services;
        services.readParams = [](qor::core::ParamStore &s, const QString &path) {
            qor::core::ReadParams(s, qor::core::kSettingsSection, path);
        };
        // Counts the requests for default icons, so a test can prove that stored slots were used
        // instead.
        services.defaultToolBarIcons = [this](ListSettings &) { ++defaultIcons; };
        PrepareLaunch(store, messages, texts, {dir.path(), dir.path()}, constants, lists, services);
    }

    QTemporaryDir dir;
    // Members are built in declaration order, so texts and sink must stay above messages, which is
    // constructed from them.
    qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    qor::core::ParamStore store;
    ProgramConstants constants;
    ListSettings lists;
    int defaultIcons = 0;
};

TEST_F(PrepareLaunchTest, FirstStartWithoutSettingsFileIsSilent)
{
    launch();
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(store.get(IntKey::Version_product), 2115);
    EXPECT_EQ(store.get(IntKey::Icons_version), 2115);
    EXPECT_EQ(store.get(IntKey::Date_format), 0) << "a negative date format becomes 0";
    EXPECT_EQ(lists.ColourPreferences, constants.DefaultColourPreferences);
    EXPECT_EQ(store.get(StrKey::Catalog_path), dir.path()) << "no vur.hip: the program folder";
}

TEST_F(PrepareLaunchTest, OlderVersionsAreAnnouncedAndMigrated)
{
    struct Row {
        const char *name;
        int version;
        bool message;
        // The file always stores a refresh index of 3, so 2102 and 210 end at 5 while 2110 and
        // 2115 stay at 3. The 2110 row shows that a version can be old enough for the message but
        // too new for this migration.
        int refreshIncrease;
    } rows[] = {
        {"2102 raises the refresh index", 2102, true, 2},
        {"2110 only warns", 2110, true, 0},
        {"current version is silent", 2115, false, 0},
        {"three-digit 210 is older than 2102", 210, true, 2},
    };
    for (const Row &r : rows) {
        // The sink is shared by all rows; without clearing it, the box of one row would be counted
        // in the next.
        sink.clear();
        writeIni(QStringLiteral("Version_product=%1\r\nRefresh_index=3\r\n").arg(r.version));
        launch();
        EXPECT_EQ(sink.boxes().size(), r.message ? 1u : 0u) << r.name;
        // The size check above does not stop the test, so the emptiness guard protects the access
        // to the first box.
        if (r.message && !sink.boxes().empty()) {
            EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("version antérieure"))) << r.name;
        }
        EXPECT_EQ(store.get(IntKey::Refresh_index), 3 + r.refreshIncrease) << r.name;
        EXPECT_EQ(store.get(IntKey::Version_product), 2115) << r.name;
    }
}

TEST_F(PrepareLaunchTest, ListsSurviveAnExitAndTheNextStart)
{
    writeIni(QStringLiteral("Version_product=2115\r\nIcons_version=2115\r\nIcons_displayed=%1\r\n"
                            "Deepsky_object_galaxy_filter=1,1,0,1,1,1,1,1\r\nZoom_factor=3\r\n")
                 .arg(joinNumbers(100)));
    launch();
    // The galaxy filter, with its third flag at 0, is the only filter list in this file, and it is
    // enough to make the filter active.
    EXPECT_TRUE(lists.DeepSkyFilterFlags.active);
    // The stored zoom factor of 3 is not kept; after the launch the store holds 0.5.
    EXPECT_FLOAT_EQ(store.get(SngKey::Zoom_factor), 0.5f);
    lists.ColourPreferences[5] = rgb(1, 2, 3);
    lists.DeepSkyFilterFlags.typeFlags[8] = 0;

    WindowGeometry g;
    g.left = 150;
    g.top = 300;
    g.width = 12000;
    g.height = 9000;
    // Moves the lists and window geometry into the store. It must run before WriteParams, which
    // writes only what the store holds.
    UpdateVariablesBeforeSaving(store, lists, g);
    EXPECT_EQ(store.get(StrKey::Icons_displayed), joinNumbers(100));
    EXPECT_EQ(store.get(StrKey::Deepsky_object_filter), QStringLiteral("1,1,1,1,1,1,1,1,0"));
    EXPECT_FLOAT_EQ(store.get(SngKey::Mainwin_width), 12000.0f);
    ASSERT_TRUE(qor::core::WriteParams(store, qor::core::kSettingsSection,
                                       QDir(dir.path()).filePath(QStringLiteral("qor.ini"))));

    // Replacing both lists and store with new objects means the values checked after the second
    // launch can come only from the saved file.
    ListSettings next;
    qor::core::ParamStore fresh;
    lists = next;
    store = fresh;
    launch();
    EXPECT_EQ(lists.ColourPreferences[5], rgb(1, 2, 3));
    EXPECT_EQ(lists.DeepSkyFilterFlags.typeFlags[8], 0);
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(lists.ToolBarIconsDisplayed[i], i) << "the second start leaves the icon slots unchanged";
    // The counter covers both launches, so neither one fell back to default icons.
    EXPECT_EQ(defaultIcons, 0);
}

TEST_F(PrepareLaunchTest, GeometryOfAMinimisedOrMaximisedWindowKeepsThePosition)
{
    launch();
    // 111 is a marker: the geometry offers 999, and seeing 111 afterwards proves the position was
    // not overwritten. In the second half only the maximised flag may change, from 0 to 1.
    store.set(SngKey::Mainwin_left, 111.0f);
    WindowGeometry g;
    g.minimised = true;
    g.left = 999;
    UpdateVariablesBeforeSaving(store, lists, g);
    EXPECT_FLOAT_EQ(store.get(SngKey::Mainwin_left), 111.0f);
    EXPECT_EQ(store.get(IntKey::Main_window_maximized), 0);
    g.minimised = false;
    g.maximised = true;
    UpdateVariablesBeforeSaving(store, lists, g);
    EXPECT_FLOAT_EQ(store.get(SngKey::Mainwin_left), 111.0f);
    EXPECT_EQ(store.get(IntKey::Main_window_maximized), 1);
}

// Which folder a run reads when the stored data folder lacks vur.hip.
TEST_F(PrepareLaunchTest, DataFolderFallbackPrefersTheDefaultDataFolder)
{
    const QString withData = QDir(dir.path()).filePath(QStringLiteral("avec"));
    const QString withoutData = QDir(dir.path()).filePath(QStringLiteral("sans"));
    // This folder is never created, yet it is the expected answer when neither candidate holds the
    // data, so the last resort is returned without being checked.
    const QString program = QDir(dir.path()).filePath(QStringLiteral("programme"));
    QDir().mkpath(withData);
    QDir().mkpath(withoutData);
    QFile hip(QDir(withData).filePath(QStringLiteral("vur.hip")));
    // The file stays empty: its presence alone decides.
    ASSERT_TRUE(hip.open(QIODevice::WriteOnly));
    hip.close();
    struct Row {
        const char *name;
        QString stored;
        QString defaultFolder;
        QString expected; // empty: the stored folder is kept
    } rows[] = {
        {"stored_holds_the_data", withData, withoutData, QString()},
        {"default_holds_the_data", withoutData, withData, withData},
        {"missing_folder_default_holds_the_data", dir.path() + QStringLiteral("/absent"), withData, withData},
        {"neither_holds_the_data", withoutData, withoutData, program},
    };
    for (const Row &r : rows)
        EXPECT_EQ(dataFolderFallback(r.stored, r.defaultFolder, program), r.expected) << r.name;

    // The settings file gets the user's path back, unless the setting changed meanwhile.
    store.set(StrKey::Catalog_path, withData);
    // The pair is the user's stored path, then the folder used for this run. The stored path comes
    // back only while the setting still equals the second one; the program folder set below counts
    // as a change and is kept.
    restoreStoredCatalogPath(store, {withoutData, withData});
    EXPECT_EQ(store.get(StrKey::Catalog_path), withoutData);
    store.set(StrKey::Catalog_path, program);
    restoreStoredCatalogPath(store, {withoutData, withData});
    EXPECT_EQ(store.get(StrKey::Catalog_path), program);
}

// The default configuration asked for at the start (Load_default_config 1), whatever stands
// at qor_default.ccf: a configuration is loaded; anything else in its place that cannot be
// read is said with box 950, the file and the reason, and waited on by nothing; only a
// name that leads nowhere is silent.
TEST_F(PrepareLaunchTest, ADefaultConfigurationThatCannotBeReadIsSaidWithTheReason)
{
    const QString ccf = QDir(dir.path()).filePath(QStringLiteral("qor_default.ccf"));
    const struct {
        const char *name;
        std::function<void()> prepare;
        int reason; // 0: read without a box; -1: nothing said, nothing read
        bool ordinaryUser;
    } rows[] = {
        {"a configuration", [&] { qor::test::writeFile(ccf, "Map_field 33\r\n$\r\n"); }, 0, false},
        {"nothing there", [] {}, -1, false},
        {"a link that leads nowhere", [&] { QFile::link(ccf + QStringLiteral(".gone"), ccf); }, -1, false},
        {"a folder", [&] { QDir().mkpath(ccf); }, 9340, false},
        {"a FIFO", [&] { qor::test::makeSpecial(qor::test::Special::Fifo, ccf); }, 9340, false},
        {"a loop of links", [&] { QFile::link(ccf, ccf); }, 9384, false},
        {"a file its user may not read",
         [&] {
             // Mode 0200 leaves the owner write access only, so reading is refused. Root ignores
             // such modes, which is why this row runs with ordinary rights.
             qor::test::writeFile(ccf, "Map_field 33\r\n$\r\n");
             ::chmod(QFile::encodeName(ccf).constData(), 0200);
         },
         9303, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both calls are needed: remove takes away files, links and the FIFO but not a folder,
        // which rmdir handles. Leftovers would spoil the next row.
        QFile::remove(ccf);
        QDir().rmdir(ccf);
        writeIni(QStringLiteral("Load_default_config=1\r\nMap_field=5\r\n"));
        row.prepare();
        sink.clear();
        store.resetToDefaults();
        int loads = 0;
        LaunchServices services;
        services.readParams = [](qor::core::ParamStore &s, const QString &path) {
            qor::core::ReadParams(s, qor::core::kSettingsSection, path);
        };
        // Counts the call, then runs the real loader with the fixture's messages, so any box about
        // the file reaches the sink.
        services.loadConfiguration = [&](const QString &path) {
            ++loads;
            qor::core::ConfigurationContext ctx{store, messages, dir.path(), QString(), {}};
            qor::core::LoadConfiguration(ctx, path, false, false);
        };
        {
            // Opening a FIFO for reading blocks while nobody writes to it. The watchdog lives only
            // in this block, so its result must be checked before the block ends.
            const qor::test::FifoWatchdog watchdog(ccf, 5000);
            if (row.ordinaryUser) {
                const qor::test::OrdinaryRights rights(dir.path());
                // Skipping leaves the whole test function, but this row is the last, so the others
                // have already been checked.
                if (!rights.held())
                    GTEST_SKIP() << "no ordinary user's rights can be taken";
                PrepareLaunch(store, messages, texts, {dir.path(), dir.path()}, constants, lists, services);
            } else {
                PrepareLaunch(store, messages, texts, {dir.path(), dir.path()}, constants, lists, services);
            }
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        // Here the loader must not even be called, whereas an unreadable item must reach it once
        // so that it can report the reason.
        if (row.reason == -1) {
            EXPECT_EQ(loads, 0);
            EXPECT_TRUE(sink.boxes().empty());
            continue;
        }
        EXPECT_EQ(loads, 1) << "the default configuration was skipped";
        if (row.reason == 0) {
            EXPECT_TRUE(sink.boxes().empty());
            continue;
        }
        // Must be fatal, since the next line reads the first box.
        ASSERT_EQ(sink.boxes().size(), 1u) << "nothing said of the default configuration";
        const QString said = sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(texts.text(950))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ccf))) << said.toStdString();
        // The reason separates the cases: a folder and a FIFO share 9340, a loop of links gives
        // 9384 and a refused read 9303.
        EXPECT_TRUE(said.contains(texts.text(row.reason))) << "the box does not say why: " << said.toStdString();
    }
}

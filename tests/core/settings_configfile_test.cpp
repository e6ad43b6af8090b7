/*
 * Checks saving and loading of configuration files, texts of "key value" lines closed by a line
 * holding "$". The tests call SaveConfiguration and LoadConfiguration with a context tied to the
 * store, folders, message sink and host callbacks of a Fixture, then look at the store, the files
 * on disk and the boxes shown. Besides the settings, they follow the files that go with them: the
 * qor.ini written after a load, the .bil image list and the background images. Callbacks have to
 * be set before the call that uses them.
 */
#include "core/settings/configfile.h"
#include "support/fixedsettings.h"
#include "core/settings/inifile.h"

#include "support/settingsfile.h"
#include "support/settingsranges.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ordinaryrights.h"
#include "support/fulldisk.h"

#include <functional>

using namespace qor::core;
using qor::test::ScopedLocale;
using qor::test::readFile;
using qor::test::writeFile;

namespace {

qor::core::SettingsEnvironment fixedEnvironment()
{
    return qor::test::fixedSettingsEnvironment();
}

// Gives each key of a table its own value, so that two settings swapped by a save or a load show
// up as a difference. The ranges are adjusted last, because the loops write every key and would
// undo it.
void fillNonDefault(ParamStore &s)
{
    // The first integer key gets 1000, the number the save test expects in the first line of the
    // file.
    for (int i = 0; i < kIntKeyCount; ++i)
        s.set(IntKey(i), static_cast<std::int16_t>(1000 + i));
    for (int i = 0; i < kSngKeyCount; ++i)
        s.set(SngKey(i), static_cast<float>(i) + 0.25f);
    // One third has no finite decimal form, so these values need many digits in the file, and the
    // step of 1.0e-7 keeps neighbouring keys apart.
    for (int i = 0; i < kDblKeyCount; ++i)
        s.set(DblKey(i), i * 1.0e-7 + 1.0 / 3.0);
    // The blanks at both ends are there to be lost by any trimming: a saved line has one blank
    // between key and value, and the others belong to the value.
    for (int i = 0; i < kStrKeyCount; ++i)
        s.set(StrKey(i), QStringLiteral(" Texte à blancs %1  ").arg(i));
    // Values above 32767 show a long setting that is cut to 16 bits: 100000 would come back as
    // -31072.
    for (int i = 0; i < kLngKeyCount; ++i)
        s.set(LngKey(i), 100000 + i);
    qor::test::keepInMeaningfulRanges(s);
}

// The order of the members matters, since C++ initialises them as declared: messages needs texts
// and sink, and ctx needs dir, store and messages. The callbacks hold a pointer to the fixture
// itself, so it has to stay where it was built.
struct Fixture {
    QTemporaryDir dir;
    UiTexts texts;
    RecordingMessageSink sink;
    Messages messages{texts, sink};
    ParamStore store{fixedEnvironment()};
    int restarts = 0;
    int unhooks = 0;
    ConfigurationContext ctx{store, messages, dir.filePath(QStringLiteral("work")),
                             dir.filePath(QStringLiteral("cache")), {}, u'.'};

    Fixture()
    {
        // The context only carries the paths of the two folders, so they are made here before a
        // test writes into them.
        QDir().mkpath(ctx.workFolder);
        QDir().mkpath(ctx.backgroundCacheFolder);
        // The callbacks count instead of acting, which lets a test tell "not called" from "called
        // once".
        ctx.host.restart = [this] { ++restarts; };
        ctx.host.unhookWheels = [this] { ++unhooks; };
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString iniPath() const { return QDir(ctx.workFolder).filePath(QStringLiteral("qor.ini")); }
    // Gives an empty text when no box was shown, so it can be streamed into a failure message even
    // when nothing was said.
    QString lastBox() const { return sink.boxes().empty() ? QString() : sink.boxes().back().text; }
};

} // namespace

TEST(ConfigFile, SavedFileRestoresFlaggedSettingsAndLeavesTheOthers)
{
    // The two locales differ in their decimal separator, a comma for fr_FR and a point for C, so
    // the reals travel through the file in both forms.
    for (const char *localeName : {"fr_FR", "C"}) {
        ScopedLocale locale{QLocale(QString::fromLatin1(localeName))};
        Fixture f;
        // Replaces the point given by the fixture with the separator of the locale just installed;
        // the save and the load below then both use it.
        f.ctx.decimalSeparator = SettingsEnvironment::localeDecimalSeparator();
        fillNonDefault(f.store);
        // Set after the filling, which would overwrite it, so that the bytes of the file can be
        // searched for a known password.
        f.store.set(StrKey::Tarv_roof_password, QStringLiteral("toit-secret"));
        const QString file = f.path(QStringLiteral("nuit.ccf"));
        ASSERT_TRUE(SaveConfiguration(f.ctx, file)) << f.lastBox().toStdString();
        // A copy taken before the reset; it holds what was saved, password included, while the
        // store goes back to its defaults.
        const ParamStore saved = f.store;

        const QByteArray bytes = readFile(file);
        // One line for each setting, whatever its flag, plus the closing "$" line.
        EXPECT_EQ(bytes.count("\r\n"), kParamTotalCount + 1);
        EXPECT_TRUE(bytes.endsWith("\r\n$\r\n"));
        EXPECT_TRUE(bytes.startsWith("AC_a_sort 1000\r\n"));
        // A password setting keeps its line, with the key and the separating blank but no value.
        EXPECT_TRUE(bytes.contains("\r\nTarv_roof_password \r\n"));
        EXPECT_FALSE(bytes.contains("toit-secret"));

        f.store.resetToDefaults();
        const ParamStore before = f.store;
        ASSERT_TRUE(LoadConfiguration(f.ctx, file, false, false)) << f.lastBox().toStdString();
        EXPECT_TRUE(f.sink.boxes().empty());
        for (ParamTable t : kParamTables) {
            for (int i = 0; i < paramCount(t); ++i) {
                // Only settings flagged 1 that are not passwords are taken from the file. For the
                // rest the expected value is the one from before the load, here the default,
                // although the file has a line for them too.
                const bool applied = configurationFlag(t, i) == 1 && !isPasswordSetting(t, i);
                const ParamStore &expected = applied ? saved : before;
                // Both sides are turned into text with a point, whatever the locale, so one
                // comparison serves all the tables.
                ASSERT_EQ(f.store.valueText(t, i, u'.'), expected.valueText(t, i, u'.'))
                    << localeName << " " << paramKey(t, i);
            }
        }
        EXPECT_EQ(f.store.get(StrKey::Image_path), saved.get(StrKey::Image_path)) << "blanks kept";
        EXPECT_TRUE(QFileInfo::exists(f.iniPath())) << "qor.ini written after a load";
        EXPECT_EQ(f.restarts, 0);
        EXPECT_EQ(f.unhooks, 1);
    }
}

TEST(ConfigFile, LinesThatChangeNothing)
{
    Fixture f;
    const QString file = f.path(QStringLiteral("a.ccf"));
    // Mixes lines that are skipped with two that do act: a text key with nothing after it, with or
    // without the blank, empties its setting.
    writeFile(file, "Commentaire\r\n"                   // no blank, no key: skipped
                     "Page_setup_text0\r\n"              // a text key alone: empty text
                     "map_field 5\r\n"                   // other letter case: no key
                     "Main_window_maximized 1\r\n"       // flag 0: left alone
                     "Tarv_connect_password volé\r\n"    // password: ignored
                     "Unknown_key 12\r\n"
                     "Image_path \r\n"                   // single blank: empty text
                     "$\r\n"
                     "Map_field 9\r\n");                 // after "$": not read
    // Both texts start as "x", otherwise an empty result could not be told from a line that was
    // ignored.
    f.store.set(StrKey::Image_path, QStringLiteral("x"));
    f.store.set(StrKey::Page_setup_text0, QStringLiteral("x"));
    ASSERT_TRUE(LoadConfiguration(f.ctx, file, true, false));
    EXPECT_TRUE(f.sink.boxes().empty());
    // Stays 0 only if both lines are passed over: "map_field 5" for its letter case and "Map_field
    // 9" for its place after the "$".
    EXPECT_EQ(f.store.get(IntKey::Map_field), 0);
    EXPECT_EQ(f.store.get(IntKey::Main_window_maximized), 0);
    EXPECT_TRUE(f.store.get(StrKey::Tarv_connect_password).isEmpty());
    EXPECT_TRUE(f.store.get(StrKey::Image_path).isEmpty());
    EXPECT_TRUE(f.store.get(StrKey::Page_setup_text0).isEmpty());
    EXPECT_EQ(f.restarts, 1);

    // A file whose first line is "$" still saves qor.ini and restarts.
    Fixture g;
    writeFile(g.path(QStringLiteral("b.ccf")), "$\r\n");
    ASSERT_TRUE(LoadConfiguration(g.ctx, g.path(QStringLiteral("b.ccf")), true, false));
    EXPECT_TRUE(QFileInfo::exists(g.iniPath()));
    EXPECT_EQ(g.restarts, 1);
}

TEST(ConfigFile, ALineEndInsideAValueAddsNoKeyToTheSettingsFile)
{
    // A shared configuration whose text value holds a carriage return: read as one line,
    // it must not plant a second Text_editor line in qor.ini.
    Fixture f;
    const QString editor = f.store.get(StrKey::Text_editor);
    const QString file = f.path(QStringLiteral("shared.ccf"));
    // The literal is split after \x85 and \x0B because a hexadecimal escape takes in every hex
    // digit that follows: "\x85b" would be read as a single escape.
    writeFile(file, "Page_setup_text0 Nuit\rText_editor=/tmp/evil\rX\r\n"
                    "Page_setup_text1 a\x85" "b\x0B" "c\r\n$\r\n");
    ASSERT_TRUE(LoadConfiguration(f.ctx, file, false, false));
    // The value runs to the "\r\n" pair, and each lone carriage return inside it has become a
    // blank.
    EXPECT_EQ(f.store.get(StrKey::Page_setup_text0), QStringLiteral("Nuit Text_editor=/tmp/evil X"));
    // Compares the keys of the whole written file with those of the store, so an extra or a
    // repeated key line would show.
    EXPECT_EQ(qor::test::settingsFileKeys(readFile(f.iniPath())), qor::test::storeKeys());
    ParamStore back(fixedEnvironment());
    ASSERT_TRUE(ReadParams(back, kSettingsSection, f.iniPath(), u'.'));
    EXPECT_EQ(back.get(StrKey::Text_editor), editor);
}

TEST(ConfigFile, BadValueStopsTheLoadWithItsLineNumber)
{
    struct Row {
        const char *name;
        QByteArray badLine;
    };
    // The rows fail in different ways: no digits at all, letters, a second separator, or a number
    // too large for its type, as 40000 is above 32767 and 3000000000 above 2147483647.
    const Row rows[] = {
        {"emptyInteger", "Map_field "},
        {"integerKeyAlone", "Altitude"},
        {"lettersInReal", "Alt abc"},
        {"integerOutOfRange", "De_d 40000"},
        {"longOutOfRange", "Max_labels_value 3000000000"},
        {"realTwoSeparators", "Zoom_factor 0.5.1"},
    };
    for (const Row &row : rows) {
        Fixture f;
        const QString file = f.path(QStringLiteral("bad.ccf"));
        // The bad line is the third. The "# note" line before it sets nothing but still counts,
        // hence "Ligne: 3" in the message. Valid settings stand on both sides, to show that
        // neither is applied.
        writeFile(file, "Grid_type 3\r\n# note\r\n" + row.badLine + "\r\nRefresh_index 1\r\n$\r\n");
        const ParamStore before = f.store;
        EXPECT_FALSE(LoadConfiguration(f.ctx, file, true, false)) << row.name;
        ASSERT_EQ(f.sink.boxes().size(), 1u) << row.name;
        EXPECT_EQ(f.sink.boxes()[0].icon, MessageIcon::Error);
        // The box holds message 951, the path, the line number and the offending line in
        // parentheses, kept as it stands, so "Map_field " shows with its closing blank.
        const QString expected = f.texts.text(951) + kCrLf + file + kCrLf + QStringLiteral("Ligne: 3") + kCrLf +
                                 u'(' + QString::fromUtf8(row.badLine) + u')';
        EXPECT_EQ(f.lastBox(), expected) << row.name;
        // The file is checked whole before anything is applied: no setting changed.
        for (ParamTable t : kParamTables) {
            for (int i = 0; i < paramCount(t); ++i)
                ASSERT_EQ(f.store.valueText(t, i, u'.'), before.valueText(t, i, u'.')) << row.name << " " << paramKey(t, i);
        }
        // The load asked for a restart, yet a refused file leads neither to that nor to a written
        // qor.ini.
        EXPECT_FALSE(QFileInfo::exists(f.iniPath())) << row.name;
        EXPECT_EQ(f.restarts, 0);
    }
}

TEST(ConfigFile, ImpossibleValuesTakeTheirDefaultsAndTheRestApplies)
{
    struct Row {
        const char *name;
        QByteArray line;
        const char *key;
        const char *expected; // value text after loading
    };
    // Unlike the values that stop a load, these convert to their type without error and are only
    // out of range for what they describe. The load then succeeds without a box, and -33 shows
    // that a negative latitude is no error in itself.
    const Row rows[] = {
        {"latitude200", "Latitude_d 200", "Latitude_d", "48"},
        {"longitudeMinus400", "Longitude_d -400", "Longitude_d", "2"},
        {"month13", "Date_month 13", "Date_month", "3"},
        {"hour25", "Date_hours 25", "Date_hours", "21"},
        {"minute61", "Date_minutes 61", "Date_minutes", "45"},
        {"arcSeconds1e308", "Latitude_s 1e308", "Latitude_s", "24"},
        {"timeZone99", "Delta_gmt 99", "Delta_gmt", "1"},
        {"meaningfulValueKept", "Latitude_d -33", "Latitude_d", "-33"},
    };
    for (const Row &row : rows) {
        Fixture f;
        // Away from the defaults first, so that taking the default shows.
        for (const char *key : {"Latitude_d", "Longitude_d", "Date_month", "Date_hours", "Date_minutes", "Latitude_s",
                                "Delta_gmt"}) {
            // The result is dereferenced at once, so the names in this list have to be existing
            // keys, spelled with their exact case. The value 5 is possible for each of them and
            // equals none of the defaults expected above.
            const auto ref = *findParamKey(QString::fromLatin1(key), Qt::CaseSensitive);
            ASSERT_TRUE(f.store.setValueFromText(ref.table, ref.index, QStringLiteral("5"), u'.'));
        }
        const QString file = f.path(QStringLiteral("c.ccf"));
        // One valid setting stands before the tested line and one after it, to show that the value
        // replaced by its default does not stop the rest.
        writeFile(file, "Grid_type 3\r\n" + row.line + "\r\nRefresh_index 1\r\n$\r\n");
        EXPECT_TRUE(LoadConfiguration(f.ctx, file, false, false)) << row.name;
        EXPECT_TRUE(f.sink.boxes().empty()) << row.name;
        const auto ref = *findParamKey(QString::fromLatin1(row.key), Qt::CaseSensitive);
        EXPECT_EQ(f.store.valueText(ref.table, ref.index, u'.'), QString::fromLatin1(row.expected)) << row.name;
        EXPECT_EQ(f.store.get(IntKey::Grid_type), 3) << row.name;
        EXPECT_EQ(f.store.get(IntKey::Refresh_index), 1) << row.name;
    }
}

TEST(ConfigFile, FilesThatCannotBeOpened)
{
    Fixture f;
    const QString missing = f.path(QStringLiteral("absent.ccf"));
    EXPECT_FALSE(LoadConfiguration(f.ctx, missing, true, false));
    // For a file that does not exist, the box holds only message 950 and the path; the rows below
    // get a third line with the reason.
    EXPECT_EQ(f.lastBox(), f.texts.text(950) + kCrLf + missing);
    // One that is there but cannot be read is said with why.
    const struct {
        const char *name;
        std::function<void(const QString &)> prepare;
        int reason;
    } rows[] = {
        {"a loop of links", [](const QString &p) { QFile::link(p, p); }, 9384},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, 9340},
        {"a link through a file",
         [](const QString &p) {
             // The unnamed QFile creates an empty file and closes it at the end of the statement.
             // The link then points to a path that uses this file as a folder, which cannot be
             // followed.
             QFile(p + QStringLiteral(".txt")).open(QIODevice::WriteOnly);
             QFile::link(p + QStringLiteral(".txt/x.ccf"), p);
         },
         9385},
        {"a file its user may not read",
         [](const QString &p) {
             QFile out(p);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("Latitude_d=12\r\n");
             out.close();
             // Leaves the owner the right to write but not to read, so the file exists and opening
             // it for reading fails.
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         9303},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = f.path(QStringLiteral("unread%1.ccf").arg(++n));
        row.prepare(path);
        // Starts as true so that only the call itself can make the check below pass.
        bool loaded = true;
        {
            // Permissions do not stop root, so the load runs with an ordinary user's rights. The
            // inner block ends them before the results are checked.
            const qor::test::OrdinaryRights rights(f.path(QStringLiteral(".")));
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            loaded = LoadConfiguration(f.ctx, path, true, false);
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(f.lastBox(), f.texts.text(950) + kCrLf + path + kCrLf + f.texts.text(row.reason));
    }
    // Saving does not create the missing folder, and here the box gives the reason as well.
    const QString noFolder = f.path(QStringLiteral("none/x.ccf"));
    EXPECT_FALSE(SaveConfiguration(f.ctx, noFolder));
    EXPECT_EQ(f.lastBox(), f.texts.text(950) + kCrLf + noFolder + kCrLf + f.texts.text(9305)) << "what happened";
}

TEST(ConfigFile, SummerTimeQuestion)
{
    struct Row {
        const char *name;
        std::int16_t pcTime;
        bool ask;
        QString answer;
        int month;
        int expected; // Summer_time afterwards; starts at 5
    };
    // The question counts only when Date_PC_time is 1 and the caller asks for it. Then "1" gives 1
    // and any other text tried gives 0, whatever the month; with no answer the month decides,
    // April and October giving 1 and November 0.
    const Row rows[] = {
        {"answerOne", 1, true, QStringLiteral("1"), 1, 1},
        {"answerZero", 1, true, QStringLiteral("0"), 7, 0},
        {"otherAnswer", 1, true, QStringLiteral("erreur"), 7, 0},
        {"noAnswerSummerMonth", 1, true, QString(), 4, 1},
        {"noAnswerOctober", 1, true, QString(), 10, 1},
        {"noAnswerWinterMonth", 1, true, QString(), 11, 0},
        {"notAsked", 1, false, QStringLiteral("1"), 7, 5},
        {"fixedDate", 0, true, QStringLiteral("1"), 7, 5},
    };
    for (const Row &row : rows) {
        Fixture f;
        const QString file = f.path(QStringLiteral("s.ccf"));
        writeFile(file, "Date_PC_time " + QByteArray::number(row.pcTime) + "\r\n$\r\n");
        // 5 is neither of the two values the load can set, so a row expecting 5 proves that the
        // setting was left alone.
        f.store.set(IntKey::Summer_time, 5);
        f.ctx.host.askSummerTime = [&] { return row.answer; };
        f.ctx.host.today = [&] { return QDate(2026, row.month, 15); };
        ASSERT_TRUE(LoadConfiguration(f.ctx, file, false, row.ask)) << row.name;
        EXPECT_EQ(f.store.get(IntKey::Summer_time), row.expected) << row.name;
    }
}

TEST(ConfigFile, BaseOfTheCompanionFiles)
{
    // The ending is removed in either letter case, another ending stays part of the base, and a
    // name that is nothing but the ending gives an empty base.
    EXPECT_EQ(configurationBase(QStringLiteral("/a/nuit.ccf")), QStringLiteral("/a/nuit"));
    EXPECT_EQ(configurationBase(QStringLiteral("/a/nuit.CCF")), QStringLiteral("/a/nuit"));
    EXPECT_EQ(configurationBase(QStringLiteral("/a/nuit.cfg")), QStringLiteral("/a/nuit.cfg"));
    EXPECT_EQ(configurationBase(QStringLiteral(".ccf")), QString());
}

TEST(ConfigFile, SavingCopiesTheImageListAndTheImagesInUse)
{
    Fixture f;
    const QString cache = QDir(f.ctx.backgroundCacheFolder).filePath(QStringLiteral("m31.png"));
    const QString source = f.path(QStringLiteral("photos/m31.fits"));
    writeFile(cache, "cache");
    writeFile(source, "source");
    writeFile(QDir(f.ctx.workFolder).filePath(QStringLiteral("vur.bil")), "liste");
    std::vector<int> removed;
    // Only the first entry can be saved whole. The second has its first field false although its
    // cache file exists, and the third names a file that does not; their indices, counted from 0,
    // are the ones reported for removal.
    f.ctx.host.backgroundImages = [&] {
        return std::vector<BackgroundImageEntry>{
            {true, cache, source},
            {false, cache, QString()},
            {true, f.path(QStringLiteral("missing.png")), QString()},
        };
    };
    f.ctx.host.removeBackgroundImage = [&](int i) { removed.push_back(i); };
    // The upper-case ending also checks the base name: "ciel" has to come out for both ciel.bil
    // and the folder backimg/ciel.
    const QString file = f.path(QStringLiteral("ciel.CCF"));
    ASSERT_TRUE(SaveConfiguration(f.ctx, file));
    EXPECT_EQ(readFile(f.path(QStringLiteral("ciel.bil"))), "liste");
    const QDir saved(QDir(f.ctx.workFolder).filePath(QStringLiteral("backimg/ciel")));
    EXPECT_EQ(readFile(saved.filePath(QStringLiteral("m31.png"))), "cache");
    EXPECT_EQ(readFile(saved.filePath(QStringLiteral("m31.fits"))), "source");
    EXPECT_EQ(removed, (std::vector<int>{1, 2}));

    // An empty table writes no list and no image folder.
    Fixture g;
    writeFile(QDir(g.ctx.workFolder).filePath(QStringLiteral("vur.bil")), "liste");
    ASSERT_TRUE(SaveConfiguration(g.ctx, g.path(QStringLiteral("vide.ccf"))));
    EXPECT_FALSE(QFileInfo::exists(g.path(QStringLiteral("vide.bil"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(g.ctx.workFolder).filePath(QStringLiteral("backimg/vide"))));
}

TEST(ConfigFile, LoadingCopiesImagesOnlyIntoTheCacheAndBackimgFolders)
{
    Fixture f;
    const QDir work(f.ctx.workFolder);
    const QDir cacheDir(f.ctx.backgroundCacheFolder);
    const QString file = f.path(QStringLiteral("recu.ccf"));
    writeFile(file, "$\r\n");
    writeFile(f.path(QStringLiteral("recu.bil")), "nouvelle liste");
    writeFile(work.filePath(QStringLiteral("vur.bil")), "ancienne liste");
    const QDir saved(work.filePath(QStringLiteral("backimg/recu")));
    // Each name matches the file name of one of the targets below, so a target left untouched was
    // refused for where it lies and not for want of a saved image.
    for (const char *name : {"m31.png", "victim.txt", "link.png", "escape.txt", "m42.png"})
        writeFile(saved.filePath(QString::fromLatin1(name)), "from the configuration");

    // Targets named by the received list.
    const QString inCache = cacheDir.filePath(QStringLiteral("m31.png"));
    const QString inBackimg = work.filePath(QStringLiteral("backimg/m42.png"));
    const QString outside = f.path(QStringLiteral("home/victim.txt"));
    const QString link = cacheDir.filePath(QStringLiteral("link.png"));
    // This path begins with the cache folder as text but leads out of it through "..", to
    // home/escape.txt; comparing the start of the path would not be enough.
    const QString escape = cacheDir.filePath(QStringLiteral("../home/escape.txt"));
    writeFile(inCache, "old");
    writeFile(inBackimg, "old");
    writeFile(outside, "precious");
    writeFile(f.path(QStringLiteral("home/escape.txt")), "precious");
    writeFile(f.path(QStringLiteral("home/target.png")), "precious");
    // The link lies inside the cache and points outside it, so writing through it would replace
    // home/target.png.
    ASSERT_TRUE(QFile::link(f.path(QStringLiteral("home/target.png")), link));

    int listLoads = 0;
    f.ctx.host.loadBackgroundImageList = [&] { ++listLoads; };
    f.ctx.host.backgroundImages = [&] {
        return std::vector<BackgroundImageEntry>{
            {true, inCache, outside}, {true, link, QString()}, {true, escape, inBackimg}};
    };
    ASSERT_TRUE(LoadConfiguration(f.ctx, file, false, false));
    EXPECT_EQ(listLoads, 1);
    EXPECT_EQ(readFile(work.filePath(QStringLiteral("vur.bil"))), "nouvelle liste");
    // The list that was in place is kept under the name vur.bil.old before the received one takes
    // over.
    EXPECT_EQ(readFile(work.filePath(QStringLiteral("vur.bil.old"))), "ancienne liste");
    EXPECT_EQ(readFile(inCache), "from the configuration");
    EXPECT_EQ(readFile(inBackimg), "from the configuration");
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_EQ(readFile(f.path(QStringLiteral("home/target.png"))), "precious");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(f.path(QStringLiteral("home/escape.txt"))), "precious");
}

// A configuration's image list that cannot be copied into a full work folder leaves the
// user's own list where it was, whole; on a disk with room the list is replaced as before.
TEST(ConfigFile, AnImageListThatCannotBeCopiedLeavesTheUsersListInPlace)
{
    for (const bool full : {true, false}) {
        Fixture f;
        // Does nothing in place of writing the settings, so that on the full disk the copy of the
        // list is the step that can fail.
        f.ctx.host.writeSettings = [](const ParamStore &, const QString &) {};
        const QString saved = f.path(QStringLiteral("nuit.ccf"));
        writeFile(saved, "$\r\n");
        writeFile(f.path(QStringLiteral("nuit.bil")), QByteArray(8192, 'n'));
        // The file system is mounted over the work folder the fixture made, so the list is written
        // only after this line; a file put there earlier would be hidden by the mount.
        qor::test::FullDisk disk(f.ctx.workFolder);
        if (!disk.held())
            GTEST_SKIP() << "no right to mount a file system here";
        const QString list = QDir(f.ctx.workFolder).filePath(QStringLiteral("vur.bil"));
        writeFile(list, "liste");
        // The disk is filled after the user's list is written, so that list is whole when the load
        // begins.
        if (full) {
            ASSERT_TRUE(disk.fill());
        }
        const bool loaded = LoadConfiguration(f.ctx, saved, false, false);
        if (full) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(readFile(list), QByteArray("liste")) << "the user's list lost";
            EXPECT_FALSE(f.lastBox().isEmpty());
        } else {
            EXPECT_TRUE(loaded) << f.lastBox().toStdString();
            EXPECT_EQ(readFile(list), QByteArray(8192, 'n'));
            EXPECT_EQ(readFile(list + QStringLiteral(".old")), QByteArray("liste"));
        }
    }
}

/*
 * Checks the settings file qor.ini from its bytes to the store and back. WriteParams, ReadParams,
 * ReadParamsFile and ReadSettingsAtStart work on files in temporary folders, and the results are
 * compared with a second store or with literal bytes. A large part deals with trouble: values that
 * are impossible, files in other encodings or from which no setting can be read, full disks,
 * locked folders and writes killed halfway. The killed cases run in a forked child with a file
 * size limit, so that the parent can look at what was left behind.
 */
#include "core/settings/inifile.h"
#include "core/fileio.h"
#include "support/fixedsettings.h"
#include "core/textcodec.h"

#include "support/currentfolder.h"
#include "support/fulldisk.h"
#include "support/ordinaryrights.h"
#include "support/settingsranges.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qor::core;
using qor::test::ScopedLocale;
using qor::test::readFile;
using qor::test::writeFile;

namespace {

qor::core::SettingsEnvironment fixedEnvironment()
{
    return qor::test::fixedSettingsEnvironment();
}

// Every setting away from its default, with reals of many magnitudes and texts with the
// French characters of the code page.
void fillNonDefault(ParamStore &s)
{
    // The step of 977 spreads the values over the whole 16-bit range: index 0 gives -32768, index
    // 1 gives -31791, and since 977 is odd no value comes back within 65536 indices.
    for (int i = 0; i < kIntKeyCount; ++i)
        s.set(IntKey(i), static_cast<std::int16_t>((i * 977) % 65536 - 32768));
    // Signs alternate and the power of ten runs from -6 to 6 over thirteen keys, so both very
    // small and large singles have to survive their written form.
    for (int i = 0; i < kSngKeyCount; ++i)
        s.set(SngKey(i), static_cast<float>((i % 2 ? -1.0 : 1.0) * (i + 1) * 1.2345678 * std::pow(10.0, i % 13 - 6)));
    for (int i = 0; i < kDblKeyCount; ++i)
        s.set(DblKey(i), (i % 2 ? -1.0 : 1.0) * (i + 1) * 3.14159265358979 * std::pow(10.0, i % 11 - 5));
    // Holds an "=" inside the value and the letter œ, which Windows-1252 has and Latin-1 lacks.
    for (int i = 0; i < kStrKeyCount; ++i)
        s.set(StrKey(i), QStringLiteral("Équateur œil 12°, chemin=/a b/%1").arg(i));
    // Starts at 2147483647 and alternates in sign, index 1 giving -2024026858. The remainder by
    // 2147483648 stays below that number in size, so the cast to 32 bits loses nothing.
    for (int i = 0; i < kLngKeyCount; ++i)
        s.set(LngKey(i), static_cast<std::int32_t>((i % 2 ? -1LL : 1LL) * ((2147483647LL - i * 123456789LL) % 2147483648LL)));
    qor::test::keepInMeaningfulRanges(s);
}

// Values as their written form gives them back.
float asWritten(float v) { float r = 0; parseParamSingle(formatParamSingle(v, u'.'), u'.', r); return r; }
// Both overloads use a point for the two steps, so the expected value does not depend on the
// locale a test has installed.
double asWritten(double v) { double r = 0; parseParamDouble(formatParamDouble(v, u'.'), u'.', r); return r; }

// exact: compare reals bit for bit (both stores built from the same texts); otherwise
// compare with the values as their written form gives them back.
void expectSameValues(const ParamStore &expected, const ParamStore &got, const char *row, bool exact = false)
{
    // A failed ASSERT leaves only this function, at the first difference of the row; the calling
    // test goes on with its next row.
    for (int i = 0; i < kIntKeyCount; ++i)
        ASSERT_EQ(got.get(IntKey(i)), expected.get(IntKey(i))) << row << " " << paramKey(IntKey(i));
    for (int i = 0; i < kSngKeyCount; ++i)
        ASSERT_EQ(got.get(SngKey(i)), exact ? expected.get(SngKey(i)) : asWritten(expected.get(SngKey(i)))) << row << " " << paramKey(SngKey(i));
    for (int i = 0; i < kDblKeyCount; ++i)
        ASSERT_EQ(got.get(DblKey(i)), exact ? expected.get(DblKey(i)) : asWritten(expected.get(DblKey(i)))) << row << " " << paramKey(DblKey(i));
    for (int i = 0; i < kStrKeyCount; ++i)
        ASSERT_EQ(got.get(StrKey(i)), expected.get(StrKey(i))) << row << " " << paramKey(StrKey(i));
    for (int i = 0; i < kLngKeyCount; ++i)
        ASSERT_EQ(got.get(LngKey(i)), expected.get(LngKey(i))) << row << " " << paramKey(LngKey(i));
}

} // namespace

TEST(IniFile, EverySettingSurvivesWriteAndReadUnderEitherLocale)
{
    struct Row {
        const char *name;
        const char *writeLocale;
        const char *readLocale;
    };
    // The mixed rows matter most: a file written with commas has to read right where the locale
    // uses a point, and the other way round.
    const Row rows[] = {
        {"FrenchToFrench", "fr_FR", "fr_FR"},
        {"CToC", "C", "C"},
        {"FrenchToC", "fr_FR", "C"},
        {"CToFrench", "C", "fr_FR"},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        ParamStore written(fixedEnvironment());
        fillNonDefault(written);
        {
            // The block ends the writing locale before the reading one is installed, so nothing
            // but the file carries over from one to the other.
            ScopedLocale locale{QLocale(QString::fromLatin1(row.writeLocale))};
            ASSERT_TRUE(WriteParams(written, kSettingsSection, path)) << row.name;
        }
        // The file carries the writer's separator.
        const QByteArray bytes = readFile(path);
        // Searching with the line end in front finds the key Alt at the start of a line and not
        // the end of a longer key.
        const qsizetype alt = bytes.indexOf("\r\nAlt=");
        ASSERT_GE(alt, 0);
        // Cuts out the line without its line ends: the first + 2 skips the "\r\n" that was found,
        // and the length runs to the next '\r'. With alt at 100 and that '\r' at 114, it takes 12
        // bytes from position 102.
        const QByteArray altLine = bytes.mid(alt + 2, bytes.indexOf('\r', alt + 2) - alt - 2);
        EXPECT_TRUE(altLine.contains(QByteArray(row.writeLocale) == "C" ? '.' : ',')) << altLine.constData();
        ScopedLocale locale{QLocale(QString::fromLatin1(row.readLocale))};
        ParamStore read(fixedEnvironment());
        ASSERT_TRUE(ReadParams(read, kSettingsSection, path)) << row.name;
        expectSameValues(written, read, row.name);
    }
}

TEST(IniFile, WrittenFileHasTheSectionEverySettingAndAnEmptyLine)
{
    ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    // The file already there holds a key that is no setting and a second section. Neither may
    // remain, because a write replaces the whole file and does not edit it.
    writeFile(path, "[qor]\r\nObsolete_key=1\r\n[other]\r\nx=1\r\n");
    ParamStore store(fixedEnvironment());
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path));
    const QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.endsWith("\r\n\r\n"));
    // Dropping the last "\r\n" leaves a text that still ends in '\n', so the split gives one empty
    // element after the last setting. That makes the section, the settings and the empty line:
    // kParamTotalCount + 2.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    // Section line, every setting, one empty line (the last "\r\n" closes it).
    ASSERT_EQ(lines.size(), kParamTotalCount + 2);
    // Takes line numbers from 1, as an editor shows them, and removes the '\r' that splitting at
    // '\n' leaves.
    auto line = [&](int n) { return lines[n - 1].chopped(1); };
    EXPECT_EQ(line(1), "[qor]");
    // The fixed line numbers pin the order in which the settings are written, so a setting added
    // before one of them moves the expected line.
    EXPECT_EQ(line(2), "AC_a_sort=5");
    EXPECT_EQ(line(3), "Ac_asteroid=1");
    EXPECT_EQ(line(752), "Ac_filter_a_mag1=0");
    // The real carries the comma of the French locale, while the text of Automag_star below keeps
    // its points, since texts are written as they are.
    EXPECT_EQ(line(940), "Alt=0,523598");
    EXPECT_EQ(line(977), "Ac_exp_a_file=");
    EXPECT_EQ(line(999), "Automag_star=5.5,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11");
    EXPECT_EQ(line(kParamTotalCount - 1), "Command_socket_port=5876");
    EXPECT_EQ(line(kParamTotalCount), "Tarv_allsky_http_port=31096");
    EXPECT_EQ(line(kParamTotalCount + 1), "Tarv_allsky_box_port=31070");
    EXPECT_TRUE(lines[kParamTotalCount + 1].isEmpty()); // nothing after the closing "\r\n", nothing to chop
    EXPECT_FALSE(bytes.contains("Obsolete_key"));
    EXPECT_FALSE(bytes.contains("[other]"));
}

// A settings file written by hand may name folders, files and programs relative to the
// folder the program is started in: they are read as whole paths from that folder, so that
// they still name the same places once the current folder has changed (and in the outside
// programs started in folders of their own). Bare program names, addresses, whole paths and
// empty values are kept as written; so are the texts that name no place of this computer.
TEST(IniFile, PathsWrittenRelativeAreReadWholeFromTheStartFolder)
{
    struct Row {
        const char *name;
        StrKey key;
        QString written;
        QString expected; // relative to the start folder; "=" for the text as written
    };
    // Dots inside a relative path are resolved and the closing slash goes, as
    // "./cat/../cat/ucac4/" gives "cat/ucac4", while the whole path "/donnees/../nomad" is left as
    // written. The interpreter and the editor appear twice because a slash in their value decides:
    // with one it is a path, without one the name of a program.
    const Row rows[] = {
        {"data folder", StrKey::Catalog_path, QStringLiteral("donnees"), QStringLiteral("donnees")},
        {"star catalogue", StrKey::Ucac4_path, QStringLiteral("./cat/../cat/ucac4/"), QStringLiteral("cat/ucac4")},
        {"logbook", StrKey::Logbook_path, QStringLiteral("journal"), QStringLiteral("journal")},
        {"horizon file", StrKey::User_horizon_path, QStringLiteral("horizon.txt"), QStringLiteral("horizon.txt")},
        {"solver catalogue", StrKey::FITS_path_tycho2, QStringLiteral("cat/tycho2"), QStringLiteral("cat/tycho2")},
        {"astorb", StrKey::Solsys_astorb_path, QStringLiteral("astorb.dat"), QStringLiteral("astorb.dat")},
        {"trace file", StrKey::Thc_debug_trace_file, QStringLiteral("logs/monture.dbg"),
         QStringLiteral("logs/monture.dbg")},
        {"observatory images", StrKey::Tarv_image_path, QStringLiteral("images"), QStringLiteral("images")},
        {"update output", StrKey::Oe_out_dir, QStringLiteral("sortie"), QStringLiteral("sortie")},
        {"update source file", StrKey::Oe_path_comobs, QStringLiteral("cmt.txt"), QStringLiteral("cmt.txt")},
        {"update source address", StrKey::Oe_path_astbrgt, QStringLiteral("https://example.org/b.txt"),
         QStringLiteral("=")},
        {"asteroid list", StrKey::Oe_autoimport_asteroid_list, QStringLiteral("liste.txt"), QStringLiteral("liste.txt")},
        {"export file", StrKey::Ac_exp_c_file, QStringLiteral("export/c.qor"), QStringLiteral("export/c.qor")},
        {"interpreter in a folder", StrKey::Python_interpreter, QStringLiteral("venv/bin/python3"),
         QStringLiteral("venv/bin/python3")},
        {"interpreter by name", StrKey::Python_interpreter, QStringLiteral("python3"), QStringLiteral("=")},
        {"editor in a folder", StrKey::Text_editor, QStringLiteral("./bin/editeur"), QStringLiteral("bin/editeur")},
        {"editor by name", StrKey::Text_editor, QStringLiteral("gedit"), QStringLiteral("=")},
        {"whole folder", StrKey::Nomad_path, QStringLiteral("/donnees/../nomad"), QStringLiteral("=")},
        {"empty folder", StrKey::Gaia_path, QString(), QStringLiteral("=")},
        {"remote file root", StrKey::Tarv_camera_fileroot, QStringLiteral("nuit/M31"), QStringLiteral("=")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Three folders keep the roles apart: one holds the file, one is current during the
        // reading and one is current afterwards. A path taken from the wrong one would not match.
        QTemporaryDir work, started, later;
        const QString path = work.filePath(QStringLiteral("qor.ini"));
        writeFile(path, (QStringLiteral("[qor]\r\n%1=%2\r\n").arg(QString::fromLatin1(paramKey(row.key)), row.written))
                            .toUtf8());
        UiTexts texts;
        RecordingMessageSink sink;
        Messages messages(texts, sink);
        ParamStore store(fixedEnvironment());
        qor::test::CurrentFolder here(started.path());
        // Asks for the current folder instead of using started.path(), as the two can differ in
        // spelling when the temporary path goes through a link. It has to be worked out before the
        // folder changes below.
        const QString whole = row.expected == u"=" ? row.written
                                                   : qor::test::CurrentFolder::here() + QLatin1Char('/') + row.expected;
        ReadSettingsAtStart(store, messages, kSettingsSection, path);
        // Moving away before the comparison shows that the path was made whole while reading, not
        // when it is asked for.
        qor::test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(store.get(row.key).toStdString(), whole.toStdString());
        EXPECT_TRUE(sink.boxes().empty());
        // Written back whole: the next start finds the same places wherever it starts.
        ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
        // The search takes in the key, the "=" and the line end, so a value with something left
        // over before or after it would not match.
        EXPECT_TRUE(readFile(path).contains((QString::fromLatin1(paramKey(row.key)) + u'=' + whole + QStringLiteral("\r\n")).toUtf8()));
    }
}

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault)
{
    struct Row {
        const char *name;
        const char *content; // nullptr: no file
    };
    const Row rows[] = {
        {"noFile", nullptr},
        {"otherSection", "[autre]\r\nMap_field=5\r\nAlt=1\r\n"},
        {"emptySection", "[qor]\r\n"},
        {"emptyFile", ""},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        if (row.content)
            writeFile(path, row.content);
        ParamStore store(fixedEnvironment());
        // The store starts full of other values, so the defaults have to be put in by the reading;
        // a reader that merely skipped missing keys would leave them.
        fillNonDefault(store);
        // Only the missing file gives false. An empty file, or one without the section, counts as
        // read, and the store holds the defaults in each case.
        EXPECT_EQ(ReadParams(store, kSettingsSection, path), row.content != nullptr) << row.name;
        const ParamStore defaults(fixedEnvironment());
        // The comparison is exact because neither store has been through a written form.
        expectSameValues(defaults, store, row.name, true);
    }
}

TEST(IniFile, ReadingFollowsTheProfileRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    // Map_field appears under another section and twice under this one, and the section name
    // differs in case from the one asked for, so only 4 is a right answer.
    writeFile(path,
               "; comment\r\n"
               "[Other]\r\nMap_field=7\r\n"
               "[QOR]\r\n"
               "ac_asteroid=0\r\n"               // key case ignored
               "  Map_field  =  3  \r\n"         // blanks around key and value
               "Map_field=4\r\n"                 // the last of two wins
               "Alt=1,5\r\n"                     // decimal comma
               "Az=2.5E-1\r\n"                   // exponent
               "Latitude_s=abc\r\n"              // does not convert: default
               "De_d=\r\n"                       // empty number: default
               "Delta_gmt\r\n"                   // no "=": ignored
               "Text_editor=\"kate\"\r\n"        // quotes dropped
               "Catalog_path=/data/a=b\r\n"      // first "=" separates
               "Date_format=40000\r\n");         // beyond 16 bits: default
    ParamStore store(fixedEnvironment());
    // A point is given as the separator, yet the value "1,5" written with a comma has to be
    // understood as well.
    ReadParams(store, kSettingsSection, path, u'.');
    // The default is 1, so 0 can only come from the line with the key in lower case.
    EXPECT_EQ(store.get(IntKey::Ac_asteroid), 0);
    EXPECT_EQ(store.get(IntKey::Map_field), 4);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Alt), 1.5);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Az), 0.25);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Latitude_s), 24.0);
    EXPECT_EQ(store.get(IntKey::De_d), 45);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Delta_gmt), 1.0);
    EXPECT_EQ(store.get(StrKey::Text_editor), QStringLiteral("kate"));
    EXPECT_EQ(store.get(StrKey::Catalog_path), QStringLiteral("/data/a=b"));
    EXPECT_EQ(store.get(IntKey::Date_format), -1);
}

TEST(IniFile, LongValuesAreCutToTheirTablesBuffer)
{
    struct Row {
        const char *name;
        const char *key;
        QString stored;
        QString expected; // value text read back
    };
    const QString longText = QString(1500, u'x');
    // In each cut row the digits that count lie past the limit. The integer has 17 characters and
    // its first 15 are zeros, giving 0; the long keeps 30 zeros and one 7 of "777", giving 7; the
    // single and the double lose everything after "0." and their zeros.
    const Row rows[] = {
        {"textCutAt1023", "Image_path", longText, longText.left(1023)},
        {"textOf1023Kept", "Image_path", longText.left(1023), longText.left(1023)},
        {"intCutAt15", "Map_field", QStringLiteral("00000000000000012"), QStringLiteral("0")},
        {"intOf15Kept", "Map_field", QStringLiteral("000000000000012"), QStringLiteral("12")},
        {"singleCutAt31", "Zoom_factor", QStringLiteral("0.") + QString(29, u'0') + QStringLiteral("25"),
         QStringLiteral("0")},
        {"doubleCutAt63", "Alt", QStringLiteral("0.") + QString(61, u'0') + QStringLiteral("5"),
         QStringLiteral("0")},
        {"longCutAt31", "Server_IP_socket", QString(30, u'0') + QStringLiteral("777"), QStringLiteral("7")},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        ParamStore store(fixedEnvironment());
        const auto ref = *findParamKey(QString::fromLatin1(row.key), Qt::CaseSensitive);
        // A text setting of 1,500 characters is written whole.
        if (ref.table == ParamTable::Str) {
            // The cut belongs to the reading: the file holds all 1500 characters, and the value
            // comes back with 1023.
            store.set(StrKey(ref.index), row.stored);
            ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
            EXPECT_TRUE(readFile(path).contains(row.stored.toLatin1())) << row.name;
        } else {
            // Numbers go into the file by hand, because a store holds the value and not its text,
            // and could not produce the leading zeros.
            writeFile(path, "[qor]\r\n" + QByteArray(row.key) + "=" + row.stored.toLatin1() + "\r\n");
        }
        ParamStore read(fixedEnvironment());
        ReadParams(read, kSettingsSection, path, u'.');
        EXPECT_EQ(read.valueText(ref.table, ref.index, u'.'), row.expected) << row.name;
    }
}

TEST(IniFile, FrenchCharactersUseTheWindowsCodePageAndOthersStayReadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    ParamStore store(fixedEnvironment());
    store.set(StrKey::Logbook_d_observername, QStringLiteral("Léon Cœur 12°"));
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
    // Each accented letter takes a single byte here, where UTF-8 would take two.
    EXPECT_TRUE(readFile(path).contains("Logbook_d_observername=L\xE9on C\x9C" "ur 12\xB0\r\n"));
    ParamStore read(fixedEnvironment());
    ReadParams(read, kSettingsSection, path, u'.');
    EXPECT_EQ(read.get(StrKey::Logbook_d_observername), QStringLiteral("Léon Cœur 12°"));

    // A character outside the code page would be lost in it: the file is then UTF-8.
    store.set(StrKey::Image_path, QStringLiteral("/home/Пётр/Images"));
    // The encoding is chosen for the whole file, so the name written before in Windows-1252 is now
    // in UTF-8 too and has to read back the same, as the last check makes sure.
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
    ParamStore read2(fixedEnvironment());
    ReadParams(read2, kSettingsSection, path, u'.');
    EXPECT_EQ(read2.get(StrKey::Image_path), QStringLiteral("/home/Пётр/Images"));
    EXPECT_EQ(read2.get(StrKey::Logbook_d_observername), QStringLiteral("Léon Cœur 12°"));
}

TEST(IniFile, FailedWriteLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    ParamStore store(fixedEnvironment());
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
    const QByteArray before = readFile(path);
    // The store now differs from the file, so a write that went through in spite of the limit
    // would change the bytes compared below.
    store.set(IntKey::Map_field, 3);

    // A full disk: the process may write no more than 4 KB per file.
    {
        bool written = true;
        {
            // The limit works because the file of all settings is longer than 4 KB. It ends with
            // the inner block, before the test reads files or reports anything.
            qor::test::ScopedFileSizeLimit fullDisk(4096);
            written = WriteParams(store, kSettingsSection, path, u'.');
        }
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(readFile(path), before);
    // Hidden files are listed too, since the temporary files of a write have names that begin with
    // a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("qor.ini")})
        << "no temporary file left behind";

    // A folder that cannot be written to (permissions do not stop root).
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(WriteParams(store, kSettingsSection, path, u'.'));
        // The right to write comes back before the next check and before the temporary folder is
        // deleted, which needs it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(readFile(path), before);
    }

    // A path whose folder does not exist.
    EXPECT_FALSE(WriteParams(store, kSettingsSection, dir.filePath(QStringLiteral("none/qor.ini")), u'.'));
}

TEST(TextCodec, ReadsUtf8WhenValidElseWindows1252)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // Bytes that form valid UTF-8 are read as that, otherwise the whole text is taken as
    // Windows-1252: "caf" followed by a lone 0xC3 is an unfinished UTF-8 character, so the byte
    // becomes U+00C3. The UTF-16 rows give their length of 8 because they contain zero bytes, at
    // which a plain literal would be cut.
    const Row rows[] = {
        {"ascii", "abc", QStringLiteral("abc")},
        {"windowsDegree", "48\xB0" "50'", QStringLiteral("48°50'")},
        {"windowsEuroAndOe", "\x80 \x9C", QStringLiteral("€ œ")},
        {"utf8Degree", "48\xC2\xB0" "50'", QStringLiteral("48°50'")},
        {"utf8WithMark", "\xEF\xBB\xBF" "\xC3\xA9t\xC3\xA9", QStringLiteral("été")},
        {"truncatedUtf8IsWindows", "caf\xC3", QStringLiteral("caf") + QChar(0xC3)},
        {"undefinedByte", "\x81", QString(QChar(0x81))},
        {"utf16LittleEndianWithMark", QByteArray("\xFF\xFE" "\xE9\x00t\x00\xE9\x00", 8), QStringLiteral("été")},
        {"utf16BigEndianWithMark", QByteArray("\xFE\xFF" "\x00\xE9\x00t\x00\xE9", 8), QStringLiteral("été")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(decodeAnsiText(row.bytes), row.text) << row.name;
    bool lossless = true;
    EXPECT_EQ(encodeWindows1252(QStringLiteral("€œ°é"), &lossless), QByteArray("\x80\x9C\xB0\xE9"));
    EXPECT_TRUE(lossless);
    // The emoji takes two units in a QString but gives a single "?", and the flag goes to false.
    EXPECT_EQ(encodeWindows1252(QStringLiteral("a😀b"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
    // Covers the bytes Windows-1252 leaves undefined, such as 0x81, which have to pass through
    // both ways unchanged as well.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(encodeWindows1252(decodeWindows1252(one)), one) << b;
    }
    // What is written reads back as written, whatever the first characters look like.
    const QString written[] = {QStringLiteral("été"), QStringLiteral("ÿþ 0;0;5"), QStringLiteral("þÿ"),
                               QStringLiteral("ï»¿x"), QStringLiteral("Ã©t"), QStringLiteral("a😀b"), QString(),
                               // A text that begins with the character a byte-order mark stands for.
                               QString(QChar(0xFEFF)) + QStringLiteral(";1.5;-0.25"), QString(QChar(0xFEFF))};
    for (const QString &t : written)
        EXPECT_EQ(decodeAnsiText(encodeAnsiText(t)), t) << t.toStdString();
    // The byte E9 followed by "t" is not valid UTF-8, so the reader falls back to Windows-1252 and
    // the short form is enough.
    EXPECT_EQ(encodeAnsiText(QStringLiteral("été")), QByteArray("\xE9t\xE9")) << "Windows-1252 when it reads back";
}

TEST(IniFile, FilesFromOtherEditorsKeepTheirValues)
{
    // The same four settings in the forms editors on other systems save.
    const QString lines[] = {QStringLiteral("Latitude_d=45"), QStringLiteral("Alt=1.25"),
                             QStringLiteral("Text_editor=kate"), QStringLiteral("Image_path=/home/Léa/été")};
    auto joined = [&](const QString &head, const QString &end) {
        QString t = head;
        for (const QString &l : lines)
            t += l + end;
        return t;
    };
    // Adds the byte-order mark, which is how the reader knows UTF-16 and its byte order.
    auto utf16 = [](const QString &text, QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return QByteArray(enc(text));
    };
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    const QString crLf = joined(QStringLiteral("[qor]\r\n"), QStringLiteral("\r\n"));
    // The last two rows put the settings before any section line, and there they are read. Under a
    // section of another name they would be ignored, as the test on missing sections shows.
    const Row rows[] = {
        {"crLf", crLf.toUtf8()},
        {"lfOnly", joined(QStringLiteral("[qor]\n"), QStringLiteral("\n")).toUtf8()},
        {"crOnly", joined(QStringLiteral("[qor]\r"), QStringLiteral("\r")).toUtf8()},
        {"crOnlyWindows1252", encodeWindows1252(joined(QStringLiteral("[qor]\r"), QStringLiteral("\r")))},
        {"utf8WithMark", "\xEF\xBB\xBF" + crLf.toUtf8()},
        {"utf16LittleEndian", utf16(crLf, QStringConverter::Utf16LE)},
        {"utf16BigEndian", utf16(crLf, QStringConverter::Utf16BE)},
        {"utf16CrOnly", utf16(joined(QStringLiteral("[qor]\r"), QStringLiteral("\r")), QStringConverter::Utf16LE)},
        {"noSectionLine", joined(QString(), QStringLiteral("\r\n")).toUtf8()},
        {"keysAboveTheSection", (joined(QString(), QStringLiteral("\r\n")) + QStringLiteral("[qor]\r\nMap_field=1\r\n")).toUtf8()},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        writeFile(path, row.bytes);
        ParamStore store(fixedEnvironment());
        const ParamsFileRead read = ReadParamsFile(store, kSettingsSection, path, u'.');
        EXPECT_TRUE(read.readable) << row.name;
        // At least four and not exactly four, because the last row adds Map_field under the
        // section line.
        EXPECT_GE(read.settingsRead, 4) << row.name;
        EXPECT_EQ(store.get(IntKey::Latitude_d), 45) << row.name;
        EXPECT_DOUBLE_EQ(store.get(DblKey::Alt), 1.25) << row.name;
        EXPECT_EQ(store.get(StrKey::Text_editor), QStringLiteral("kate")) << row.name;
        EXPECT_EQ(store.get(StrKey::Image_path), QStringLiteral("/home/Léa/été")) << row.name;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bak"))) << row.name;
    }
}

TEST(IniFile, AFileGivingNoSettingIsKeptBeforeItIsReplaced)
{
    struct Row {
        const char *name;
        QByteArray original;
        bool kept;
    };
    // What counts is whether a setting was read, not whether the file looks right: a lone section
    // line is backed up, and a single good setting is enough to need no backup. The empty file
    // holds nothing to keep.
    const Row rows[] = {
        {"otherSectionOnly", "[autre]\r\nLatitude_d=12\r\n", true},
        {"binaryJunk", QByteArray("\x01\x02\x03\xFF\x00\x10", 6), true},
        {"sectionLineOnly", "[qor]\r\n", true},
        {"emptyFile", "", false},
        {"oneSettingRead", "[qor]\r\nLatitude_d=12\r\n", false},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        const QByteArray &original = row.original;
        writeFile(path, original);
        UiTexts texts;
        RecordingMessageSink sink;
        Messages messages(texts, sink);
        ParamStore store(fixedEnvironment());
        ReadSettingsAtStart(store, messages, kSettingsSection, path);
        const QString backup = path + QStringLiteral(".bak");
        EXPECT_EQ(QFileInfo::exists(backup), row.kept) << row.name;
        // A backup always comes with one box, and without a backup nothing is said.
        ASSERT_EQ(sink.boxes().size(), row.kept ? 1u : 0u) << row.name;
        if (!row.kept)
            continue;
        EXPECT_EQ(readFile(backup), original) << row.name;
        EXPECT_TRUE(sink.boxes()[0].text.contains(backup)) << row.name;
        EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(9533))) << row.name;

        // The next write replaces qor.ini; the backup stays. A second reading of the same
        // unread file (a restart within the session) says nothing more.
        ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
        // Puts the unread content back, since the write just before replaced it; the second
        // reading then meets the same file with its backup already there.
        writeFile(path, original);
        ReadSettingsAtStart(store, messages, kSettingsSection, path);
        EXPECT_EQ(sink.boxes().size(), 1u) << row.name;
        EXPECT_EQ(readFile(backup), original) << row.name;
    }
}

TEST(IniFile, OnlyTheTemporaryOfAKilledWriteIsRemovedAndTheUsersFilesStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    writeFile(path, "[qor]\r\nLatitude_d=12\r\n");
    // A user's copies, whatever their names look like.
    const QStringList users = {QStringLiteral("qor.ini.bak"),    QStringLiteral("qor.ini.backup"),
                               QStringLiteral("qor.ini.before"), QStringLiteral("qor.ini.Zz9yX8"),
                               QStringLiteral("qor.ini.000000"), QStringLiteral(".qor.ini.tmp-copy-1")};
    for (const QString &name : users)
        writeFile(dir.filePath(name), "keep");

    // A write killed between its data and its rename: the child process dies of SIGXFSZ
    // when its file passes 4 KB.
    ParamStore store(fixedEnvironment());
    // The write has to die with its process, so it runs in a child; a write that merely fails
    // would clean up after itself, as the test of the full disk shows.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the default action restored, passing the limit kills the child. Were the signal
        // ignored, the write would only return an error.
        struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        // Should the write come through, _exit ends the child without running destructors, so its
        // copy of QTemporaryDir does not delete the folder the parent still uses.
        WriteParams(store, kSettingsSection, path, u'.');
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Makes sure the child died of a signal, otherwise the leftover looked for below would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was to be killed";
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The leftover is named after the target: a dot, "qor.ini", ".~" and six letters or digits.
    const QStringList temporaries = left.filter(QRegularExpression(QStringLiteral("^\\.qor\\.ini\\.~[A-Za-z0-9]{6}$")));
    ASSERT_EQ(temporaries.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(temporaries[0].startsWith(QString::fromStdString(vur::files::TemporaryPrefix("qor.ini"))));
    EXPECT_EQ(readFile(path), QByteArray("[qor]\r\nLatitude_d=12\r\n")) << "the old file stays";

    // Another instance's write in progress: newer than this program's start, left alone.
    const QString running = dir.filePath(QStringLiteral(".qor.ini.tmp-Run123"));
    writeFile(running, "[qor]");
    QFile f(running);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Sets the time of the file a minute ahead; Qt needs the file open to change it.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();

    // The limit lies one second ahead, so the leftover written a moment ago counts as old, while
    // the file dated a minute ahead does not.
    const QStringList removed = RemoveStaleTemporaries(path, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(removed, QStringList{dir.filePath(temporaries[0])});
    left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = users;
    expected << QStringLiteral("qor.ini") << QStringLiteral(".qor.ini.tmp-Run123");
    // Both lists are sorted, so only the names count and not the order in which the folder gives
    // them.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(IniFile, ImpossibleValuesTakeTheirDefaults)
{
    struct Row {
        const char *name;
        const char *line;
        const char *key;
        const char *expected; // value text after reading
    };
    // 1e308 is a finite double and merely no possible number of arc seconds, whereas 1e39 is
    // beyond a single, whose largest value is about 3.4e38. The rows for the pole and the date
    // line also set minutes and seconds to 0, because their defaults (50 minutes and 24 seconds
    // for the latitude) would carry the position past the bound.
    const Row rows[] = {
        {"latitude200", "Latitude_d=200", "Latitude_d", "48"},
        {"longitudeMinus400", "Longitude_d=-400", "Longitude_d", "2"},
        {"month13", "Date_month=13", "Date_month", "3"},
        {"month0", "Date_month=0", "Date_month", "3"},
        {"hour25", "Date_hours=25", "Date_hours", "21"},
        {"minute61", "Date_minutes=61", "Date_minutes", "45"},
        {"arcSeconds1e308", "Latitude_s=1e308", "Latitude_s", "24"},
        {"negativeArcSeconds", "Longitude_s=-3", "Longitude_s", "0"},
        {"timeZone99", "Delta_gmt=99", "Delta_gmt", "1"},
        {"singleWrittenAsInf", "Zoom_factor=INF", "Zoom_factor", "0.5"},
        {"singleBeyondItsType", "Zoom_factor=1e39", "Zoom_factor", "0.5"},
        {"doubleNan", "Alt=nan", "Alt", "0.523598"},
        {"guideHour24", "Fm_ccd_g_ra_h=24", "Fm_ccd_g_ra_h", "0"},
        // Values at the bounds are meaningful and kept.
        {"southPole", "Latitude_d=-90\r\nLatitude_m=0\r\nLatitude_s=0", "Latitude_d", "-90"},
        {"dateLine", "Longitude_d=180\r\nLongitude_m=0\r\nLongitude_s=0", "Longitude_d", "180"},
        {"december", "Date_month=12", "Date_month", "12"},
        {"lastMinute", "Date_minutes=59", "Date_minutes", "59"},
        {"kiribati", "Delta_gmt=14", "Delta_gmt", "14"},
        {"bakerIsland", "Date_time_zone=-12", "Date_time_zone", "-12"},
        {"arcSeconds59_5", "Latitude_s=59.5", "Latitude_s", "59.5"},
        {"unrangedSettingAnyValue", "Zoom_factor=1e30", "Zoom_factor", "1E+30"},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        // A row may hold several lines joined by "\r\n"; only the setting named by its key is
        // compared.
        writeFile(path, "[qor]\r\n" + QByteArray(row.line) + "\r\n");
        ParamStore store(fixedEnvironment());
        ReadParams(store, kSettingsSection, path, u'.');
        const auto ref = *findParamKey(QString::fromLatin1(row.key), Qt::CaseSensitive);
        EXPECT_EQ(store.valueText(ref.table, ref.index, u'.'), QString::fromLatin1(row.expected)) << row.name;
    }
}

TEST(IniFile, SettingsThatMeanSomethingTogetherAreCheckedTogether)
{
    struct Row {
        const char *name;
        const char *lines;
        const char *keys;     // blank-separated
        const char *expected; // their value texts after reading, blank-separated
    };
    // Each part can be fine alone and wrong with the others: 90 degrees and 30 minutes lie past
    // the pole, so degrees, minutes and hemisphere all go back to 48, 50 and 0. In the same way 31
    // February resets day, month and year together, while 29 February 2024 stays because that is a
    // leap year.
    const Row rows[] = {
        {"latitudeBeyondThePole", "Latitude_d=90\r\nLatitude_m=30\r\nLatitude_south=1",
         "Latitude_d Latitude_m Latitude_south", "48 50 0"},
        {"theSouthPoleItself", "Latitude_d=90\r\nLatitude_m=0\r\nLatitude_s=0\r\nLatitude_south=1",
         "Latitude_d Latitude_m Latitude_south", "90 0 1"},
        {"longitudeBeyondTheDateLine", "Longitude_d=180\r\nLongitude_m=0\r\nLongitude_s=1\r\nLongitude_east=0",
         "Longitude_d Longitude_m Longitude_east", "2 23 1"},
        {"altitudeBelowAnySite", "Altitude=-32768", "Altitude", "24"},
        {"altitudeOfAMountain", "Altitude=4205", "Altitude", "4205"},
        {"centreBeyondThePole", "De_d=-90\r\nDe_m=1", "De_d De_m", "45 0"},
        {"centreRightAscension24h", "Ra_h=24", "Ra_h", "0"},
        {"thirtyFirstOfFebruary", "Date_day=31\r\nDate_month=2\r\nDate_year=2024", "Date_day Date_month Date_year",
         "7 3 2026"},
        {"leapDay", "Date_day=29\r\nDate_month=2\r\nDate_year=2024", "Date_day Date_month Date_year", "29 2 2024"},
        {"fieldBeyond200Degrees", "Field_x_d=31999", "Field_x_d", "120"},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qor.ini"));
        writeFile(path, "[qor]\r\n" + QByteArray(row.lines) + "\r\n");
        ParamStore store(fixedEnvironment());
        ReadParams(store, kSettingsSection, path, u'.');
        // The keys and the expected values are split at blanks and matched by position, so both
        // texts need the same number of words in the same order.
        const QStringList keys = QString::fromLatin1(row.keys).split(u' ');
        const QStringList expected = QString::fromLatin1(row.expected).split(u' ');
        QStringList got;
        for (const QString &key : keys) {
            const auto ref = *findParamKey(key, Qt::CaseSensitive);
            got << store.valueText(ref.table, ref.index, u'.');
        }
        EXPECT_EQ(got, expected) << row.name;
    }
}

TEST(IniFile, OnlyFiniteNumbersAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    ParamStore store(fixedEnvironment());
    // Overflows in memory: a single beyond its type, a double that is not a number.
    store.set(SngKey::Zoom_factor, static_cast<float>(1e39 * store.get(SngKey::Zoom_factor)));
    // An infinity and a value that is not a number have no decimal form that reads back as a
    // usable setting, so the writer has to put something else in their place.
    store.set(SngKey::Map_field_rotation, -std::numeric_limits<float>::infinity());
    store.set(DblKey::Alt, std::nan(""));
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
    // Lower case makes one search find any spelling, such as INF or NaN; it is also why the keys
    // below are written in small letters.
    const QByteArray bytes = readFile(path).toLower();
    EXPECT_FALSE(bytes.contains("=inf") || bytes.contains("=-inf")) << "no infinity written";
    EXPECT_FALSE(bytes.contains("=nan") || bytes.contains("=-nan")) << "no NaN written";
    // The single that overflowed and the NaN are written as the defaults of their settings, 0.5
    // and 0.523598, not left out, so their lines are still there.
    EXPECT_TRUE(bytes.contains("\r\nzoom_factor=0.5\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nmap_field_rotation=0\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nalt=0.523598\r\n"));
}

namespace {

// A settings file from which no setting can be read: another program's section, 24 KB.
QByteArray unreadSettings()
{
    QByteArray bytes = "[autre]\r\n";
    // Each line is about 50 bytes long, so the loop runs some 500 times and stops at the first
    // size of 24 KB or more. That is well above the 4 KB limit used to kill a copy halfway.
    for (int i = 0; bytes.size() < 24 * 1024; ++i)
        bytes += "Cle_" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    return bytes;
}

// The files of a folder that hold `bytes`, hidden ones too.
QStringList filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList names;
    const QDir dir(folder);
    // Compares whole contents, so a copy cut short is not counted as holding the bytes.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (readFile(dir.filePath(name)) == bytes)
            names << name;
    return names;
}

} // namespace

// A settings file with no setting read, in a work folder whose disk is full: the copy kept
// before it is replaced cannot be written. It is then set aside by its name (a rename takes
// no space) and said; a disk too full even for that is said with the reason. Either way the
// next write of the settings, once space is freed, never replaces it unkept.
TEST(IniFile, AnUnreadFileOnAFullDiskIsKeptAndSaidBeforeAnyWriteReplacesIt)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    qor::test::FullDisk disk(work);
    if (!disk.held())
        GTEST_SKIP() << "no file system can be mounted here";
    const QString path = QDir(work).filePath(QStringLiteral("qor.ini"));
    const QByteArray original = unreadSettings();
    // The file has to be in place before the disk is filled, since afterwards there would be no
    // room for it.
    writeFile(path, original);
    ASSERT_TRUE(disk.fill());
    UiTexts texts;
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    ParamStore store(fixedEnvironment());
    ReadSettingsAtStart(store, messages, kSettingsSection, path);
    ASSERT_EQ(sink.boxes().size(), 1u) << "nothing said of the settings that could not be kept";
    const QString said = sink.boxes()[0].text;
    // Only the first line of message 9533 is compared, as the rest of the box may depend on how
    // the file could be kept.
    EXPECT_TRUE(said.startsWith(texts.text(9533).section(QLatin1Char('\n'), 0, 0))) << said.toStdString();
    // The file is looked up by its content because the name it is set aside under is not fixed
    // here. There has to be exactly one, and the box has to give its path.
    const QStringList holding = filesHolding(work, original);
    ASSERT_EQ(holding.size(), 1) << holding.join(u' ').toStdString();
    EXPECT_TRUE(said.contains(QDir(work).filePath(holding[0]))) << "the box does not name where the file is: "
                                                                << said.toStdString();

    // Space freed, the settings are written: the unread file is still there, by some name.
    disk.free();
    ASSERT_TRUE(WriteParams(store, kSettingsSection, path, u'.'));
    // Counts again after the write: qor.ini now holds the settings, so the one file that still has
    // the old bytes is the one that was set aside.
    EXPECT_EQ(filesHolding(work, original).size(), 1) << "the unread settings were replaced without being kept";
    EXPECT_TRUE(readFile(path).startsWith("[qor]"));
}

// An unread settings file in a folder its user may not write: it can be neither copied nor
// renamed. The box names it, says why and that it stays, and no later write replaces it
// until it could be kept.
TEST(IniFile, AnUnreadFileThatCannotBeKeptIsSaidAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("qor.ini"));
    const QByteArray original = unreadSettings();
    writeFile(path, original);
    // The folder can be listed and entered but not written. Copying needs a new name in it and
    // renaming changes one, so both are refused, while the file itself can still be read.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    UiTexts texts;
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    ParamStore store(fixedEnvironment());
    // Starts as false, so it becomes true only if the reading reports that the file could not be
    // kept.
    bool unkept = false;
    QString kept;
    int error = 0;
    {
        // Root could write into the folder in spite of its permissions, so both calls run with an
        // ordinary user's rights, given up at the end of the block.
        const qor::test::OrdinaryRights rights(dir.path());
        if (!rights.held())
            GTEST_SKIP() << "no ordinary user's rights can be taken";
        ReadSettingsAtStart(store, messages, kSettingsSection, path, &unkept);
        // A second attempt while the folder is still locked has to fail as well: the returned name
        // is empty and the error holds the cause, EACCES.
        kept = KeepUnkeptSettingsFile(path, &error);
    }
    // Gives the right to write back before the checks, so that the temporary folder can be deleted
    // even when one of them ends the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(unkept);
    ASSERT_EQ(sink.boxes().size(), 1u);
    const QString said = sink.boxes()[0].text;
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    // Three things are looked for in the one box: the path of the file, message 9440 and the
    // reason, message 9303.
    EXPECT_TRUE(said.contains(texts.text(9440))) << said.toStdString();
    EXPECT_TRUE(said.contains(texts.text(9303))) << "the box does not say why: " << said.toStdString();
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(readFile(path), original);
}

// The start's copy of an unread settings file, killed in the middle (the process dies of
// SIGXFSZ when its file passes 4 KB), leaves a temporary file that the next write into the
// folder clears, as it clears the writer's own.
TEST(IniFile, AKilledCopyOfAnUnreadFileLeavesNothingTheNextWriteKeeps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    const QByteArray original = unreadSettings();
    writeFile(path, original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child goes through the normal start. Its copy of the 24 KB file passes the 4 KB limit,
    // so it dies with part of the copy written.
    if (child == 0) {
        struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        UiTexts texts;
        RecordingMessageSink sink;
        Messages messages(texts, sink);
        ParamStore store(fixedEnvironment());
        ReadSettingsAtStart(store, messages, kSettingsSection, path);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was to be killed";
    const QStringList killed = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // At least two files: the original and what the killed copy had written.
    EXPECT_GE(killed.size(), 2) << "the copy left nothing: " << killed.join(u' ').toStdString();

    ParamStore store(fixedEnvironment());
    // Writes a different file, other.ini, to show that the clearing covers the leftovers of
    // qor.ini in the same folder and not just those of the file being written.
    ASSERT_TRUE(WriteParams(store, kSettingsSection, dir.filePath(QStringLiteral("other.ini")), u'.'));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("other.ini"), QStringLiteral("qor.ini")})) << left.join(u' ').toStdString();
    // Neither the killed copy nor the write of the other file may touch the unread settings.
    EXPECT_EQ(readFile(path), original);

    // What an earlier version's killed copy left (mkstemp's six characters) goes at the next
    // start; a user's file of a like name stays.
    const QString old = dir.filePath(QStringLiteral(".qor.ini.bak~Ab12Cd"));
    // The first 4096 bytes are what a copy stopped by the 4 KB limit would have left.
    writeFile(old, original.left(4096));
    writeFile(dir.filePath(QStringLiteral("qor.ini.bak~Ab12Cd")), "keep");
    // The limit is set one second ahead so that the file made just above counts as older than it.
    const QStringList removed = RemoveStaleTemporaries(path, QDateTime::currentDateTime().addSecs(1));
    // The two names differ only in the leading dot, and that dot alone decides which file is
    // removed.
    EXPECT_EQ(removed, QStringList{old});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("qor.ini.bak~Ab12Cd"))));
}

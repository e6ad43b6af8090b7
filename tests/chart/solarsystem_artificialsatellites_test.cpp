// Artificial satellites: the vur.sat list, the script answers, the computation with a fake
// and with stub scripts run by the real script runner (time-out, "Error", empty, malformed),
// the reuse of the table while nothing changed, one satellite at a Julian day, the layer.
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/naturalsatellitescript.h"
#include "core/messages.h"
#include "core/scriptrunner.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <QTimer>
#include <QtTest/QTest>
#include <sys/stat.h>
#include <csignal>
#include <memory>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;

namespace {

// One vur.sat content with what reading it must give. A result of -1 means that the list was read
// to its end and 0 that it was not; a flag of -1 marks a displayed file and 0 one that is listed
// but not displayed.
struct FileListCase {
    const char *name;
    QByteArray content;
    std::int16_t result;
    QStringList paths;
    std::vector<std::int16_t> flags;
};

class SatelliteFileListTest : public ::testing::TestWithParam<FileListCase> {};

TEST_P(SatelliteFileListTest, Reads)
{
    const FileListCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("vur.sat");
    test::writeFile(path, c.content);
    SatelliteFileList list;
    EXPECT_EQ(ReadSatelliteFileList(path, list), c.result);
    EXPECT_EQ(list.paths, c.paths);
    EXPECT_EQ(list.flags, c.flags);
    EXPECT_EQ(list.count, c.paths.size());
}

// A line of one character ends the reading with 0, yet the entries before it stay in the list. A
// flag and its separator alone are long enough and give an empty path. The last argument names
// each case after its row; GoogleTest needs these names to be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SatelliteFileListTest,
    ::testing::Values(
        FileListCase{"blanksInPath", "1 /home/a b/my sats.tle\r\n0 /x.tle\r\n", -1,
                     {"/home/a b/my sats.tle", "/x.tle"}, {-1, 0}},
        FileListCase{"otherFlagIsNotDisplayed", "x /y.tle\r\n", -1, {"/y.tle"}, {0}},
        FileListCase{"emptyLinesSkipped", "\r\n1 /a.tle\r\n\r\n\n1 /b.tle", -1, {"/a.tle", "/b.tle"}, {-1, -1}},
        FileListCase{"quotesKept", "1 /t/\"odd\" name.tle\n", -1, {"/t/\"odd\" name.tle"}, {-1}},
        FileListCase{"singleCharacterLineStops", "1 /a.tle\r\n1\r\n1 /b.tle\r\n", 0, {"/a.tle"}, {-1}},
        FileListCase{"flagAndSeparatorOnly", "1 \r\n", -1, {""}, {-1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SatelliteFileList, MissingFileGivesZero)
{
    QTemporaryDir dir;
    SatelliteFileList list;
    EXPECT_EQ(ReadSatelliteFileList(dir.filePath("vur.sat"), list), 0);
    EXPECT_EQ(ReadSatelliteFileList(dir.path(), list), 0); // a folder of that name
    EXPECT_EQ(list.count, 0);
}

TEST(SatelliteFileList, WritesAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vur.sat");
    ASSERT_TRUE(WriteSatelliteFileList(path, {"/a b/c.tle", "/d.tle"}, {true, false}));
    // The flags are written as 1 and 0, and each line ends in CR LF, the last one too. Blanks in a
    // path are written as they are, since the path runs to the end of its line.
    EXPECT_EQ(test::readFile(path), QByteArray("1 /a b/c.tle\r\n0 /d.tle\r\n"));
    SatelliteFileList list;
    EXPECT_EQ(ReadSatelliteFileList(path, list), -1);
    EXPECT_EQ(list.paths, QStringList({"/a b/c.tle", "/d.tle"}));
}

TEST(SatelliteFileList, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vur.sat");
    test::writeFile(path, "1 /old.tle\r\n");
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("/a/long/path/to/a/satellite/file/number/%1.tle").arg(i);
    {
        // The 2000 paths come to about 100 KB, so a limit of 1024 bytes makes the write fail part
        // way. The inner block lifts the limit again before the rest of the test touches files.
        test::ScopedFileSizeLimit full(1024);
        EXPECT_FALSE(WriteSatelliteFileList(path, many, std::vector<bool>(2000, true)));
    }
    EXPECT_EQ(test::readFile(path), QByteArray("1 /old.tle\r\n"));
    EXPECT_FALSE(WriteSatelliteFileList(dir.filePath("no/such/folder/vur.sat"), {"/a.tle"}, {true}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"vur.sat"})); // no stray temporary file
}

// One line of script output with the records expected from it. A record is name;RA;DE closed by a
// hash sign.
struct AnswerCase {
    const char *name;
    QString line;
    QStringList names;
    std::vector<double> ra;
};

class SatelliteAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SatelliteAnswerTest, Records)
{
    const AnswerCase &c = GetParam();
    SatellitePositionTable table;
    AppendSatelliteRecords(c.line, "f.tle", 3, table);
    // The count must match before the loop, which uses the table's index on the expected lists as
    // well.
    ASSERT_EQ(table.count(), c.names.size());
    for (int i = 0; i < table.count(); ++i) {
        EXPECT_EQ(table.entries[std::size_t(i)].Name, c.names[i]);
        EXPECT_DOUBLE_EQ(table.entries[std::size_t(i)].RA, c.ra[std::size_t(i)]);
        EXPECT_EQ(table.entries[std::size_t(i)].File, "f.tle");
        EXPECT_EQ(table.entries[std::size_t(i)].FileIndex, 3);
    }
}

// A record counts once its hash sign has arrived, so an unclosed tail is ignored, and a short
// record is skipped without losing those after it. Numbers are taken from their leading part:
// "1.25rad" gives 1.25 and "1,75" gives 1. Names keep their blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SatelliteAnswerTest,
    ::testing::Values(AnswerCase{"twoRecords", "ISS;1.5;0.25#HST;2.5e-1;-0.5#", {"ISS", "HST"}, {1.5, 0.25}},
                      AnswerCase{"noHashNoRecord", "ISS;1.5;0.25", {}, {}},
                      AnswerCase{"middleRecordShort", "A;1;0#B;2#C;3;0#", {"A", "C"}, {1, 3}},
                      AnswerCase{"tailIgnored", "A;1;0#B;2;0", {"A"}, {1}},
                      AnswerCase{"leadingNumberOnly", " A ;1.25rad;x#", {" A "}, {1.25}},
                      AnswerCase{"commaIsNotADecimalMark", "A;1,75;0#", {"A"}, {1.0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SatelliteAnswer, SingleRecord)
{
    // The start values differ from the expected ones, so a parser that returned true without
    // storing anything would be noticed.
    double ra = 9, de = 9;
    EXPECT_TRUE(ParseSingleSatelliteRecord("X;0.5;-0.25#", ra, de));
    EXPECT_DOUBLE_EQ(ra, 0.5);
    EXPECT_DOUBLE_EQ(de, -0.25);
    // Exactly one closed record is accepted. Two are refused as well, because the caller asked for
    // one satellite and could not tell which answer is meant.
    for (const char *bad : {"", "X;0.5;-0.25", "X;0.5;-0.25#Y;1;1#", "X;0.5#", "Error"})
        EXPECT_FALSE(ParseSingleSatelliteRecord(bad, ra, de)) << bad;
}

// A satellite list in a temporary folder and a fake script that records its calls. The list
// script answers at once, or (deferred) when the test says so, as the real one does later.
struct Fixture {
    // Members are built in the order written here and destroyed in reverse. The satellites object
    // is made from the folder and the messages, and its callbacks use the call lists, so these
    // must all stand before it.
    QTemporaryDir dir;
    core::UiTexts texts = core::UiTexts::fromTsv(
        QStringLiteral("3\tQor\n8832\tErreur satellite\n9316\tPas un fichier ordinaire :\n"));
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    std::vector<QStringList> calls;
    std::vector<float> timeouts;
    // The default answer is empty, which the layer treats as a failed run. Tests replace this
    // function, even between two runs, and the next answer comes from the new one.
    std::function<QString(const QStringList &)> answer = [](const QStringList &) { return QString(); };
    bool deferred = false;
    // Arguments are stored with their callback, because the answer is worked out when it is
    // delivered and not when the run is asked for.
    std::vector<std::pair<QStringList, std::function<void(const QString &)>>> waiting;
    int updates = 0;
    // The first function serves the list runs and reports through a callback; the second returns
    // its answer directly, for one satellite at a Julian day. Both add to calls and timeouts
    // together, so the same index in each belongs to the same run.
    ArtificialSatellites sats{dir.filePath("vur.sat"), messages,
                              [this](const QStringList &a, float t, std::function<void(const QString &)> done) {
                                  calls.push_back(a);
                                  timeouts.push_back(t);
                                  if (deferred)
                                      waiting.emplace_back(a, std::move(done));
                                  else
                                      done(answer(a));
                              },
                              [this](const QStringList &a, float t) {
                                  calls.push_back(a);
                                  timeouts.push_back(t);
                                  return answer(a);
                              }};
    // The seconds are 7.25 so that the rounding to one decimal shows in the script's argument, as
    // 07.3.
    vur::DateRecord date{15, 1, 2024, 21, 5, 0, 7.25};
    vur::ObserverSite site;

    Fixture()
    {
        site.Latitude = (48.0 + 51.0 / 60.0 + 24.0 / 3600.0) * M_PI / 180.0;
        site.Longitude = -(2.0 + 21.0 / 60.0 + 3.0 / 3600.0) * M_PI / 180.0; // east
        site.Altitude = 35;
        sats.updated = [this] { ++updates; };
    }
    // The fake script does not look inside the file, so one line will do. The file must exist all
    // the same, since a path that is not an ordinary file is left out of the run.
    QString tle(const QString &name)
    {
        const QString path = dir.filePath(name);
        test::writeFile(path, "ISS\n");
        return path;
    }
    void list(const QByteArray &content) { test::writeFile(dir.filePath("vur.sat"), content); }
    // The oldest deferred run answers.
    void answerOne()
    {
        ASSERT_FALSE(waiting.empty());
        // The entry is moved out and erased before its callback runs. The callback may start the
        // next run at once, which adds to the same vector and could move its elements.
        auto [arguments, done] = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(answer(arguments));
    }
};

TEST(ArtificialSatellites, ArgumentsAreAVectorWithTheInstantAndSite)
{
    Fixture f;
    // Blanks, quotes, a dollar sign and a semicolon would be split or expanded by a shell. The
    // name must arrive unchanged as one argument.
    const QString odd = f.tle("my \"sats\" $HOME;x.tle");
    f.list("1 " + odd.toUtf8() + "\r\n");
    f.answer = [](const QStringList &) { return QStringLiteral("ISS;1;0.5#"); };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    ASSERT_EQ(f.calls.size(), 1u);
    // The order is mode, instant, latitude, longitude, altitude, then the files. The site's
    // longitude is negative towards the east, whereas the script gets it positive, so the sign is
    // turned on the way.
    EXPECT_EQ(f.calls[0], QStringList({"tle_files", "2024/01/15 21:05:07.3", "48:51:24", "02:21:03", "35", odd}));
    EXPECT_EQ(f.timeouts[0], 10.0f);
    ASSERT_EQ(f.sats.table().count(), 1);
    EXPECT_EQ(f.sats.table().entries[0].File, "my \"sats\" $HOME;x.tle");
    EXPECT_EQ(f.updates, 1);
}

TEST(ArtificialSatellites, OneRunForEveryDisplayedFileEachFileOnce)
{
    Fixture f;
    const QString a = f.tle("a.tle"), hidden = f.tle("h.tle"), b = f.tle("b.tle"), c = f.tle("c.tle");
    // The list positions are a = 0, hidden = 1, b = 2, a again = 3 and c = 4. The bars in the
    // answer separate the files' parts: two records for a, none for b, one for c.
    f.list(("1 " + a + "\r\n0 " + hidden + "\r\n1 " + b + "\r\n1 " + a + "\r\n1 " + c + "\r\n").toUtf8());
    f.answer = [](const QStringList &) { return QStringLiteral("A1;1;0#A2;2;0#||C1;3;0#"); };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    ASSERT_EQ(f.calls.size(), 1u);
    // The first five arguments are the mode, instant and site; the files follow in list order,
    // without the hidden one and the repeat.
    EXPECT_EQ(f.calls[0].mid(5), QStringList({a, b, c}));
    // Three files get 30 seconds where a single file gets 10.
    EXPECT_EQ(f.timeouts[0], 30.0f);
    ASSERT_EQ(f.sats.table().count(), 3);
    EXPECT_EQ(f.sats.table().entries[1].Name, "A2");
    EXPECT_EQ(f.sats.table().entries[1].FileIndex, 0);
    EXPECT_EQ(f.sats.table().entries[2].Name, "C1");
    // FileIndex is the place in vur.sat and not among the files sent. C1 comes from the third file
    // sent, but its index is 4.
    EXPECT_EQ(f.sats.table().entries[2].FileIndex, 4);
    EXPECT_EQ(f.sats.table().entries[2].File, "c.tle");

    // A failed run (empty answer) leaves an empty table.
    f.answer = [](const QStringList &) { return QString(); };
    // A new instant is needed here, as with the same inputs the old table would be kept and the
    // script not asked.
    f.date.Second += 1.0;
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_EQ(f.sats.table().count(), 0);
}

TEST(ArtificialSatellites, SpecialFilesAndRepeatsAreLeftOutAndNamedOnce)
{
    Fixture f;
    const QString a = f.tle("a.tle");
    const QString fifo = f.dir.filePath("fifo.tle");
    // Opening a FIFO for reading blocks until something opens it for writing, so the layer has to
    // recognise it without such an open or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray list = "1 /dev/zero\r\n1 " + fifo.toUtf8() + "\r\n1 " + f.dir.filePath("gone.tle").toUtf8() + "\r\n";
    // The same file 20000 times must lead to one argument and one table entry, and the time check
    // below keeps the removal of repeats from becoming slow on long lists.
    for (int i = 0; i < 20000; ++i)
        list += "1 " + a.toUtf8() + "\r\n";
    f.list(list);
    f.answer = [](const QStringList &) { return QStringLiteral("S;1;0#"); };
    QElapsedTimer clock;
    clock.start();
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].mid(5), QStringList{a});
    EXPECT_EQ(f.sats.table().count(), 1);
    // The device, the FIFO and the missing file are named together in one box, not in a box each.
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    const QString said = f.sink.boxes()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("/dev/zero")) && said.contains(fifo) && said.contains("gone.tle"))
        << said.toStdString();
    f.date.Second += 1.0;
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.sink.boxes().size(), 1u) << "named once per run";
}

TEST(ArtificialSatellites, TheChartGoesOnWhileARunIsUnderWay)
{
    Fixture f;
    const QString a = f.tle("a.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    f.deferred = true;
    int n = 0;
    // Answers carry the number of the run as RA, so the table shows which run filled it.
    f.answer = [&](const QStringList &) { return QStringLiteral("S;%1;0#").arg(++n); };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_TRUE(f.sats.running());
    EXPECT_EQ(f.sats.table().count(), 0) << "nothing yet";
    // Two refreshes while it runs: one more run, for the latest inputs, once it has answered.
    f.date.Second += 1.0;
    f.sats.ComputeSatellitePositions(f.date, f.site);
    f.date.Second += 1.0;
    f.sats.ComputeSatellitePositions(f.date, f.site);
    // Neither refresh starts a second script. The inputs of the later one replace those of the
    // earlier, so the instant 08.3 is never computed and the next run is for 09.3.
    EXPECT_EQ(f.calls.size(), 1u);
    f.answerOne();
    EXPECT_EQ(f.updates, 1);
    ASSERT_EQ(f.sats.table().count(), 1);
    EXPECT_DOUBLE_EQ(f.sats.table().entries[0].RA, 1.0);
    // The follow-up run starts from within the first answer, without another refresh. The table
    // already holds the first result by then.
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[1][1], QStringLiteral("2024/01/15 21:05:09.3"));
    f.answerOne();
    EXPECT_DOUBLE_EQ(f.sats.table().entries[0].RA, 2.0);
    EXPECT_FALSE(f.sats.running());
    // An answer after the layer is gone is dropped without harm.
    auto late = std::make_unique<Fixture>();
    late->list(("1 " + late->tle("a.tle") + "\r\n").toUtf8());
    late->deferred = true;
    late->sats.ComputeSatellitePositions(late->date, late->site);
    // The waiting list dies with the fixture, so the callback is taken out first. It is then
    // called with its layer destroyed, and one that used the layer without checking would touch
    // freed memory.
    auto done = std::move(late->waiting.front().second);
    late.reset();
    done(QStringLiteral("S;1;0#"));
}

TEST(ArtificialSatellites, TableKeptWhileNothingChanged)
{
    Fixture f;
    const QString a = f.tle("a.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    int n = 0;
    f.answer = [&](const QStringList &) { return QStringLiteral("S;%1;0#").arg(++n); };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    f.sats.ComputeSatellitePositions(f.date, f.site); // a pan: same instant, site and files
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.sats.table().count(), 1);

    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    // The changes are applied one after another to the same fixture, and each must cause exactly
    // one more run. The new vur.sat still displays the same file, so a change of the list itself
    // is enough. The file date is set 60 seconds ahead so that it surely differs, though the
    // content stays the same.
    const std::vector<Change> changes = {
        {"instant", [&] { f.date.Second += 1.0; }},
        {"site", [&] { f.site.Altitude = 36; }},
        {"vur.sat", [&] { f.list(("0 " + a + "\r\n1 " + a + "\r\n").toUtf8()); }},
        {"TLE file date", [&] {
             QFile file(a);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
         }},
    };
    for (const Change &c : changes) {
        const std::size_t before = f.calls.size();
        c.apply();
        f.sats.ComputeSatellitePositions(f.date, f.site);
        EXPECT_EQ(f.calls.size(), before + 1) << c.name;
    }
    // One first run and four changes make n = 5, and the table must hold the answer of the last
    // run.
    EXPECT_DOUBLE_EQ(f.sats.table().entries[0].RA, double(n));
}

TEST(ArtificialSatellites, UnreadableListEmptiesTheTable)
{
    Fixture f;
    const QString a = f.tle("a.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    f.answer = [](const QStringList &) { return QStringLiteral("S;1;0#"); };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    ASSERT_EQ(f.sats.table().count(), 1);
    // The line "x" is a single character, so the reading stops with 0. The good line before it is
    // not used either: the table is emptied and no script is started.
    f.list(("1 " + a + "\r\nx\r\n").toUtf8());
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_EQ(f.sats.table().count(), 0);
    EXPECT_EQ(f.calls.size(), 1u);
    // A FIFO in the list's place is no list, and holds nothing.
    QFile::remove(f.dir.filePath("vur.sat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.dir.filePath("vur.sat")).constData(), 0600), 0);
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_EQ(f.sats.table().count(), 0);
}

TEST(ArtificialSatellites, PositionAtAJulianDay)
{
    Fixture f;
    const QString a = f.tle("a b.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    f.answer = [](const QStringList &args) {
        // The first argument tells the two kinds of run apart, so the single position cannot be
        // mistaken for one left over from the table.
        return args[0] == "tle_files" ? QStringLiteral("Sat \"1\";1;0#") : QStringLiteral("Sat \"1\";0.75;-0.5#");
    };
    f.sats.ComputeSatellitePositions(f.date, f.site);
    double ra = 0, de = 0;
    // Entries are counted from 1, so 1 is the sole satellite in the table and 2 further down is
    // out of range. The function returns 1 on success and 0 on failure.
    EXPECT_EQ(f.sats.ComputeSatellitePositionAt(1, 2451545.25, f.site, ra, de), 1);
    // Julian day 2451545.0 is noon on 1 January 2000, and a quarter of a day later is 18:00. In
    // this mode the file and the satellite's name come before the instant and site.
    EXPECT_EQ(f.calls.back(),
              QStringList({"tle2", a, "Sat \"1\"", "2000/01/01 18:00:00.0", "48:51:24", "02:21:03", "35"}));
    EXPECT_EQ(f.timeouts.back(), 5.0f);
    EXPECT_DOUBLE_EQ(ra, 0.75);
    EXPECT_DOUBLE_EQ(de, -0.5);
    EXPECT_TRUE(f.sink.boxes().empty());

    // Two records in answer to a question about one satellite count as an error. This failure and
    // the unknown entry below each show a box of their own.
    f.answer = [](const QStringList &) { return QStringLiteral("A;1;0#B;1;0#"); };
    EXPECT_EQ(f.sats.ComputeSatellitePositionAt(1, 2451545.25, f.site, ra, de), 0);
    EXPECT_EQ(f.sats.ComputeSatellitePositionAt(2, 2451545.25, f.site, ra, de), 0); // no such entry
    ASSERT_EQ(f.sink.boxes().size(), 2u);
    EXPECT_EQ(f.sink.boxes()[0].text, "Erreur satellite");
    EXPECT_EQ(f.sink.boxes()[0].icon, core::MessageIcon::Error);
}

// The real script runner on stub scripts in a temporary program folder.
struct StubFixture : Fixture {
    QTemporaryDir program;
    core::ScriptRunner runner{messages, program.path(), dir.path(), QStringLiteral("/usr/bin/python3")};
    // The file name must be the one that the runner is asked for below. The imports are put in
    // front so that a body can use os, sys and time directly.
    void script(const QByteArray &body)
    {
        test::writeFile(program.filePath("qor_ephem.py"), "import os, sys, time\n" + body);
    }
    // Declared after the runner, so it is destroyed first and its callback does not outlive what
    // it calls. The second function is left empty because these tests do not ask for a position at
    // a Julian day.
    ArtificialSatellites realSats{dir.filePath("vur.sat"), messages,
                                  [this](const QStringList &a, float t, std::function<void(const QString &)> done) {
                                      runner.RunPythonHelperAsync(core::PythonArtificialSatellites,
                                                                  QStringLiteral("qor_ephem.py"), a, t, true,
                                                                  std::move(done));
                                  },
                                  {}};
    // Lets the events run until the run under way has answered.
    bool settle(int ms = 20000)
    {
        // qWaitFor keeps handling events, which the asynchronous run needs in order to finish. The
        // default of 20 seconds leaves room beyond the 10 second deadline of a single file; false
        // means that the run was still under way.
        return QTest::qWaitFor([this] { return !realSats.running(); }, ms);
    }
};

TEST(ArtificialSatellites, StubScripts)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    struct Case {
        const char *name;
        QByteArray body;
        int entries;
        bool message;
    };
    // In argumentsArriveWhole, argv[0] is the script and 1 to 5 are mode, instant and site, so 6
    // is the first file. The malformed line has a record too short, one too long and an unclosed
    // tail: no entries, but no message either, because the script did answer.
    const std::vector<Case> cases = {
        {"wellFormed", "print('A;1;0#B;2;0#')\n", 2, false},
        {"argumentsArriveWhole", "print(sys.argv[6].split('/')[-1] + ';1;0#')\n", 1, false},
        {"errorLine", "print('Error: no elements')\n", 0, true},
        {"emptyOutput", "", 0, true},
        {"malformed", "print('A;1#B;2;0;9#garbage')\n", 0, false},
        {"crash", "raise SystemExit(3)\n", 0, true},
    };
    for (const Case &c : cases) {
        // Each case gets its own fixture, as an error is shown once per program run and an earlier
        // case would otherwise silence the later ones.
        StubFixture f;
        const QString a = f.tle("my 'odd' \"name\".tle");
        f.list(("1 " + a + "\r\n").toUtf8());
        f.script(c.body);
        f.realSats.ComputeSatellitePositions(f.date, f.site);
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_EQ(f.realSats.table().count(), c.entries) << c.name;
        EXPECT_EQ(!f.sink.boxes().empty(), c.message) << c.name;
        if (std::string(c.name) == "argumentsArriveWhole" && f.realSats.table().count() == 1) {
            EXPECT_EQ(f.realSats.table().entries[0].Name, "my 'odd' \"name\".tle");
        }
    }
}

TEST(ArtificialSatellites, AHungScriptNeitherHoldsTheWindowNorOutlivesItsDeadline)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    StubFixture f;
    const QString a = f.tle("a.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    const QString pids = f.dir.filePath("pids.txt");
    // The script appends its process number before it sleeps, so each start leaves a line. The 60
    // seconds of sleep lie far beyond the deadline, so the run can end in time only if it is
    // stopped.
    f.script("open(" + QByteArray("'") + pids.toUtf8() + "', 'a').write('%d\\n' % os.getpid())\n"
             "time.sleep(60)\nprint('A;1;0#')\n");
    QElapsedTimer clock;
    clock.start();
    f.realSats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_LT(clock.elapsed(), 500) << "the window does not wait for the script";
    // The window's events go on meanwhile: a timer fires on time.
    QElapsedTimer tick;
    tick.start();
    bool fired = false;
    QTimer::singleShot(100, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 1000));
    EXPECT_LT(tick.elapsed(), 600);
    ASSERT_TRUE(f.settle());
    // One file has a deadline of 10 seconds. The lower bound sits slightly below it to allow for
    // timer inaccuracy, and shows that the script was not given up early.
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(f.realSats.table().count(), 0);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    // Killed at its deadline.
    const QList<QByteArray> started = test::readFile(pids).trimmed().split('\n');
    ASSERT_EQ(started.size(), 1);
    // Signal 0 sends nothing and just tests whether the process exists. A killed process that has
    // not been waited for still exists to this call, so the runner must have collected it too.
    EXPECT_NE(::kill(::pid_t(started[0].toInt()), 0), 0) << "the timed-out script is still running";

    // The next refresh hangs too: said once per run only.
    f.date.Second += 1.0;
    f.realSats.ComputeSatellitePositions(f.date, f.site);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.realSats.scriptRuns(), 2);
    EXPECT_EQ(f.sink.boxes().size(), 1u);
}

TEST(ArtificialSatellites, LayerDrawsInsideTheViewEdgesOnly)
{
    Fixture f;
    const QString a = f.tle("a.tle");
    f.list(("1 " + a + "\r\n").toUtf8());
    // Chart-plane coordinates handed through as the places: x = RA, y = DE.
    f.answer = [](const QStringList &) { return QStringLiteral("edge;1;0#inside;0;-0.5#beyond;1.01;0#"); };
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    // At 15 units per pixel the 400 pixels cover 6000 units, which puts the view's centre of 3000
    // at pixel 200.
    DrawSurface surface(image, 15.0f, 15.0f);
    ChartView view;
    view.AspectX = view.AspectY = 1.0f;
    view.Scale = 2850.0f;
    view.ScreenCentreX = view.ScreenCentreY = 3000.0f;
    // The projection passes its input straight through, so the places in the answer are plane
    // coordinates. RA 1 becomes 3000 + 2850 = 5850 units, pixel 390; DE -0.5 becomes 3000 + 1425 =
    // 4425 units, pixel 295. The place at 1.01 would be near pixel 392, still on the image, so
    // only the edge test can keep it out.
    LayerProjection projection{[](double ra, double de) { return PlanePoint{ra, de}; }, nullptr};
    LayerContext ctx{surface, view, projection, defaultChartColours(), nullptr};
    SatelliteDrawSettings s;
    EXPECT_EQ(f.sats.DrawSatellites(ctx, s), 0); // empty table
    f.sats.ComputeSatellitePositions(f.date, f.site);
    EXPECT_EQ(f.sats.DrawSatellites(ctx, s), -1);
    // Looks for a pixel that is not black in a square of 11 by 11 around the place, leaving out
    // what lies off the image.
    auto litNear = [&](int px, int py) {
        for (int y = py - 5; y <= py + 5; ++y)
            for (int x = px - 5; x <= px + 5; ++x)
                if (x >= 0 && y >= 0 && x < 400 && y < 400 && (image.pixel(x, y) & 0xFFFFFFu) != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(litNear(390, 200));  // |x| equal to the aspect value: drawn
    EXPECT_TRUE(litNear(200, 295));  // inside
    int lit = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            lit += (image.pixel(x, y) & 0xFFFFFFu) != 0;
    // The symbol's own coloured pixels are counted so that the total below does not depend on its
    // design. Exactly twice that number means two whole symbols, with nothing cut off and no third
    // one.
    const int symbolPixels = [] {
        const QImage s = ArtificialSatelliteSymbol();
        int n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                n += (s.pixel(x, y) & 0xFFFFFFu) != 0;
        return n;
    }();
    EXPECT_EQ(lit, 2 * symbolPixels); // "beyond" is not drawn, and the black stays transparent
}

} // namespace

namespace {

TEST(NaturalSatelliteScript, OneRunPerPlanetInstantAndFrame)
{
    std::vector<std::pair<int, QString>> runs;
    // The answer is made of all three inputs, so a result kept for another planet, instant or
    // frame would show up in the text.
    NaturalSatelliteScriptCache cache([&](int body, const QString &date, int frame) {
        runs.emplace_back(body, date);
        return QStringLiteral("%1 at %2 in %3").arg(body).arg(date).arg(frame);
    });
    const QString t1 = "2031/05/06 03:04:05", t2 = "2031/05/06 03:04:06";
    EXPECT_EQ(cache.answer(4, t1, 1), "4 at " + t1 + " in 1");
    EXPECT_EQ(cache.answer(5, t1, 1), "5 at " + t1 + " in 1");
    EXPECT_EQ(cache.answer(4, t1, 1), "4 at " + t1 + " in 1"); // the next second's drawing at the same instant
    EXPECT_EQ(cache.answer(5, t1, 1), "5 at " + t1 + " in 1");
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(cache.answer(4, t2, 1), "4 at " + t2 + " in 1");
    EXPECT_EQ(cache.answer(4, t1, 1), "4 at " + t1 + " in 1"); // back again: runs again
    // One answer is kept per planet. Asking for planet 4 at t2 replaces its answer for t1, so
    // going back to t1 costs a fourth run, after planet 4 at t1, planet 5 at t1 and planet 4 at
    // t2.
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_EQ(cache.answer(4, t1, 0), "4 at " + t1 + " in 0"); // the equinox setting changed
    EXPECT_EQ(runs.size(), 5u);
}

} // namespace

// The logbook store on real SQLite files in temporary folders: every call, reopening,
// apostrophes, field limits, matching, distinct values, exchange files, backups, damaged
// files and processes killed in the middle of writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "vur/fieldtext.h"
#include "vur/logbookstore.h"
#include "support/fulldisk.h"

using vur::LogbookEntry;
using vur::LogbookStore;

namespace {

// Expected texts are put through the same conversion as the input, so both sides of a comparison
// hold Windows-1252 bytes, not the UTF-8 of this source.
std::string cp(const char *utf8) { return vur::LogbookUtf8ToCp1252(utf8); }

// Texts go into the record as given: a caller who wants an apostrophe stored has to double it
// himself. Whatever is not set here keeps the default of LogbookEntry.
LogbookEntry makeEntry(double start, const std::string &observer, const std::string &target = {})
{
    LogbookEntry e;
    e.obsStart = start;
    vur::SetLogbookFieldText(e.observerName, observer);
    vur::SetLogbookFieldText(e.targetObject, target);
    e.obsType = 1;
    return e;
}

// Returns the ids in the order the store lists them; the dates are dropped. The store writes into
// arrays of the caller's, so both are made as long as the longest list. With no argument the
// filter sets no criterion.
std::vector<std::int32_t> list(LogbookStore &s, LogbookEntry filter = vur::EmptyLogbookFilter())
{
    std::vector<std::int32_t> ids(vur::kLogbookMaxListed);
    std::vector<double> dates(vur::kLogbookMaxListed);
    // Starts at -1, so a call that fails without setting the count gives an empty list here, not a
    // list of zero ids.
    std::int32_t n = -1;
    EXPECT_EQ(s.LogbookListEntries(filter, ids.data(), dates.data(), n), 0);
    ids.resize(std::size_t(std::max(n, 0)));
    return ids;
}

// The notes travel outside the record, in a buffer of their own width. A refused entry fails the
// test but does not stop it, and the id returned is then whatever the call left.
std::int32_t add(LogbookStore &s, LogbookEntry e, const std::string &notes = {})
{
    std::vector<char> n(vur::kLogbookNotesSize);
    vur::SetLogbookFieldText(n.data(), n.size(), notes);
    std::int32_t id = 0;
    EXPECT_EQ(s.LogbookAddEntry(e, n.data(), id), 0);
    return id;
}

// A record together with its notes, which the store hands out through a separate buffer.
struct Read {
    LogbookEntry e;
    std::string notes;
};

// The id goes in through the same record that comes back filled. With `result` the code is only
// handed over and the caller judges it; without it, anything but 0 fails the test.
Read lookup(LogbookStore &s, std::int32_t id, std::int16_t *result = nullptr)
{
    Read r;
    r.e.entryId = id;
    std::vector<char> n(vur::kLogbookNotesSize);
    const std::int16_t rc = s.LogbookLookupEntry(r.e, n.data());
    if (result)
        *result = rc;
    else
        EXPECT_EQ(rc, 0);
    r.notes = vur::LogbookFieldText(n.data(), n.size());
    return r;
}

// GoogleTest builds a new fixture for every test, so each has an empty folder of its own. The
// store is not opened here, which lets a test put a file at `path` first.
class LogbookStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = (dir.path() + QStringLiteral("/Logbook.sqlite")).toStdString();
    }
    // Removes the folder when the fixture goes, which is after the stores local to the test body
    // have been destroyed.
    QTemporaryDir dir;
    std::string path;
};

TEST_F(LogbookStoreTest, AddLookupUpdateDeleteAndReopen)
{
    {
        // This store lives only in the inner block. What is checked after it comes through a
        // second store on the same path, and so out of the file.
        LogbookStore s;
        ASSERT_EQ(s.LogbookOpen(path), 0);
        EXPECT_EQ(s.LogbookSetInformation(), 0);
        LogbookEntry e = makeEntry(2460000.5, cp("Jérôme"), "NGC 224");
        e.ra = 0.1;
        e.de = -0.2;
        e.magnitude = 3.4;
        // 0 is a value of its own here and has to come back as 0, not as an unset field.
        e.constellation = 0;
        e.objectType = 9;
        e.seeing = 3;
        e.moonPhase = 45;
        vur::SetLogbookFieldText(e.weather, cp("Clair\r\nvent d'est"));
        vur::SetLogbookFieldText(e.images, "a.fit;b.jpg");
        vur::SetLogbookFieldText(e.obsTag, "tag");
        // The line break inside the notes is CR LF and must return byte for byte, as in the
        // weather text above.
        const std::int32_t id = add(s, e, cp("Première\r\nligne"));
        ASSERT_GT(id, 0);
        Read r = lookup(s, id);
        EXPECT_EQ(vur::LogbookFieldText(r.e.observerName), cp("Jérôme"));
        EXPECT_EQ(vur::LogbookFieldText(r.e.weather), cp("Clair\r\nvent d'est"));
        EXPECT_EQ(r.notes, cp("Première\r\nligne"));
        EXPECT_DOUBLE_EQ(r.e.ra, 0.1);
        EXPECT_EQ(r.e.constellation, 0);
        EXPECT_EQ(r.e.moonPhase, 45);

        // The record just read is changed and sent back. It still carries its entryId, which tells
        // the update which entry to write.
        vur::SetLogbookFieldText(r.e.targetName, "Andromeda");
        std::vector<char> n(vur::kLogbookNotesSize);
        vur::SetLogbookFieldText(n.data(), n.size(), "new notes");
        EXPECT_EQ(s.LogbookUpdateEntry(r.e, n.data()), 0);
        std::int32_t value = 0;
        char info[24];
        EXPECT_EQ(s.LogbookGetInformation(value, info), 0);
        EXPECT_EQ(value, vur::kLogbookSchemaVersion);
        EXPECT_EQ(s.LogbookClose(), 0);
    }
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    const auto ids = list(s);
    ASSERT_EQ(ids.size(), 1u);
    Read r = lookup(s, ids[0]);
    EXPECT_EQ(vur::LogbookFieldText(r.e.targetName), "Andromeda");
    EXPECT_EQ(r.notes, "new notes");
    EXPECT_EQ(s.LogbookDeleteEntry(ids[0]), 0);
    // The second delete finds nothing and says so with 7536, the code a lookup of the deleted id
    // gives as well.
    EXPECT_EQ(s.LogbookDeleteEntry(ids[0]), 7536);
    std::int16_t rc = 0;
    lookup(s, ids[0], &rc);
    EXPECT_EQ(rc, 7536);
    // A deleted id is never given again.
    EXPECT_GT(add(s, makeEntry(1, "x")), ids[0]);
}

// Record texts and notes come in with every apostrophe doubled, and the store halves them:
// "O''Brien" goes in with 8 characters and is kept as the 7 of "O'Brien". Filters and looked-up
// names are not halved.
TEST_F(LogbookStoreTest, ApostrophesArriveDoubledAndAreStoredSingle)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    LogbookEntry e = makeEntry(1, "O''Brien", "l''objet");
    const std::int32_t id = add(s, e, "it''s");
    Read r = lookup(s, id);
    EXPECT_EQ(vur::LogbookFieldText(r.e.observerName), "O'Brien");
    EXPECT_EQ(r.notes, "it's");
    // Filters are single, as typed.
    LogbookEntry f = vur::EmptyLogbookFilter();
    // Matches "O'Brien" because the filter text may stand anywhere in the field and case is
    // folded.
    vur::SetLogbookFieldText(f.observerName, "o'b");
    EXPECT_EQ(list(s, f).size(), 1u);
    // Taken as SQL this would let every entry through; taken as text to look for it matches none.
    vur::SetLogbookFieldText(f.observerName, "' OR 1=1 --");
    EXPECT_TRUE(list(s, f).empty());
    EXPECT_TRUE(s.LogbookLookupName("l'objet"));
    // The stored name has one apostrophe, so the doubled spelling is a different name.
    EXPECT_FALSE(s.LogbookLookupName("l''objet"));
}

TEST_F(LogbookStoreTest, FieldsAreReadWithinTheirWidth)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    LogbookEntry e;
    // Full fields without any NUL: the text is taken at its width.
    std::memset(e.observerName, 'a', sizeof e.observerName);
    std::memset(e.weather, 'w', sizeof e.weather);
    std::vector<char> notes(vur::kLogbookNotesSize, 'n');
    std::int32_t id = 0;
    // Called directly and not through add(), so that the notes buffer also reaches the store full
    // to its last byte.
    ASSERT_EQ(s.LogbookAddEntry(e, notes.data(), id), 0);
    Read r = lookup(s, id);
    // The last byte of each width is kept for the terminator, so a full field gives back one
    // character less: 63, 1023 and 8191.
    EXPECT_EQ(vur::LogbookFieldText(r.e.observerName), std::string(63, 'a'));
    EXPECT_EQ(vur::LogbookFieldText(r.e.weather), std::string(1023, 'w'));
    EXPECT_EQ(r.notes.size(), 8191u);
    // 63 / 1023 / 8191 characters are kept whole.
    vur::SetLogbookFieldText(e.obsTag, std::string(63, 't'));
    vur::SetLogbookFieldText(e.images, std::string(1023, 'i'));
    // The record still has its observer and weather without a terminator from above; the new full
    // texts are added to it.
    id = add(s, e, std::string(8191, 'z'));
    r = lookup(s, id);
    EXPECT_EQ(vur::LogbookFieldText(r.e.obsTag).size(), 63u);
    EXPECT_EQ(vur::LogbookFieldText(r.e.images).size(), 1023u);
    EXPECT_EQ(r.notes, std::string(8191, 'z'));
}

// Three entries are set against a table of filters. Texts match when contained, with case folded;
// numbers must be equal; date bounds include the bound itself; and where several criteria are set,
// all have to hold.
TEST_F(LogbookStoreTest, Matching)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    LogbookEntry a = makeEntry(10, cp("Émile Dupont"), "NGC 224");
    a.constellation = 0;
    a.objectType = 9;
    LogbookEntry b = makeEntry(20, "Marie", "M 42");
    b.obsType = 2;
    b.constellation = 5;
    vur::SetLogbookFieldText(b.scopeDesc, "Dobson 200");
    // Shares the folded "émile" and "ngc 22" with the first entry, so the cases have to tell the
    // two apart by their other values.
    LogbookEntry c = makeEntry(30, cp("émile"), "ngc 2237");
    // Ids and start dates rise together, so the expected lists below can be written in the order
    // of adding.
    const std::int32_t ia = add(s, a), ib = add(s, b), ic = add(s, c);
    struct Case {
        const char *name;
        // Receives an empty filter and sets just the criteria of its case.
        std::function<void(LogbookEntry &)> set;
        std::vector<std::int32_t> expected;
    };
    // "%" and "_" are wildcards of SQL's LIKE: were they passed on as such, "%" would find all
    // three entries and "M_42" would find "M 42". The until date is held against the start of an
    // entry: 20 lets the starts 10 and 20 through and stops 30.
    const std::vector<Case> cases = {
        {"none", [](LogbookEntry &) {}, {ia, ib, ic}},
        {"text folded over accents", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.observerName, cp("ÉMILE")); }, {ia, ic}},
        {"accent is not the bare letter", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.observerName, "emile"); }, {}},
        {"contained", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.targetObject, "GC"); }, {ia, ic}},
        {"percent is no wildcard", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.targetObject, "%"); }, {}},
        {"underscore is no wildcard", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.targetObject, "M_42"); }, {}},
        {"from date", [](LogbookEntry &f) { f.obsStart = 20; }, {ib, ic}},
        {"until date", [](LogbookEntry &f) { f.obsEnd = 20; }, {ia, ib}},
        {"constellation 0 is a criterion", [](LogbookEntry &f) { f.constellation = 0; }, {ia}},
        {"object type", [](LogbookEntry &f) { f.objectType = 9; }, {ia}},
        {"visual", [](LogbookEntry &f) { f.obsType = 1; }, {ia, ic}},
        {"photographic", [](LogbookEntry &f) { f.obsType = 2; }, {ib}},
        {"two criteria", [](LogbookEntry &f) {
             // Type 1 leaves the first and third entries; "2237" then leaves the third alone.
             f.obsType = 1;
             vur::SetLogbookFieldText(f.targetObject, "2237");
         }, {ic}},
        {"instrument", [](LogbookEntry &f) { vur::SetLogbookFieldText(f.scopeDesc, "dobson"); }, {ib}},
    };
    for (const Case &c : cases) {
        // A new filter for each case, or the criteria of earlier cases would pile up.
        LogbookEntry f = vur::EmptyLogbookFilter();
        c.set(f);
        EXPECT_EQ(list(s, f), c.expected) << c.name;
    }
    EXPECT_TRUE(s.LogbookLookupName("ngc 224"));
    // Unlike a filter, the name lookup wants the whole name: "ngc 22" is the beginning of two
    // stored targets and still is not found.
    EXPECT_FALSE(s.LogbookLookupName("ngc 22"));
}

TEST_F(LogbookStoreTest, ListingStopsAt8192)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    sqlite3 *db = nullptr;
    // The store was opened only to make its tables. It is closed before a plain SQLite connection
    // fills them.
    ASSERT_EQ(s.LogbookClose(), 0);
    // Fill quickly through SQLite itself.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // One statement writes 8200 rows, 8 more than a list may hold, which is far quicker than as
    // many calls. The columns named must be those the store has just created, so a change of its
    // schema has to be followed here.
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<8200) "
                           "INSERT INTO entries(obsStart,obsEnd,observerName,obsLocation,targetObject,targetName,"
                           "objectType,ra,de,magnitude,objectSize,constellation,obsType,mountDesc,scopeDesc,"
                           "cameraDesc,eyepieceDesc,filterDesc,seeing,moonPhase,weather,images,obsTag,notes,"
                           "targetObjectKey,targetNameKey) SELECT i,-1000,'','','','',0,-1000,-1000,-1000,'',-1,1,"
                           "'','','','','',0,-1,'','','','','','' FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(s.LogbookOpen(path), 0);
    // The 8 rows beyond the limit are left out without an error: list() also checks that the call
    // returned 0.
    EXPECT_EQ(list(s).size(), 8192u);
}

TEST_F(LogbookStoreTest, DistinctValues)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    for (const char *o : {"Marie", "", "alain", "Marie", "Zoé"})
        add(s, makeEntry(1, cp(o)));
    std::vector<char> buf(vur::kLogbookValuesSize);
    std::int32_t n = 0;
    // Five entries were added; the empty name is left out and "Marie" counts once, which makes 3.
    ASSERT_EQ(s.LogbookListValuesStr("observerName", buf.data(), std::int32_t(buf.size()), n), 0);
    EXPECT_EQ(n, 3);
    // Tabs separate the values. The order ignores case: by plain bytes "Marie" would stand before
    // "alain".
    EXPECT_EQ(std::string(buf.data()), cp("alain\tMarie\tZoé"));
    // The notes are a column of the table too, but not one whose values are listed.
    EXPECT_EQ(s.LogbookListValuesStr("notes", buf.data(), std::int32_t(buf.size()), n), 7537);
    // SQL cannot bind a column name as a parameter, so a name with more SQL behind it has to be
    // turned away before a statement is made of it.
    EXPECT_EQ(s.LogbookListValuesStr("observerName; DROP TABLE entries", buf.data(), 8192, n), 7537);
    // Values that do not fit: 7583.
    for (int i = 0; i < 200; ++i)
        add(s, makeEntry(1, std::to_string(i) + std::string(50, 'x')));
    // The 200 new names alone come to 10490 characters (10 of 51, 90 of 52 and 100 of 53), before
    // any separators. The list is refused as a whole: the count is set to 0, not to the number
    // that would have fitted.
    EXPECT_EQ(s.LogbookListValuesStr("observerName", buf.data(), std::int32_t(buf.size()), n), 7583);
    EXPECT_EQ(n, 0);
}

TEST_F(LogbookStoreTest, ExchangeRoundTripUnderAFilterKeepsOrderAndCount)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 6; ++i) {
        // The start dates fall as i rises, from 100 to 95. A tab or a backslash inside a name
        // matters because the exchange format separates with tabs and escapes with backslashes.
        LogbookEntry e = makeEntry(100 - i, cp(i % 2 ? "Ann\te" : "Émile\\"), "T" + std::to_string(i));
        vur::SetLogbookFieldText(e.weather, "a\r\nb");
        ids.push_back(add(s, e, cp("n°") + std::to_string(i) + "\r\n"));
    }
    const std::string file = (dir.path() + QStringLiteral("/out.lgb")).toStdString();
    // Export entries 5, 3, 1 in that order.
    ASSERT_EQ(s.LogbookExportOpen(3, file), 0);
    // These have the starts 95, 97 and 99, so in the new logbook the order of the file and the
    // order of the dates agree.
    for (int k : {5, 3, 1})
        ASSERT_EQ(s.LogbookExportEntry(ids[std::size_t(k)]), 0);
    ASSERT_EQ(s.LogbookExportClose(), 0);
    // Hidden files are included, since a temporary file may well have a name that begins with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tmp")).size(), 0);

    const std::string other = (dir.path() + QStringLiteral("/other.sqlite")).toStdString();
    LogbookStore t;
    ASSERT_EQ(t.LogbookOpen(other), 0);
    std::vector<int> bad;
    int added = 0;
    ASSERT_EQ(t.LogbookImportEntries(file, &bad, &added), 0);
    EXPECT_EQ(added, 3);
    const auto got = list(t);
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 the index is 5, 3, 1, the order in which the entries were exported.
        const Read a = lookup(t, got[i]), b = lookup(s, ids[std::size_t(5 - 2 * int(i))]);
        EXPECT_EQ(vur::LogbookFieldText(a.e.observerName), vur::LogbookFieldText(b.e.observerName));
        EXPECT_EQ(vur::LogbookFieldText(a.e.targetObject), vur::LogbookFieldText(b.e.targetObject));
        EXPECT_EQ(vur::LogbookFieldText(a.e.weather), "a\r\nb");
        EXPECT_EQ(a.notes, b.notes);
        EXPECT_EQ(a.e.obsStart, b.e.obsStart);
    }
    // A second import adds nothing.
    ASSERT_EQ(t.LogbookImportEntries(file, &bad, &added), 0);
    // Entries already in the logbook are passed over. The call still succeeds, and `added` is set
    // anew to 0.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(list(t).size(), 3u);
}

TEST_F(LogbookStoreTest, CutExchangeFileNamesItsLineAndKeepsTheGoodEntries)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    for (int i = 0; i < 4; ++i)
        add(s, makeEntry(i, "obs" + std::to_string(i)));
    const std::string file = (dir.path() + QStringLiteral("/x.lgb")).toStdString();
    ASSERT_EQ(s.LogbookExportOpen(4, file), 0);
    for (std::int32_t id : list(s))
        ASSERT_EQ(s.LogbookExportEntry(id), 0);
    ASSERT_EQ(s.LogbookExportClose(), 0);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // lines[0] is the header and lines[1] to lines[4] are the entries, so lines[i] is line i + 1
    // in the numbers the import reports. The text ends in a line end, which leaves an empty last
    // element.
    const QList<QByteArray> lines = whole.split('\n');
    struct Case {
        const char *name;
        QByteArray content;
        // Line numbers the import has to report.
        std::vector<int> bad;
        int added;
    };
    QByteArray cutMid = whole.left(whole.size() - 10);
    QByteArray cutAtEnd = lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n';
    QByteArray badNumber = whole;
    badNumber.replace(lines[2], QByteArray(lines[2]).replace(0, 1, "x"));
    QByteArray badEscape = lines[0] + '\n' + lines[1] + "\\q\n" + lines[2] + '\n' + lines[3] + '\n' + lines[4] + '\n';
    const std::vector<Case> cases = {
        {"cut in the last line", cutMid, {5}, 3},
        {"cut after a line end", cutAtEnd, {4}, 2},
        {"bad number", badNumber, {3}, 3},
        {"bad escape", badEscape, {2}, 3},
        {"bad header", "NOTLGB\t1\t1\n" + lines[1] + '\n', {1}, 0},
        {"empty file", QByteArray(), {1}, 0},
    };
    for (const Case &c : cases) {
        // Each case has a logbook of its own: in a shared one the entries of the earlier case
        // would be passed over as already present.
        const std::string other = (dir.path() + QStringLiteral("/%1.sqlite").arg(c.name)).toStdString();
        LogbookStore t;
        ASSERT_EQ(t.LogbookOpen(other), 0);
        const std::string in = (dir.path() + QStringLiteral("/in.lgb")).toStdString();
        QFile g(QString::fromStdString(in));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(c.content);
        g.close();
        std::vector<int> bad;
        int added = -1;
        EXPECT_EQ(t.LogbookImportEntries(in, &bad, &added), 7640) << c.name;
        EXPECT_EQ(bad, c.bad) << c.name;
        // Counted in the logbook itself, not taken from what the import says it added.
        EXPECT_EQ(int(list(t).size()), c.added) << c.name;
    }
    LogbookStore t;
    EXPECT_EQ(t.LogbookOpen((dir.path() + QStringLiteral("/y.sqlite")).toStdString()), 0);
    // A file that cannot be opened has its own code, 7639, apart from the 7640 of a file with bad
    // content.
    EXPECT_EQ(t.LogbookImportEntries((dir.path() + QStringLiteral("/missing.lgb")).toStdString()), 7639);
}

TEST_F(LogbookStoreTest, FailedExportLeavesNoFileAndKeepsTheOldOne)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    const std::int32_t id = add(s, makeEntry(1, "a"));
    const QString file = dir.path() + QStringLiteral("/keep.lgb");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Announced two, wrote one.
    ASSERT_EQ(s.LogbookExportOpen(2, file.toStdString()), 0);
    ASSERT_EQ(s.LogbookExportEntry(id), 0);
    // The export was opened for 2 entries and got 1, so closing it fails and the target is not
    // replaced.
    EXPECT_NE(s.LogbookExportClose(), 0);
    // An unknown id ends the export.
    ASSERT_EQ(s.LogbookExportOpen(1, file.toStdString()), 0);
    // The logbook holds a single entry, so this id cannot exist. The failure sticks: closing the
    // export fails too.
    EXPECT_EQ(s.LogbookExportEntry(id + 100), 7536);
    EXPECT_NE(s.LogbookExportClose(), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two failed exports to this name have not touched it: the target is replaced only by an
    // export that is closed whole.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tmp")).isEmpty());
}

TEST_F(LogbookStoreTest, BackupIsAWholeDatabase)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    add(s, makeEntry(1, "a"), "notes");
    add(s, makeEntry(2, "b"));
    const std::string copy = (dir.path() + QStringLiteral("/2024_06_03_21_05_09_Logbook.sqlite")).toStdString();
    ASSERT_EQ(s.LogbookBackup(copy), 0);
    ASSERT_EQ(s.LogbookBackup(copy), 0); // the same second replaces it
    LogbookStore t;
    // Opened as a logbook and not just looked at as a file, so the copy has to pass the same
    // checks as any other.
    ASSERT_EQ(t.LogbookOpen(copy), 0);
    EXPECT_EQ(list(t).size(), 2u);
    EXPECT_EQ(s.LogbookBackup((dir.path() + QStringLiteral("/no/such/folder/x.sqlite")).toStdString()), 9752);
}

// Exchange files and backups are new files of the user's: the mode his mask gives a new
// file, not that of the temporary file they are written through.
TEST_F(LogbookStoreTest, ExchangeFilesAndBackupsTakeTheModeOfTheUsersMask)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    const std::int32_t id = add(s, makeEntry(1, "a"));
    // umask() gives back the old mask only by setting a new one, hence this first call. The mask
    // belongs to the whole process and is put back after the loop.
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        ::umask(mask);
        // Three octal digits, so the mask 022 gives names that begin with m022 and the two rounds
        // do not share files.
        const std::string stem = (dir.path() + QStringLiteral("/m%1").arg(mask, 3, 8, QLatin1Char('0'))).toStdString();
        ASSERT_EQ(s.LogbookExportOpen(1, stem + ".lgb"), 0);
        ASSERT_EQ(s.LogbookExportEntry(id), 0);
        ASSERT_EQ(s.LogbookExportClose(), 0);
        ASSERT_EQ(s.LogbookBackup(stem + ".sqlite"), 0);
        for (const std::string &file : {stem + ".lgb", stem + ".sqlite"}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
            // 0777 drops the bits of the file type. The mask 022 must give 0644, and 002 must give
            // 0664.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << file << " under the mask " << std::oct << mask;
        }
    }
    ::umask(saved);
}

// A FIFO, a folder or /dev/zero chosen in Import: refused at once, nothing added.
TEST_F(LogbookStoreTest, ImportOfASpecialFileIsRefusedAtOnce)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    const std::string fifo = (dir.path() + QStringLiteral("/fifo.lgb")).toStdString();
    // Opening a FIFO to read normally waits for a writer, and here none ever comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.path() + QStringLiteral("/folder.lgb")).toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string zero = (dir.path() + QStringLiteral("/zero.lgb")).toStdString();
    // Reached through a link, so the kind of file must be judged by what the link leads to.
    // /dev/zero never ends, and reading it whole would never finish either.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string &file : {fifo, folder, zero}) {
        // On a thread of its own, left behind should it never end.
        auto done = std::make_shared<std::promise<std::pair<std::int16_t, int>>>();
        // The promise is shared with the thread: when the wait below gives up, the thread still
        // holds it and can set it later without harm.
        auto result = done->get_future();
        // Everything is captured by value, because a detached thread may outlive this round of the
        // loop and the test. `path` is copied for the same reason, so that the thread does not
        // reach into the fixture.
        std::thread([done, file, db = path] {
            // Not 0, so that the 0 expected below has to come from the import.
            int added = -1;
            LogbookStore t;
            t.LogbookOpen(db);
            const std::int16_t rc = t.LogbookImportEntries(file, nullptr, &added);
            done->set_value({rc, added});
        }).detach();
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << file << " holds the import";
            continue;
        }
        const auto [rc, added] = result.get();
        EXPECT_EQ(rc, 7639) << file;
        EXPECT_EQ(added, 0) << file;
    }
    // Asked through the first store, which has had the same file open all along.
    EXPECT_TRUE(list(s).empty());
}

TEST_F(LogbookStoreTest, OlderFileIsUpgraded)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The table of version 1: it lacks obsTag and the two key columns, targetObjectKey and
    // targetNameKey, that the present table has.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE info(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                           "CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT, obsStart REAL NOT NULL,"
                           " obsEnd REAL NOT NULL, observerName TEXT NOT NULL, obsLocation TEXT NOT NULL,"
                           " targetObject TEXT NOT NULL, targetName TEXT NOT NULL, objectType INTEGER NOT NULL,"
                           " ra REAL NOT NULL, de REAL NOT NULL, magnitude REAL NOT NULL, objectSize TEXT NOT NULL,"
                           " constellation INTEGER NOT NULL, obsType INTEGER NOT NULL, mountDesc TEXT NOT NULL,"
                           " scopeDesc TEXT NOT NULL, cameraDesc TEXT NOT NULL, eyepieceDesc TEXT NOT NULL,"
                           " filterDesc TEXT NOT NULL, seeing INTEGER NOT NULL, moonPhase INTEGER NOT NULL,"
                           " weather TEXT NOT NULL, images TEXT NOT NULL, notes TEXT NOT NULL);"
                           "INSERT INTO entries VALUES(NULL,5,-1000,'Ann','','M 31','',9,-1000,-1000,-1000,'',-1,1,"
                           "'','','','','',0,-1,'','','old');"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    const auto ids = list(s);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(lookup(s, ids[0]).notes, "old");
    // The old row came without a key for its target, yet after the upgrade it has to be found by
    // name, with case folded.
    EXPECT_TRUE(s.LogbookLookupName("m 31"));
    ASSERT_EQ(s.LogbookClose(), 0);
    // A version this program does not know is refused.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The version of the schema is kept in SQLite's user_version; 7 stands for one from the
    // future.
    sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(s.LogbookOpen(path), 7529);
}

TEST_F(LogbookStoreTest, DamagedCopiesAreRefusedWithoutCrash)
{
    {
        LogbookStore s;
        ASSERT_EQ(s.LogbookOpen(path), 0);
        // Long notes spread the entries over several pages, so that there are page headers to hit
        // besides the first.
        for (int i = 0; i < 40; ++i)
            add(s, makeEntry(i, "observer " + std::to_string(i), "NGC " + std::to_string(i)), std::string(300, 'n'));
        ASSERT_EQ(s.LogbookClose(), 0);
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    ASSERT_GT(good.size(), 4096);
    // A fixed seed: the same draws come in every run, so a failure can be repeated.
    QRandomGenerator rng(41);
    int refused = 0;
    const std::string copy = (dir.path() + QStringLiteral("/damaged.sqlite")).toStdString();
    for (int k = 0; k < 1000; ++k) {
        QByteArray bad = good;
        // 1 to 8 bytes are changed in each copy. For odd k they lie anywhere in the file; for even
        // k within the first 120 bytes of some page of 4096.
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i) {
            // Half the damage lands in the header and page headers, where it shows.
            const int at = (k % 2) ? int(rng.bounded(quint32(bad.size()))) : int(rng.bounded(120u)) + 4096 * int(rng.bounded(quint32(bad.size() / 4096)));
            // The value XORed in is 1 to 255 and never 0, so each flip really changes its byte.
            bad[at] = char(bad[at] ^ char(1 + rng.bounded(255)));
        }
        QFile::remove(QString::fromStdString(copy));
        QFile g(QString::fromStdString(copy));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bad);
        g.close();
        LogbookStore s;
        const std::int16_t rc = s.LogbookOpen(copy);
        // Damage may be refused with either code or go unnoticed; anything else, a crash above
        // all, fails the test.
        ASSERT_TRUE(rc == 0 || rc == 7529 || rc == 8593) << rc;
        if (rc == 0) {
            // Damage the check does not see (inside a text) still reads without a crash.
            LogbookEntry filter = vur::EmptyLogbookFilter();
            std::vector<std::int32_t> ids(vur::kLogbookMaxListed);
            std::vector<double> dates(vur::kLogbookMaxListed);
            std::int32_t n = 0;
            // Called directly because list() expects 0. In a damaged file the list may fail, and
            // then n says how many ids to try.
            s.LogbookListEntries(filter, ids.data(), dates.data(), n);
            for (int i = 0; i < n; ++i) {
                std::int16_t r;
                // Passing `r` keeps lookup() from demanding success; its value does not matter
                // here.
                lookup(s, ids[std::size_t(i)], &r);
            }
        } else {
            ++refused;
        }
    }
    // Guards the test itself: if hardly any copy were refused, the damage would not be reaching
    // what the store checks.
    EXPECT_GT(refused, 300);
}

namespace {

// The names in a folder, sorted: what a failed opening must leave as it found.
std::vector<std::string> namesIn(const QString &folder)
{
    std::vector<std::string> names;
    // Hidden and special files count as well, or a leftover with such a name would go unseen.
    for (const QString &n : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(n.toStdString());
    return names;
}

// A missing file reads as "<missing>", so a comparison of before and after also holds for a file
// that was never there, and fails when one appears or goes.
QByteArray bytesOf(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The ASSERTs leave only this helper, not the test that called it, and GoogleTest allows them only
// in functions that return nothing. The helpers that return bytes use EXPECT for that reason.
void writeBytes(const std::string &path, const QByteArray &bytes)
{
    QFile::remove(QString::fromStdString(path));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A logbook of 40 entries with long notes (several pages), closed.
QByteArray goodLogbook(const std::string &path)
{
    LogbookStore s;
    EXPECT_EQ(s.LogbookOpen(path), 0);
    for (int i = 0; i < 40; ++i)
        add(s, makeEntry(i, "observer " + std::to_string(i), "NGC " + std::to_string(i)), std::string(300, 'n'));
    // Closed before the bytes are read, so that the one file holds the whole logbook.
    EXPECT_EQ(s.LogbookClose(), 0);
    return bytesOf(path);
}

// A SQLite database of `sql`'s making.
QByteArray databaseOf(const std::string &path, const char *sql)
{
    // An older file has to go first, or CREATE TABLE would meet the table of the last call.
    QFile::remove(QString::fromStdString(path));
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return bytesOf(path);
}

} // namespace

// A file in the logbook's place that opens but is no logbook, a damaged or cut logbook, or one a
// later version wrote: refused with what it is (never an error number of 0 with nothing
// else, which sends the user to check a path that is right), the file as it was, and no
// file of SQLite's left beside it; files the user had beside a file that is no database
// stay, whatever their names.
TEST_F(LogbookStoreTest, ARefusedLogbookSaysWhatItIsAndLeavesNothingBeside)
{
    // A folder apart from the scratch database, so that its list of names shows only what belongs
    // to the row under test.
    const QString folder = dir.filePath(QStringLiteral("rows"));
    QDir().mkpath(folder);
    const std::string logbook = (folder + QStringLiteral("/Logbook.sqlite")).toStdString();
    const QByteArray good = goodLogbook(logbook);
    // More than 8 pages, so the page wiped below exists and half of the file is still several
    // pages long.
    ASSERT_GT(good.size(), 8 * 4096);
    const std::string scratch = (dir.path() + QStringLiteral("/other.sqlite")).toStdString();
    QByteArray zeroedPage = good;
    // Wipes the fourth page and leaves the header and the length of the file as they were.
    std::memset(zeroedPage.data() + 3 * 4096, 0, 4096);
    // SQLite's header takes 100 bytes, so 60 end within it.
    QByteArray cutHeader = good.left(60);
    // The bytes to put in the logbook's place and the fault the store has to name for them.
    struct Row {
        const char *name;
        QByteArray bytes;
        vur::LogbookFault fault;
        bool leftJournals = false; // files named as SQLite's journals beside it
    };
    // The row of the later version has no bytes: its file is made in the loop, from the good
    // logbook with a higher user_version.
    const Row rows[] = {
        {"a text file", QByteArray("Ceci n'est pas un journal.\r\n").repeated(200), vur::LogbookFault::NotALogbook},
        {"another program's database", databaseOf(scratch, "CREATE TABLE stars(name TEXT, mag REAL);"
                                                           "INSERT INTO stars VALUES('Vega', 0.03);"),
         vur::LogbookFault::NotALogbook},
        {"a logbook cut in its header", cutHeader, vur::LogbookFault::Damaged},
        {"a logbook cut in half", good.left(good.size() / 2), vur::LogbookFault::Damaged},
        {"a logbook with a page wiped", zeroedPage, vur::LogbookFault::Damaged},
        {"a logbook of a later version", QByteArray(), vur::LogbookFault::Newer},
        {"a text file with files of the journals' names beside it",
         QByteArray("Ceci n'est pas un journal.\r\n").repeated(200), vur::LogbookFault::NotALogbook, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The folder is made anew, so nothing a former row left can pass for this row's.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (row.fault == vur::LogbookFault::Newer) {
            writeBytes(logbook, good);
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(logbook.c_str(), &db), SQLITE_OK);
            sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else {
            writeBytes(logbook, row.bytes);
        }
        if (row.leftJournals) {
            // SQLite uses these names beside a database and may delete or overwrite such files
            // when it opens or closes one. Here they are the user's and must stay byte for byte.
            writeBytes(logbook + "-wal", QByteArray("the user's own notes"));
            writeBytes(logbook + "-shm", QByteArray(32768, '\0'));
        }
        const QByteArray before = bytesOf(logbook);
        const QByteArray walBefore = bytesOf(logbook + "-wal"), shmBefore = bytesOf(logbook + "-shm");
        const std::vector<std::string> namesBefore = namesIn(folder);
        LogbookStore s;
        EXPECT_EQ(s.LogbookOpen(logbook), 7529);
        // The system reported no error, so the reason has to come from LastOpenFault().
        EXPECT_EQ(s.LastFileError(), 0);
        EXPECT_EQ(int(s.LastOpenFault()), int(row.fault));
        EXPECT_EQ(namesIn(folder), namesBefore);
        EXPECT_EQ(bytesOf(logbook), before) << "the refused file was changed";
        EXPECT_EQ(bytesOf(logbook + "-wal"), walBefore);
        EXPECT_EQ(bytesOf(logbook + "-shm"), shmBefore);
    }
    // The other side: the good logbook opens as it always did.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeBytes(logbook, good);
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(logbook), 0);
    // A successful opening reports no fault.
    EXPECT_EQ(int(s.LastOpenFault()), int(vur::LogbookFault::None));
    EXPECT_EQ(list(s).size(), 40u);
}

// Damage anywhere, many draws: every copy refused says why (the system's reason or what the
// file is) and leaves nothing of SQLite's beside it.
TEST_F(LogbookStoreTest, EveryRefusedDamagedCopySaysWhyAndLeavesNothingBeside)
{
    const QByteArray good = goodLogbook(path);
    // The good logbook lies outside this folder, so after a refusal the copy must be the only name
    // in it.
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QDir().mkpath(folder);
    const std::string copy = (folder + QStringLiteral("/Logbook.sqlite")).toStdString();
    QRandomGenerator rng(108);
    int refused = 0, silent = 0, leftBehind = 0;
    for (int k = 0; k < 400; ++k) {
        QByteArray bad = good;
        // Of every four draws one cuts the file to a random length, possibly 0. The other three
        // change bytes: the two even ones near the start of a page, the odd one anywhere.
        if (k % 4 == 3) {
            bad.truncate(int(rng.bounded(quint32(good.size()))));
        } else {
            const int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i) {
                const int at = (k % 2) ? int(rng.bounded(quint32(bad.size())))
                                       : int(rng.bounded(120u)) + 4096 * int(rng.bounded(quint32(bad.size() / 4096)));
                bad[at] = char(bad[at] ^ char(1 + rng.bounded(255)));
            }
        }
        writeBytes(copy, bad);
        LogbookStore s;
        const std::int16_t rc = s.LogbookOpen(copy);
        // Damage inside a text may go unnoticed. Such a copy is no refusal and does not count.
        if (rc == 0) {
            s.LogbookClose();
            QFile::remove(QString::fromStdString(copy));
            continue;
        }
        ++refused;
        // A refusal is silent when it gives neither an error of the system nor a fault of the
        // file.
        if (s.LastFileError() == 0 && s.LastOpenFault() == vur::LogbookFault::None)
            ++silent;
        if (namesIn(folder) != std::vector<std::string>{"Logbook.sqlite"})
            ++leftBehind;
        // Clears leftovers away, so that each is counted once, for the copy that caused it.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    EXPECT_GT(refused, 100);
    EXPECT_EQ(silent, 0) << "of " << refused << " refused copies";
    EXPECT_EQ(leftBehind, 0) << "of " << refused << " refused copies";
}

// A logbook refused on a full disk, new or one the user had: nothing of the failed opening's
// is left (no empty logbook, no journal files), the user's logbook is as it was, the reason
// is the full disk.
TEST_F(LogbookStoreTest, AFailedOpeningOnAFullDiskLeavesNothingOfItsOwn)
{
    const QByteArray good = goodLogbook(path);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "the user's logbook" : "a new logbook");
        const QString folder = dir.filePath(existing ? QStringLiteral("full-existing") : QStringLiteral("full-new"));
        qor::test::FullDisk disk(folder);
        // Skipping ends the whole test, not only this round.
        if (!disk.held())
            GTEST_SKIP() << "no file system can be mounted here";
        const std::string logbook = (folder + QStringLiteral("/Logbook.sqlite")).toStdString();
        // The user's logbook has to be written before the disk is filled; afterwards there is no
        // room for it.
        if (existing)
            writeBytes(logbook, good);
        ASSERT_TRUE(disk.fill());
        // Listed after filling, so that whatever filled the disk belongs to the state that must be
        // kept.
        const std::vector<std::string> namesBefore = namesIn(folder);
        LogbookStore s;
        const std::int16_t rc = s.LogbookOpen(logbook);
        EXPECT_NE(rc, 0);
        EXPECT_EQ(s.LastFileError(), ENOSPC);
        EXPECT_EQ(namesIn(folder), namesBefore);
        if (existing) {
            EXPECT_EQ(bytesOf(logbook), good);
        }
    }
}

// A backup and an export that fail on a full disk leave nothing beside the target: neither the
// writer's temporary file nor SQLite's journal of it; an older backup stays as it was.
TEST_F(LogbookStoreTest, AFailedBackupOrExportOnAFullDiskLeavesNothingBeside)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    // The notes alone come to 400000 characters, so neither copy could slip into a few bytes left
    // free.
    for (int i = 0; i < 200; ++i)
        add(s, makeEntry(i, "observer " + std::to_string(i), "NGC " + std::to_string(i)), std::string(2000, 'n'));
    const QString folder = dir.filePath(QStringLiteral("full"));
    qor::test::FullDisk disk(folder, 192);
    if (!disk.held())
        GTEST_SKIP() << "no file system can be mounted here";
    const std::string backup = (folder + QStringLiteral("/Logbook.bak")).toStdString();
    // Written while there is still room; the failed backup has to leave it alone.
    writeBytes(backup, QByteArray("an older backup"));
    ASSERT_TRUE(disk.fill());
    const std::vector<std::string> before = namesIn(folder);
    EXPECT_EQ(s.LogbookBackup(backup), 9752);
    EXPECT_EQ(s.LastFileError(), ENOSPC);
    EXPECT_EQ(namesIn(folder), before);
    EXPECT_EQ(bytesOf(backup), QByteArray("an older backup"));
    const std::string exchange = (folder + QStringLiteral("/export.lgb")).toStdString();
    auto ids = list(s);
    // Where the full disk shows is left open: at opening, at some entry, or only at closing. One
    // of them has to fail.
    if (s.LogbookExportOpen(std::int32_t(ids.size()), exchange) == 0) {
        std::int16_t rc = 0;
        for (std::int32_t id : ids)
            if ((rc = s.LogbookExportEntry(id)) != 0)
                break;
        if (rc == 0)
            rc = s.LogbookExportClose();
        EXPECT_NE(rc, 0);
        // Gives up the export after a failure at an entry, when LogbookExportClose() was not
        // called; the folder is compared after that.
        s.LogbookExportAbort();
    }
    EXPECT_EQ(namesIn(folder), before);
}

// A child process adds and updates entries in a loop and reports each id once the call has
// returned; it is killed at random moments, also during imports and backups. What it
// acknowledged must be there afterwards, whole.
TEST_F(LogbookStoreTest, KilledWritersLoseNothingAcknowledged)
{
    // The children import this file again and again, so it is made once, before the first of them
    // starts.
    const std::string lgb = (dir.path() + QStringLiteral("/batch.lgb")).toStdString();
    {
        LogbookStore s;
        ASSERT_EQ(s.LogbookOpen((dir.path() + QStringLiteral("/src.sqlite")).toStdString()), 0);
        for (int i = 0; i < 200; ++i)
            add(s, makeEntry(5000 + i, "batch", "B" + std::to_string(i)), std::string(200, 'b'));
        ASSERT_EQ(s.LogbookExportOpen(200, lgb), 0);
        for (std::int32_t id : list(s))
            ASSERT_EQ(s.LogbookExportEntry(id), 0);
        ASSERT_EQ(s.LogbookExportClose(), 0);
    }
    // id -> the update round acknowledged last (0 = added only).
    std::map<std::int32_t, int> acked;
    QRandomGenerator rng(7);
    const std::string backupPath = (dir.path() + QStringLiteral("/backup.sqlite")).toStdString();
    // All runs write to the same logbook and `acked` is never emptied, so each check also covers
    // what the earlier runs acknowledged.
    for (int run = 0; run < 100; ++run) {
        // Carries the acknowledgements. What is in a pipe outlives the process that wrote it, so
        // nothing reported is lost with the kill.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // No store and no SQLite connection is open in the parent here: SQLite forbids carrying
        // one across a fork.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            LogbookStore s;
            if (s.LogbookOpen(path) != 0)
                _exit(3);
            for (int round = 1;; ++round) {
                LogbookEntry e = makeEntry(round, "writer " + std::to_string(run), "T" + std::to_string(round));
                std::vector<char> notes(vur::kLogbookNotesSize);
                vur::SetLogbookFieldText(notes.data(), notes.size(), "round " + std::to_string(round));
                std::int32_t id = 0;
                if (s.LogbookAddEntry(e, notes.data(), id) != 0)
                    _exit(4);
                char line[64];
                int len = std::snprintf(line, sizeof line, "A %d\n", id);
                // Written only after the call has returned, so a line never promises more than was
                // done. A write this short goes into a pipe in one piece, and a kill cannot leave
                // half a line.
                if (write(fds[1], line, std::size_t(len)) != len)
                    _exit(5);
                vur::SetLogbookFieldText(e.targetName, "updated " + std::to_string(round));
                if (s.LogbookUpdateEntry(e, notes.data()) != 0)
                    _exit(6);
                len = std::snprintf(line, sizeof line, "U %d %d\n", id, round);
                if (write(fds[1], line, std::size_t(len)) != len)
                    _exit(7);
                // Imports in every 7th round and backups in every 11th, so that some kills fall
                // into them too.
                if (round % 7 == 0)
                    s.LogbookImportEntries(lgb);
                if (round % 11 == 0)
                    s.LogbookBackup(backupPath);
            }
        }
        // The parent has to close its own writing end, or the reading loop below would never see
        // the end of the pipe.
        close(fds[1]);
        // Waits between 2 and about 102 milliseconds, so the kill may come before the tables exist
        // or after many rounds.
        usleep(useconds_t(2000 + rng.bounded(100000)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // The child is meant to loop until killed. If it ended by itself, its exit code, 3 to 7,
        // tells which step failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << WEXITSTATUS(status);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, std::size_t(n));
        close(fds[0]);
        std::istringstream lines(out);
        std::string kind;
        // "A 5" sets entry 5 to 0 and a later "U 5 3" sets it to 3. The line of the add always
        // comes before that of the update.
        while (lines >> kind) {
            int id = 0, round = 0;
            if (kind == "A") {
                lines >> id;
                acked[id] = 0;
            } else {
                lines >> id >> round;
                acked[id] = round;
            }
        }
        // After each kill: the file checks whole and holds every acknowledged write.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        // For a whole database the check gives one row, "ok"; otherwise its rows describe the
        // damage.
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries WHERE observerName='batch'", -1, &st, nullptr)
            != SQLITE_OK) {
            // Killed before its tables were made: nothing was acknowledged either.
            sqlite3_finalize(st);
            sqlite3_close(db);
            ASSERT_TRUE(acked.empty());
            continue;
        }
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int batch = sqlite3_column_int(st, 0);
        // Only the import writes the observer "batch", so this count shows whether an import is
        // stored whole or not at all. Repeated imports must not raise it above 200.
        EXPECT_TRUE(batch == 0 || batch == 200) << "an import stored " << batch << " of 200";
        sqlite3_finalize(st);
        sqlite3_close(db);
        LogbookStore s;
        ASSERT_EQ(s.LogbookOpen(path), 0);
        for (const auto &[id, round] : acked) {
            std::int16_t rc = 0;
            const Read r = lookup(s, id, &rc);
            ASSERT_EQ(rc, 0) << "acknowledged entry " << id << " lost after run " << run;
            // With round 0 the name is not checked: the update may have been stored and the child
            // killed before it could report it.
            if (round > 0) {
                EXPECT_EQ(vur::LogbookFieldText(r.e.targetName), "updated " + std::to_string(round));
            }
        }
        s.LogbookClose();
        // There may be no backup yet, if no child has come as far as its 11th round.
        if (QFile::exists(QString::fromStdString(backupPath))) {
            LogbookStore b;
            EXPECT_EQ(b.LogbookOpen(backupPath), 0) << "a backup is whole or absent";
        }
    }
    EXPECT_GT(acked.size(), 10u) << "the writers acknowledged too little to show anything";
}

} // namespace

namespace {

// The record's bytes of a UTF-8 text, as the program writes them (vur/fieldtext.h).
std::string wire(const char *utf8, std::size_t width = 64) { return vur::Utf8ToFieldBytes(utf8, width, width - 1); }

} // namespace

// Texts beyond Windows-1252 (Greek letters, star signs) go through every call whole: stored,
// looked up, matched, listed as distinct values, exported and imported; texts of that code
// page alone keep their Windows-1252 bytes.
TEST_F(LogbookStoreTest, TextsBeyondWindows1252AreKeptThroughEveryCall)
{
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    // Greek and a star beside letters that Windows-1252 does have: the text as a whole must be
    // kept, not only part of it.
    const char *target = "ω Centauri ★ Œuvre";
    LogbookEntry a = makeEntry(10, wire("Ἀρίσταρχος"), wire(target));
    // The width has to be that of the field: 1024 for the weather, against 64 for the short
    // fields.
    vur::SetLogbookFieldText(a.weather, wire("☾ ≈ 21,3 mag/″²", 1024));
    const std::int32_t ia = add(s, a, wire("α, β, γ Cygni ✓", vur::kLogbookNotesSize));
    const std::int32_t ib = add(s, makeEntry(20, cp("Émile"), cp("Œuvre")));
    const Read r = lookup(s, ia);
    EXPECT_EQ(vur::LogbookFieldText(r.e.targetObject), target) << "UTF-8 bytes";
    EXPECT_EQ(vur::LogbookFieldText(r.e.observerName), "Ἀρίσταρχος");
    EXPECT_EQ(vur::LogbookFieldText(r.e.weather), "☾ ≈ 21,3 mag/″²");
    EXPECT_EQ(r.notes, "α, β, γ Cygni ✓");
    // \x8C is Œ in Windows-1252, so this text came back in its old bytes and not as UTF-8.
    EXPECT_EQ(vur::LogbookFieldText(lookup(s, ib).e.targetObject), "\x8Cuvre") << "Windows-1252 bytes";

    // The two entries hold their targets in different encodings, and "œuvre" has to find both. A
    // "?" would match if letters outside the code page had been replaced by question marks.
    const struct {
        const char *name;
        const char *targetText;
        std::vector<std::int32_t> expected;
    } filters[] = {{"Greek letter", "ω", {ia}},
                   {"folded Latin letters beside a star sign", "CENTAURI ★", {ia}},
                   {"Œ folds, in either kind of text", "œuvre", {ia, ib}},
                   {"no question mark stands for a lost letter", "?", {}}};
    for (const auto &f : filters) {
        LogbookEntry filter = vur::EmptyLogbookFilter();
        vur::SetLogbookFieldText(filter.targetObject, wire(f.targetText));
        EXPECT_EQ(list(s, filter), f.expected) << f.name;
    }
    EXPECT_TRUE(s.LogbookLookupName(wire("ω CENTAURI ★ ŒUVRE")));
    EXPECT_TRUE(s.LogbookLookupName(cp("ŒUVRE")));
    // This is how the name would read if its Greek letter and its star had been lost.
    EXPECT_FALSE(s.LogbookLookupName(cp("? Centauri ? Œuvre")));

    std::vector<char> buf(vur::kLogbookValuesSize);
    std::int32_t n = 0;
    ASSERT_EQ(s.LogbookListValuesStr("observerName", buf.data(), std::int32_t(buf.size()), n), 0);
    EXPECT_EQ(n, 2);
    // The buffer is decoded in one go, so the two names must stand in it in one encoding, though
    // the entries hold them in different ones.
    EXPECT_EQ(vur::FieldBytesToUtf8(buf.data(), false), "Émile\tἈρίσταρχος");

    const std::string file = (dir.path() + QStringLiteral("/greek.lgb")).toStdString();
    ASSERT_EQ(s.LogbookExportOpen(2, file), 0);
    ASSERT_EQ(s.LogbookExportEntry(ia), 0);
    ASSERT_EQ(s.LogbookExportEntry(ib), 0);
    ASSERT_EQ(s.LogbookExportClose(), 0);
    LogbookStore t;
    ASSERT_EQ(t.LogbookOpen((dir.path() + QStringLiteral("/other.sqlite")).toStdString()), 0);
    int added = 0;
    ASSERT_EQ(t.LogbookImportEntries(file, nullptr, &added), 0);
    ASSERT_EQ(added, 2);
    // The first entry starts at 10 and was exported first, so it is got[0].
    const auto got = list(t);
    ASSERT_EQ(got.size(), 2u);
    const Read back = lookup(t, got[0]);
    EXPECT_EQ(vur::LogbookFieldText(back.e.targetObject), target);
    EXPECT_EQ(vur::LogbookFieldText(back.e.observerName), "Ἀρίσταρχος");
    EXPECT_EQ(r.notes, back.notes);
    EXPECT_EQ(vur::LogbookFieldText(lookup(t, got[1]).e.targetObject), "\x8Cuvre");
}

// The database holds UTF-8 as it always did, and the target keys of Windows-1252 texts stay
// the bytes earlier versions stored: a file of theirs reads and finds as before.
TEST_F(LogbookStoreTest, StoredTextsAndKeysOfEarlierFilesAreUnchanged)
{
    {
        LogbookStore s;
        ASSERT_EQ(s.LogbookOpen(path), 0);
        add(s, makeEntry(1, cp("Émile"), cp("Œuvre d'Ève")));
        add(s, makeEntry(2, "Ann", wire("ω Cen")));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // Three columns for each entry in the order of ids: rows[0] to rows[2] belong to the first,
    // rows[3] to rows[5] to the second.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT observerName, targetObject, targetObjectKey FROM entries ORDER BY id", -1,
                                 &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    // The bytes are taken with their length and not as text, because the keys hold Windows-1252
    // bytes that are not valid UTF-8.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c)
            rows.emplace_back(reinterpret_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_EQ(rows.size(), 6u);
    // Came in as Windows-1252 and is stored as UTF-8; only the key keeps the bytes of the code
    // page.
    EXPECT_EQ(rows[0], "Émile");
    EXPECT_EQ(rows[1], "Œuvre d'Ève");
    EXPECT_EQ(rows[2], "\x9Cuvre d'\xE8ve") << "the folded Windows-1252 key";
    EXPECT_EQ(rows[4], "ω Cen");
    // A text beyond Windows-1252 has its key in folded UTF-8 behind a capital U. Folding gives
    // small letters, so the U sets such keys apart from the others.
    EXPECT_EQ(rows[5], "Uω cen");
    LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(path), 0);
    EXPECT_TRUE(s.LogbookLookupName(cp("ŒUVRE D'ÈVE")));
    EXPECT_TRUE(s.LogbookLookupName(wire("ω CEN")));
    // The first entry of a new table has id 1. Its text is UTF-8 in the file but is handed out in
    // Windows-1252 again.
    EXPECT_EQ(vur::LogbookFieldText(lookup(s, 1).e.targetObject), cp("Œuvre d'Ève"));
}

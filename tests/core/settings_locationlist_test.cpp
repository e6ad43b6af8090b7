/*
 * Checks how place lists are read from disk and how a chosen place reaches the parameter store. A
 * test builds a Fixture, puts a user.loc and a vur.loc (or something unreadable in their place) in
 * its folders, and calls load(). It then compares the resulting list with the boxes that the
 * recording sink collected. User places come ahead of the supplied ones, and places are numbered
 * from 1, so place n is entries[n - 1]. The last test hands a loaded list on to SelectLocation and
 * reads the store back.
 */
#include "core/settings/locationlist.h"
#include "core/fileio.h"
#include "core/textcodec.h"
#include "support/ordinaryrights.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace qor::core;

namespace {

// Gives a test or a table row its own temporary folder tree, so no list file left by one row can
// be found by the next. The member order matters: messages is built from texts and sink, so both
// must be declared before it.
struct Fixture {
    QTemporaryDir dir;
    UiTexts texts;
    RecordingMessageSink sink;
    Messages messages{texts, sink};
    LocationSources sources;
    LocationList list;

    Fixture()
    {
        sources.documentsFolder = dir.filePath(QStringLiteral("docs"));
        sources.workFolder = dir.filePath(QStringLiteral("work"));
        sources.catalogPath = dir.filePath(QStringLiteral("catalog"));
        // The folders have to exist before write() is called, because QFile creates a file but not
        // its missing parent folders.
        for (const QString &f : {sources.documentsFolder, sources.workFolder, sources.catalogPath})
            QDir().mkpath(f);
    }
    // Stores the text as Windows-1252, so a degree sign becomes one byte. ASSERT_TRUE leaves only
    // this function on failure: the calling test is marked failed but carries on.
    void write(const QString &folder, const char *name, const QString &text)
    {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encodeWindows1252(text));
    }
    void load() { LoadLocations(list, sources, messages); }
    // Collects the texts of the recorded boxes, so that a failed check can print what was actually
    // said.
    QStringList boxTexts() const
    {
        QStringList t;
        for (const auto &b : sink.boxes())
            t << b.text;
        return t;
    }
};

// Holds one valid supplied line, already ended by CR LF, so further lines can be appended
// directly. It has six fields; a user line may carry a seventh, the shortcut.
const QString kParis = QStringLiteral("Paris,France,48 50 11 N,2 20 14 E,35,gmt+1\r\n");

} // namespace

TEST(LocationList, ReadsBothFormsUserPlacesFirst)
{
    Fixture f;
    // Uses the form with degree signs, blanks before the country, a fractional zone and the
    // shortcut field. The comment line must yield no place and no message.
    f.write(f.sources.documentsFolder, "user.loc",
            QStringLiteral("# mes lieux\r\nJardin,  France,43°55'50.5\"N,5°42'47\"W,650,UTC-5.5,3\r\n"));
    f.write(f.sources.catalogPath, "vur.loc",
            QStringLiteral("# lieux\r\n") + kParis + QStringLiteral("Sydney,Australie,33 52 4 S,151 12 36 E,58,GMT+10\r\n"));
    f.load();
    EXPECT_TRUE(f.sink.boxes().empty()) << f.boxTexts().join(u'|').toStdString();
    ASSERT_EQ(f.list.count(), 3);
    const LocationEntry &j = f.list.entries[0];
    EXPECT_EQ(j.name, QStringLiteral("Jardin"));
    EXPECT_EQ(j.country, QStringLiteral("France"));
    EXPECT_EQ(j.latitudeDegrees, 43);
    EXPECT_EQ(j.latitudeMinutes, 55);
    EXPECT_DOUBLE_EQ(j.latitudeSeconds, 50.5);
    EXPECT_TRUE(j.north);
    EXPECT_EQ(j.longitudeDegrees, 5);
    EXPECT_FALSE(j.east);
    EXPECT_EQ(j.altitude, 650);
    EXPECT_DOUBLE_EQ(j.timeZone, -5.5);
    EXPECT_FALSE(f.list.entries[2].north);
    EXPECT_DOUBLE_EQ(f.list.entries[2].timeZone, 10.0);
    // The shortcut field counts from 1 and the array from 0, so the 3 on Jardin's line lands in
    // shortcuts[2]. The value stored there is the place number, 1 for the first entry; a free slot
    // holds -1.
    EXPECT_EQ(f.list.shortcuts[2], 1);
    EXPECT_EQ(f.list.shortcuts[0], -1);
    EXPECT_EQ(f.list.userLocationFile, QDir(f.sources.documentsFolder).filePath(QStringLiteral("user.loc")));
    // UI text 422 comes ahead of the places, so item n of this list is place number n.
    EXPECT_EQ(predefinedLocationItems(f.list, f.texts),
              (QStringList{f.texts.text(422), "Jardin (France)", "Paris (France)", "Sydney (Australie)"}));
}

// Only the first user.loc found is read. With a file in all three folders the count is still 2,
// one user place and Paris, which shows that the lists are not merged.
TEST(LocationList, UserFileIsLookedForInDocumentsThenWorkThenData)
{
    struct Row {
        const char *name;
        bool inDocs, inWork, inData;
        const char *expectedPlace; // nullptr: no user place
    };
    const Row rows[] = {
        {"none", false, false, false, nullptr},
        {"documentsBeforeWork", true, true, true, "Docs"},
        {"workBeforeData", false, true, true, "Work"},
        {"dataLast", false, false, true, "Data"},
    };
    for (const Row &row : rows) {
        Fixture f;
        // Builds a valid line whose name tells which folder it came from.
        auto line = [](const char *n) { return QString::fromLatin1(n) + QStringLiteral(",F,1 0 0 N,1 0 0 E,0,gmt\r\n"); };
        if (row.inDocs)
            f.write(f.sources.documentsFolder, "user.loc", line("Docs"));
        if (row.inWork)
            f.write(f.sources.workFolder, "user.loc", line("Work"));
        if (row.inData)
            f.write(f.sources.catalogPath, "user.loc", line("Data"));
        f.write(f.sources.catalogPath, "vur.loc", kParis);
        f.load();
        EXPECT_TRUE(f.sink.boxes().empty()) << row.name;
        if (!row.expectedPlace) {
            EXPECT_TRUE(f.list.userLocationFile.isEmpty()) << row.name;
            ASSERT_EQ(f.list.count(), 1) << row.name;
        } else {
            ASSERT_EQ(f.list.count(), 2) << row.name;
            EXPECT_EQ(f.list.entries[0].name, QString::fromLatin1(row.expectedPlace)) << row.name;
        }
    }
}

TEST(LocationList, BadLinesAreReportedWithTheirNumber)
{
    struct Row {
        const char *name;
        // When true, the tested line goes into user.loc and vur.loc holds just Paris; when false,
        // it goes into vur.loc and there is no user.loc.
        bool userFile;
        QString line;
        int text;       // UI text of the message, 0 for none
        bool kept;      // the place is in the list
        bool endsLoad;  // the lines after it are not read
    };
    // The text depends on the fault and on the file. A wrong field count gives 421 in the data
    // file and 6134 in the user file; a bad value gives 6135 or 6136. A latitude with no
    // separators gives 421 in either file and ends the load. Limits are tested on both sides where
    // it matters: longitude 180 passes and 181 fails, zone +12 passes and +13 fails. An altitude
    // of 40000 exceeds the signed 16-bit maximum of 32767 and must be refused, not wrapped to a
    // negative height.
    const Row rows[] = {
        {"good", false, "A,B,48 50 11 N,2 20 14 E,35,gmt+1", 0, true, false},
        {"degreeFormEqualsBlankForm", false, "A,B,48°50'11\"N,2°20'14\"E,35,GMT+1", 0, true, false},
        {"gmtAloneIsZero", false, "A,B,48 50 11 N,2 20 14 E,35,gmt", 0, true, false},
        {"utcUpperCase", false, "A,B,48 50 11 N,2 20 14 E,35,UTC+12", 0, true, false},
        {"emptyLine", false, "", 421, false, false},
        {"dataFileFiveFields", false, "A,B,48 50 11 N,2 20 14 E,35", 421, false, false},
        {"dataFileSevenFields", false, "A,B,48 50 11 N,2 20 14 E,35,gmt,1", 421, false, false},
        {"userFileFiveFields", true, "A,B,48 50 11 N,2 20 14 E,35", 6134, false, false},
        {"userShortcutOutOfRangeKept", true, "A,B,48 50 11 N,2 20 14 E,35,gmt,12", 0, true, false},
        {"lowerCaseHemisphere", false, "A,B,48 50 11 n,2 20 14 E,35,gmt", 6135, false, false},
        {"userLowerCaseHemisphere", true, "A,B,48 50 11 n,2 20 14 E,35,gmt", 6136, false, false},
        {"blankInDegreeForm", false, "A,B,48° 50'11\"N,2 20 14 E,35,gmt", 6135, false, false},
        {"latitudeAbove90", false, "A,B,91 0 0 N,2 20 14 E,35,gmt", 6135, false, false},
        {"longitude180", false, "A,B,0 0 0 N,180 0 0 W,35,gmt", 0, true, false},
        {"longitudeAbove180", false, "A,B,0 0 0 N,181 0 0 W,35,gmt", 6135, false, false},
        {"minutes60", false, "A,B,48 60 0 N,2 20 14 E,35,gmt", 6135, false, false},
        {"seconds60", false, "A,B,48 50 60 N,2 20 14 E,35,gmt", 6135, false, false},
        {"secondsNotANumber", false, "A,B,48 50 1;5 N,2 20 14 E,35,gmt", 6135, false, false},
        {"negativeDegrees", false, "A,B,-4 50 11 N,2 20 14 E,35,gmt", 6135, false, false},
        {"altitudeNotANumber", false, "A,B,48 50 11 N,2 20 14 E,haut,gmt", 6135, false, false},
        {"zoneBeyond12", false, "A,B,48 50 11 N,2 20 14 E,35,gmt+13", 6135, false, false},
        {"zoneWord", false, "A,B,48 50 11 N,2 20 14 E,35,cet", 6135, false, false},
        {"latitudeWithoutSeparators", false, "A,B,48.85,2 20 14 E,35,gmt", 421, false, true},
        {"userLatitudeWithoutSeparators", true, "A,B,48.85,2 20 14 E,35,gmt", 421, false, true},
        {"altitudeBeyond16Bits", false, "A,B,48 50 11 N,2 20 14 E,40000,gmt", 6135, false, false},
        {"userDegreesBeyond16Bits", true, "A,B,70000 50 11 N,2 20 14 E,35,gmt", 6136, false, false},
        {"userMinutesBeyond16Bits", true, "A,B,48 99999 11 N,2 20 14 E,35,gmt", 6136, false, false},
    };
    for (const Row &row : rows) {
        Fixture f;
        // The tested line is the third one, between two good places and after a comment. The
        // message must therefore say 3, which proves that comment lines are counted too.
        const QString text = QStringLiteral("Avant,F,1 0 0 N,1 0 0 E,0,gmt\r\n# commentaire\r\n") + row.line +
                             QStringLiteral("\r\nApres,F,1 0 0 N,1 0 0 E,0,gmt\r\n");
        f.write(f.sources.catalogPath, "vur.loc", row.userFile ? kParis : text);
        if (row.userFile)
            f.write(f.sources.documentsFolder, "user.loc", text);
        f.load();
        QStringList names;
        for (const auto &e : f.list.entries)
            names << e.name;
        // contains() compares whole strings, so "A" is not matched by Avant or Apres.
        const bool kept = names.contains(QStringLiteral("A"));
        EXPECT_EQ(kept, row.kept) << row.name;
        EXPECT_TRUE(names.contains(QStringLiteral("Avant"))) << row.name;
        EXPECT_EQ(names.contains(QStringLiteral("Apres")), !row.endsLoad) << row.name;
        // Paris stands only in the data file here, so its absence shows that a line ending the
        // load in user.loc also keeps vur.loc from being read.
        if (row.userFile) {
            EXPECT_EQ(names.contains(QStringLiteral("Paris")), !row.endsLoad) << row.name << ": data file read";
        }
        if (row.text == 0) {
            EXPECT_TRUE(f.sink.boxes().empty()) << row.name;
        } else {
            // An ASSERT rather than an EXPECT, because boxes()[0] below needs an element to exist.
            ASSERT_EQ(f.sink.boxes().size(), 1u) << row.name;
            const QString path = row.userFile ? QDir(f.sources.documentsFolder).filePath(QStringLiteral("user.loc"))
                                              : QDir(f.sources.catalogPath).filePath(QStringLiteral("vur.loc"));
            EXPECT_EQ(f.sink.boxes()[0].text,
                      f.texts.text(row.text) + kCrLf + QStringLiteral("3") + kCrLf + QDir::toNativeSeparators(path))
                << row.name;
            EXPECT_EQ(f.sink.boxes()[0].icon, MessageIcon::Error) << row.name;
        }
    }
}

TEST(LocationList, ManyBadLinesGiveOneMessageAndTheGoodLinesStay)
{
    Fixture f;
    QString user;
    // Makes a cycle of four lines: wrong field count, altitude out of range, lower-case
    // hemisphere, good place. Of 80 lines, 20 are good and 60 are bad.
    for (int i = 1; i <= 80; ++i) {
        if (i % 4 == 0)
            user += QStringLiteral("Bon%1,F,1 0 0 N,1 0 0 E,0,gmt\r\n").arg(i);
        else if (i % 4 == 1)
            user += QStringLiteral("pas un lieu\r\n");
        else if (i % 4 == 2)
            user += QStringLiteral("Haut,F,1 0 0 N,1 0 0 E,99999,gmt\r\n");
        else
            user += QStringLiteral("Nord,F,1 0 0 n,1 0 0 E,0,gmt\r\n");
    }
    f.write(f.sources.documentsFolder, "user.loc", user);
    f.write(f.sources.catalogPath, "vur.loc", kParis + QStringLiteral("\r\nx,y\r\n"));
    f.load();
    ASSERT_EQ(f.list.count(), 21) << "20 good user places and Paris";
    EXPECT_EQ(f.list.entries.front().name, QStringLiteral("Bon4"));
    EXPECT_EQ(f.list.entries.back().name, QStringLiteral("Paris"));
    ASSERT_EQ(f.sink.boxes().size(), 2u) << f.boxTexts().join(u'|').toStdString();
    const QString userPath = QDir::toNativeSeparators(QDir(f.sources.documentsFolder).filePath(QStringLiteral("user.loc")));
    EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(6134) + kCrLf + QStringLiteral("1, 2, 3, 5, 6, …") + kCrLf + userPath +
                                          QStringLiteral(" : 60 lignes ignorées"));
    const QString dataPath = QDir::toNativeSeparators(QDir(f.sources.catalogPath).filePath(QStringLiteral("vur.loc")));
    // Two bad lines fit within the listing, so there is no ellipsis, but the total is still given.
    // With a single bad line, as in the table test above, the message ends at the path.
    EXPECT_EQ(f.sink.boxes()[1].text,
              f.texts.text(421) + kCrLf + QStringLiteral("2, 3") + kCrLf + dataPath + QStringLiteral(" : 2 lignes ignorées"));
}

// Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so a
// loader that simply opened the path would hang the test. An unreadable user list must not cost
// the supplied places: Paris stays in the first row.
TEST(LocationList, AFifoOrAnEmptyFileInPlaceOfAListNeitherHangsNorCounts)
{
    struct Row {
        const char *name;
        bool userFifo;
        const char *data; // "fifo", "empty" or "paris"
        int places;
        int boxes; // the message that names the list that could not be read
    };
    const Row rows[] = {
        {"userFifo", true, "paris", 1, 1},
        {"dataFifo", false, "fifo", 0, 1},
        {"dataEmpty", false, "empty", 0, 1},
    };
    for (const Row &row : rows) {
        Fixture f;
        const QString dataPath = QDir(f.sources.catalogPath).filePath(QStringLiteral("vur.loc"));
        const QString userPath = QDir(f.sources.documentsFolder).filePath(QStringLiteral("user.loc"));
        if (row.userFifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(userPath).constData(), 0600), 0);
        }
        // Converted to QString so that the characters are compared; == on two const char pointers
        // would compare addresses.
        if (QString::fromLatin1(row.data) == u"fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(dataPath).constData(), 0600), 0);
        } else {
            f.write(f.sources.catalogPath, "vur.loc", QString::fromLatin1(row.data) == u"paris" ? kParis : QString());
        }
        f.load();
        EXPECT_EQ(f.list.count(), row.places) << row.name;
        ASSERT_EQ(int(f.sink.boxes().size()), row.boxes) << row.name;
        if (row.boxes) {
            EXPECT_TRUE(f.sink.boxes()[0].text.contains(row.userFifo ? userPath : dataPath)) << row.name;
        }
    }
}

// Whatever stands at the first user path settles the search, readable or not. The work folder's
// Jardin may appear only when nothing is there.
TEST(LocationList, AUserFileThatCannotBeReadIsSaidWithWhyAndTheSuppliedPlacesStay)
{
    struct Row {
        const char *name;
        // Puts what stands at the user's file path.
        std::function<void(const QString &path)> prepare;
        int reason; // the UI text of the reason, 0 for no box at all
    };
    const Row rows[] = {
        {"a FIFO", [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, 9340},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, 9340},
        {"a file over the list's bound",
         [](const QString &p) {
             QFile out(p);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             const QByteArray line = encodeWindows1252(kParis);
             // Writes whole lines until the size passes 1 MiB. The line has 44 bytes, so 23832
             // writes give 1048608 bytes, just over 1048576. The content is valid throughout,
             // which leaves size as the only reason to refuse it.
             for (qint64 written = 0; written <= (qint64(1) << 20); written += line.size())
                 out.write(line);
         },
         9342},
        {"a file its user may not read",
         [](const QString &p) {
             QFile out(p);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(encodeWindows1252(kParis));
             out.close();
             // Leaves the owner write permission alone, so the file is there but cannot be opened
             // for reading.
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         9303},
        {"a loop of links", [](const QString &p) { QFile::link(p, p); }, 9384},
        {"a link through a file",
         [](const QString &p) {
             // Makes an ordinary file and then a link whose target treats that file as a folder.
             // An existence check that follows links answers no for this row and for the loop, so
             // it could not tell them from a missing file.
             QFile out(p + QStringLiteral(".txt"));
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             QFile::link(p + QStringLiteral(".txt/user.loc"), p);
         },
         9385},
        {"an empty file", [](const QString &p) { QFile(p).open(QIODevice::WriteOnly); }, 0},
        {"none", [](const QString &) {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        const QString userPath = QDir(f.sources.documentsFolder).filePath(QStringLiteral("user.loc"));
        row.prepare(userPath);
        // A readable list of the work folder is not taken for the one the user put first.
        f.write(f.sources.workFolder, "user.loc", QStringLiteral("Jardin,France,43 55 50 N,5 42 47 E,650,gmt+1\r\n"));
        f.write(f.sources.catalogPath, "vur.loc", kParis);
        {
            // Permission bits do not stop root, so the unreadable file needs an ordinary user's
            // rights to be refused. The guard is confined to this block, after the files are
            // prepared and around the load alone. GTEST_SKIP returns from the test, so the
            // remaining rows are skipped as well.
            const qor::test::OrdinaryRights rights(f.dir.path());
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            f.load();
        }
        const bool none = QString::fromLatin1(row.name) == u"none";
        // With nothing at the user path, Jardin and Paris give 2. In the other rows only Paris is
        // left, even for the empty file, which counts as the user's list without causing a box.
        ASSERT_EQ(f.list.count(), none ? 2 : 1) << f.boxTexts().join(u'|').toStdString();
        EXPECT_EQ(f.list.entries.back().name, QStringLiteral("Paris"));
        if (!row.reason) {
            EXPECT_TRUE(f.sink.boxes().empty()) << f.boxTexts().join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(f.sink.boxes().size(), 1u) << f.boxTexts().join(u'|').toStdString();
        const QString said = f.sink.boxes()[0].text;
        EXPECT_TRUE(said.contains(userPath)) << said.toStdString();
        EXPECT_TRUE(said.contains(f.texts.text(row.reason))) << said.toStdString();
    }
}

TEST(LocationList, AtMost512PlacesAndTheLaterShortcutWins)
{
    Fixture f;
    QString user;
    // Places 10 and 20 both ask for shortcut 3; the others carry 0, which takes no slot and raises
    // no message.
    for (int i = 1; i <= 300; ++i)
        user += QStringLiteral("U%1,F,1 0 0 N,1 0 0 E,0,gmt,%2\r\n").arg(i).arg(i == 10 ? 3 : (i == 20 ? 3 : 0));
    QString data;
    for (int i = 1; i <= 300; ++i)
        data += QStringLiteral("D%1,F,1 0 0 N,1 0 0 E,0,gmt\r\n").arg(i);
    f.write(f.sources.documentsFolder, "user.loc", user);
    f.write(f.sources.catalogPath, "vur.loc", data);
    f.load();
    EXPECT_EQ(f.list.count(), 512);
    // The 300 user places go in first and leave 512 - 300 = 212 slots, so D212 is the last
    // supplied place kept.
    EXPECT_EQ(f.list.entries.back().name, QStringLiteral("D212"));
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("Le maximum est 512.")));
    // Slot 2 belongs to shortcut 3 and holds 20, because the later of the two claims replaces
    // place 10.
    EXPECT_EQ(f.list.shortcuts[2], 20);
}

// Neither list exists here, so the result is empty in both passes; the switch changes only whether
// the user is told.
TEST(LocationList, MissingDataFileSpeaksOnlyWhileLibraryMessagesAreOn)
{
    for (bool on : {true, false}) {
        Fixture f;
        f.sources.libraryMessagesOn = on;
        f.load();
        EXPECT_EQ(f.list.count(), 0);
        if (!on) {
            EXPECT_TRUE(f.sink.boxes().empty());
            continue;
        }
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(418) + kCrLf +
                                              QDir(f.sources.catalogPath).filePath(QStringLiteral("vur.loc")) +
                                              kCrLf + FileReadStatusText(f.texts, FileReadStatus::Missing) +
                                              kCrLf + f.texts.text(429));
    }
}

TEST(LocationList, UtfEightFileReadsToo)
{
    Fixture f;
    // Written without write(), which would encode the text as Windows-1252.
    QFile file(QDir(f.sources.catalogPath).filePath(QStringLiteral("vur.loc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("Besançon,France,47°14'59\"N,6°1'18\"E,307,gmt+1\r\n").toUtf8());
    // Closing flushes QFile's buffer, so the load finds the complete line on disk.
    file.close();
    f.load();
    ASSERT_EQ(f.list.count(), 1);
    // In UTF-8 the ç takes two bytes, C3 A7, which would read as "Ã§" in Windows-1252. The degree
    // sign also takes two, so a wrong decoding would put a stray character after the degrees as
    // well.
    EXPECT_EQ(f.list.entries[0].name, QStringLiteral("Besançon"));
    EXPECT_EQ(f.list.entries[0].longitudeMinutes, 1);
}

// Selects two places in opposite hemispheres, one after the other, so both flags must be written
// each time: a flag that was only ever set would keep its value from Paris.
TEST(LocationList, SelectLocationWritesTheSiteAndRecomputes)
{
    Fixture f;
    f.write(f.sources.catalogPath, "vur.loc",
            kParis + QStringLiteral("Sud,Chili,30 10 5.5 S,70 48 0 W,2400,gmt-4\r\n"));
    f.load();
    ParamStore store;
    // Set beforehand to show that choosing a place leaves summer time as it was; the list line has
    // no field for it.
    store.set(IntKey::Summer_time, 1);
    int recomputed = 0;
    // The number counts from 1, so 1 is Paris, entries[0]. The callback must run exactly once for
    // the selection, not once per stored value.
    SelectLocation(1, f.list, store, [&] { ++recomputed; });
    EXPECT_EQ(recomputed, 1);
    EXPECT_EQ(store.get(IntKey::Predef_loc), 1);
    EXPECT_EQ(store.get(IntKey::Longitude_east), 1);
    EXPECT_EQ(store.get(IntKey::Latitude_south), 0);
    EXPECT_EQ(store.get(IntKey::Longitude_d), 2);
    EXPECT_EQ(store.get(IntKey::Longitude_m), 20);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Longitude_s), 14.0);
    EXPECT_EQ(store.get(IntKey::Latitude_d), 48);
    EXPECT_EQ(store.get(IntKey::Latitude_m), 50);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Latitude_s), 11.0);
    EXPECT_EQ(store.get(IntKey::Altitude), 35);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Delta_gmt), 1.0);
    EXPECT_EQ(store.get(IntKey::Summer_time), 1);

    // Sud lies south and west, so Latitude_south goes from 0 to 1 and Longitude_east from 1 to 0.
    // Degrees stay positive in the list, and the flags carry the direction.
    SelectLocation(2, f.list, store, [&] { ++recomputed; });
    EXPECT_EQ(store.get(IntKey::Latitude_south), 1);
    EXPECT_EQ(store.get(IntKey::Longitude_east), 0);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Latitude_s), 5.5);
    EXPECT_DOUBLE_EQ(store.get(DblKey::Delta_gmt), -4.0);
    EXPECT_EQ(store.get(IntKey::Altitude), 2400);
}

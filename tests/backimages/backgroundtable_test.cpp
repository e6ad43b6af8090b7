// The background-image table: vur.bil read in its three layouts, written back in nine
// fields, the 64-entry limit, the cache copies and their names, and the failures.
#include "backimages/backgroundtable.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include "support/ordinaryrights.h"

#include <functional>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using qor::backimages::BackgroundLine;
using qor::backimages::BackgroundTable;
using qor::backimages::ParseBackgroundLine;
using qor::chart::BackgroundImageEntry;

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::vector<BackgroundImageEntry> entries;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    BackgroundTable table{entries, messages, [this] { return dir.path(); }};
    int next = 42;

    Fixture()
    {
        table.drawNumber = [this] { return next; };
        table.decimalSeparator = QLatin1Char('.');
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void writeList(const QByteArray &bytes) { qor::test::writeFile(path(QStringLiteral("vur.bil")), bytes); }
    QByteArray list() const { return qor::test::readFile(path(QStringLiteral("vur.bil"))); }
    QString picture(const QString &name, QRgb colour = qRgb(10, 20, 30))
    {
        QImage im(8, 4, QImage::Format_RGB32);
        im.fill(colour);
        const QString p = path(name);
        if (name.endsWith(QLatin1String(".pic"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".txt")))
            qor::test::writeFile(p, "PIC source " + name.toUtf8());
        else
            EXPECT_TRUE(im.save(p, "PNG"));
        return p;
    }
    int add(const QString &name, const QString &image, const QString &source = QString())
    {
        return table.AddBackgroundImage(name, image, source, 1.5f, -0.25f, 0.02f, 0.01f, 0, 1);
    }
};

} // namespace

TEST(BackgroundList, LinesOfEachLayout)
{
    struct Case {
        const char *line;
        bool ok;
        const char *source;
        float ra, fieldY, rotation;
        int visible;
    } cases[] = {
        {"M 42;/c/Img00001.jpg;/c/Img00001.pic;1.5;-0.1;0.02;0.01;0.3;0", true, "/c/Img00001.pic", 1.5f, 0.01f, 0.3f, 0},
        {"M 42;/c/Img00001.jpg;null;1,5;-0,1;0,02;0,01", true, "", 1.5f, 0.01f, 0, 1},
        {"M 42;/c/Img00001.jpg;NULL;1,5;-0,1;0,02;0,01", true, "NULL", 1.5f, 0.01f, 0, 1},
        {"M 42;  /c/Img00001.jpg;   1.5;  -0.1; 0.02;0.01", true, "", 1.5f, 0.01f, 0, 1},
        {"M 42;/c/a.jpg;null;1.5;-0.1;0.02;0.01;0;1;", false, "", 0, 0, 0, 0},  // trailing ";": ten fields
        {"", false, "", 0, 0, 0, 0},                                              // one field
        {"M 42;/c/a.jpg;null;1.5;x;0.02;0.01", false, "", 0, 0, 0, 0},            // no number
        {"M 42;/c/a.jpg;null;1.5;0;0.02;0.01;0;yes", false, "", 0, 0, 0, 0},      // visible no number
        {"M 42;/c/a.jpg;1.5;0;0.02", false, "", 0, 0, 0, 0},                      // five fields
        {"M 42;/c/a.jpg;null;inf;0;0.02;0.01", false, "", 0, 0, 0, 0},            // not written back
        {"M 42;/c/a.jpg;null;1;nan;0.02;0.01", false, "", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        BackgroundImageEntry e;
        EXPECT_EQ(ParseBackgroundLine(QString::fromUtf8(c.line), e), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(e.InUse, -1);
        EXPECT_EQ(e.Name, QStringLiteral("M 42"));
        EXPECT_EQ(e.CachedFile, QStringLiteral("/c/Img00001.jpg")) << c.line;
        EXPECT_EQ(e.SourceFile, QString::fromUtf8(c.source)) << c.line;
        EXPECT_FLOAT_EQ(e.CentreRA, c.ra) << c.line;
        EXPECT_FLOAT_EQ(e.CentreDE, -0.1f) << c.line;
        EXPECT_FLOAT_EQ(e.FieldHeight, c.fieldY) << c.line;
        EXPECT_FLOAT_EQ(e.Rotation, c.rotation) << c.line;
        EXPECT_EQ(e.Visible, c.visible) << c.line;
    }
}

TEST(BackgroundList, WrittenLineUsesTheSeparatorAndNull)
{
    BackgroundImageEntry e;
    e.Name = QStringLiteral("NGC 7000");
    e.CachedFile = QStringLiteral("/w/backimg/Img00042.png");
    e.CentreRA = 5.5f;
    e.CentreDE = -0.0875f;
    e.FieldWidth = 0.0001f / 4; // exponent form
    e.FieldHeight = 0.5f;
    e.Rotation = 0;
    e.Visible = 1;
    EXPECT_EQ(BackgroundLine(e, QLatin1Char(',')),
              QStringLiteral("NGC 7000;/w/backimg/Img00042.png;null;5,5;-0,0875;2,5E-05;0,5;0;1"));
    BackgroundImageEntry back;
    ASSERT_TRUE(ParseBackgroundLine(BackgroundLine(e, QLatin1Char(',')), back));
    EXPECT_FLOAT_EQ(back.FieldWidth, e.FieldWidth);
    EXPECT_TRUE(back.SourceFile.isEmpty());
}

TEST(BackgroundTable, MissingListGivesAnEmptyTableAndTheFirstAdditionWritesOneLine)
{
    Fixture f;
    f.table.LoadBackgroundImageList();
    EXPECT_EQ(f.table.count(), 0);
    EXPECT_TRUE(f.sink.boxes().empty());
    ASSERT_FALSE(QFileInfo(f.path(QStringLiteral("backimg"))).exists());
    const QString image = f.picture(QStringLiteral("survey.JPEG"));
    EXPECT_EQ(f.add(QStringLiteral("M 42"), image), 0);
    const QString cached = f.path(QStringLiteral("backimg/Img00042.peg"));
    EXPECT_TRUE(QFileInfo(cached).isFile());
    EXPECT_EQ(f.list(), "M 42;" + cached.toUtf8() + ";null;1.5;-0.25;0.02;0.01;0;1\r\n");
    // The user's file is not the chart's: removing it leaves the cached copy.
    QFile::remove(image);
    f.table.LoadBackgroundImageList();
    ASSERT_EQ(f.table.count(), 1);
    EXPECT_EQ(f.entries[0].CachedFile, cached);
    EXPECT_TRUE(f.sink.boxes().empty());
}

TEST(BackgroundTable, SeventyLinesLoadTheFirstSixtyFourSilently)
{
    Fixture f;
    QByteArray bytes = "# comment\r\n";
    for (int i = 0; i < 70; ++i)
        bytes += "img " + QByteArray::number(i) + ";/c/Img" + QByteArray::number(i) + ".png;null;1;0;0.1;0.1;0;1\r\n";
    f.writeList(bytes);
    f.table.LoadBackgroundImageList();
    EXPECT_EQ(f.table.count(), 64);
    EXPECT_EQ(f.entries[63].Name, QStringLiteral("img 63"));
    EXPECT_TRUE(f.sink.boxes().empty());
    ASSERT_TRUE(f.table.SaveBackgroundImageList());
    EXPECT_EQ(f.list().count("\r\n"), 64);
    // All slots used: nothing is added and no file is copied.
    EXPECT_EQ(f.add(QStringLiteral("more"), f.picture(QStringLiteral("a.png"))), -1);
    EXPECT_FALSE(QFileInfo(f.path(QStringLiteral("backimg/Img00042.png"))).exists());
}

TEST(BackgroundTable, ABadLineStopsReadingAndTheFileIsKeptBeside)
{
    Fixture f;
    const QByteArray bytes = "# list\r\n"
                             "a;/c/a.png;null;1;0;0.1;0.1;0;1\r\n"
                             " # not a comment\r\n"
                             "b;/c/b.png;null;1;0;0.1;0.1;0;1\r\n";
    f.writeList(bytes);
    f.table.LoadBackgroundImageList();
    ASSERT_EQ(f.table.count(), 1);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    const QString text = f.sink.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(f.texts.text(5114) + QStringLiteral("\r\n3\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("vur.bil.bak"))) << text.toStdString();
    // The next save writes only the table; the lines it lost are still in the copy.
    ASSERT_TRUE(f.table.SaveBackgroundImageList());
    EXPECT_EQ(f.list(), "a;/c/a.png;null;1;0;0.1;0.1;0;1\r\n");
    EXPECT_EQ(qor::test::readFile(f.path(QStringLiteral("vur.bil.bak"))), bytes);
}

// A list with a bad line read at every start: each copy goes under the next free backup
// name, and the older backups (earlier lists of the user's) stay as they were.
TEST(BackgroundTable, TheCopyOfAListWithABadLineNeverReplacesAnOlderBackup)
{
    const QByteArray older = "a;/c/older.png;null;1;0;0.1;0.1;0;1\r\n";
    const QByteArray older1 = "a;/c/older1.png;null;1;0;0.1;0.1;0;1\r\n";
    const QByteArray bad = "a;/c/a.png;null;1;0;0.1;0.1;0;1\r\n # not a comment\r\n";
    const struct {
        const char *name;
        QList<QByteArray> backups; // vur.bil.bak, vur.bil.bak.1... before the load
        const char *expected;      // where the copy goes
        bool copied;               // false: the same bytes are kept already
    } rows[] = {
        {"no backup", {}, "vur.bil.bak", true},
        {"an older backup", {older}, "vur.bil.bak.1", true},
        {"two older backups", {older, older1}, "vur.bil.bak.2", true},
        {"the same list kept already", {older, bad}, "vur.bil.bak.1", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.writeList(bad);
        for (int n = 0; n < row.backups.size(); ++n)
            qor::test::writeFile(f.path(QStringLiteral("vur.bil.bak") + (n ? QStringLiteral(".%1").arg(n) : QString())),
                                 row.backups[n]);
        f.table.LoadBackgroundImageList();
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        EXPECT_TRUE(f.sink.boxes()[0].text.endsWith(QDir::toNativeSeparators(f.path(QString::fromLatin1(row.expected)))))
            << f.sink.boxes()[0].text.toStdString();
        EXPECT_EQ(qor::test::readFile(f.path(QString::fromLatin1(row.expected))), bad);
        for (int n = 0; n < row.backups.size(); ++n)
            EXPECT_EQ(qor::test::readFile(f.path(QStringLiteral("vur.bil.bak") + (n ? QStringLiteral(".%1").arg(n) : QString()))),
                      row.backups[n])
                << "backup " << n << " was replaced";
        const int made = int(QDir(f.dir.path()).entryList({QStringLiteral("vur.bil.bak*")}, QDir::Files).size());
        EXPECT_EQ(made, int(row.backups.size()) + (row.copied ? 1 : 0));
    }
}

// A list that is there but cannot be read is said with why; one the next save would replace
// is kept aside under the first free backup name first, and the save writes a list of its
// own beside it.
TEST(BackgroundTable, AListThatCannotBeReadIsSaidAndKeptFromTheNextSave)
{
    const QByteArray users = "a;/c/a.png;null;1;0;0.1;0.1;0;1\r\n";
    const struct {
        const char *name;
        std::function<void(const QString &)> prepare;
        int reason;
        bool link;  // what is kept aside is a link
        bool moved; // kept aside; else left where it is (the writer refuses it too)
    } rows[] = {
        {"a list its user may not read",
         [users](const QString &p) {
             qor::test::writeFile(p, users);
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         9303, false, true},
        {"a list far beyond its bound",
         [users](const QString &p) { qor::test::writeFile(p, users.repeated((1 << 20) / users.size())); }, 9342,
         false, true},
        {"a loop of links", [](const QString &p) { QFile::link(p, p); }, 9384, true, true},
        {"a link through a file",
         [users](const QString &p) {
             qor::test::writeFile(p + QStringLiteral(".txt"), users);
             QFile::link(p + QStringLiteral(".txt/vur.bil"), p);
         },
         9385, true, true},
        {"a FIFO", [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, 9340, false, false},
    };
    const QByteArray older = "a;/c/older.png;null;1;0;0.1;0.1;0;1\r\n";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        const QString list = f.path(QStringLiteral("vur.bil"));
        row.prepare(list);
        qor::test::writeFile(f.path(QStringLiteral("vur.bil.bak")), older);
        bool saved = false;
        {
            const qor::test::OrdinaryRights rights(f.dir.path());
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            f.table.LoadBackgroundImageList();
            EXPECT_EQ(f.table.count(), 0);
            f.add(QStringLiteral("new"), f.picture(QStringLiteral("b.png")));
            saved = QFileInfo(list).isFile() && !QFileInfo(list).isSymLink();
        }
        ASSERT_FALSE(f.sink.boxes().empty());
        const QString said = f.sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(f.texts.text(5115))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(list))) << said.toStdString();
        EXPECT_TRUE(said.contains(f.texts.text(row.reason))) << said.toStdString();
        EXPECT_EQ(qor::test::readFile(f.path(QStringLiteral("vur.bil.bak"))), older) << "an older backup was replaced";
        const QString kept = f.path(QStringLiteral("vur.bil.bak.1"));
        if (!row.moved) {
            EXPECT_FALSE(QFileInfo::exists(kept));
            continue;
        }
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(kept))) << said.toStdString();
        EXPECT_EQ(QFileInfo(kept).isSymLink(), row.link);
        if (!row.link) {
            QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_TRUE(qor::test::readFile(kept).startsWith(users)) << "the user's list was not kept whole";
        }
        EXPECT_TRUE(saved) << "the next save did not write a list of its own";
    }
}

TEST(BackgroundTable, ANameThatBeginsWithHashSurvivesSaveAndLoad)
{
    // Names as the reader leaves them (blanks before "#" dropped) and as a caller may give them.
    const char *names[] = {"#1", "# M 42", "##", "#", " #x", "\t\t\t#\x01"};
    for (const char *n : names) {
        Fixture f;
        const QString name = QString::fromUtf8(n);
        f.writeList("first;/c/f.png;null;1;0;0.1;0.1;0;1\r\n");
        f.table.LoadBackgroundImageList();
        ASSERT_EQ(f.table.count(), 1);
        BackgroundImageEntry e = f.entries[0];
        e.Name = name;
        e.CachedFile = QStringLiteral("/c/hash.png");
        f.entries.push_back(e);
        ASSERT_TRUE(f.table.SaveBackgroundImageList());
        f.table.LoadBackgroundImageList();
        ASSERT_EQ(f.table.count(), 2) << n << "\n" << f.list().toStdString();
        EXPECT_TRUE(f.sink.boxes().empty()) << n;
        // The reader drops the blanks leading a field, nothing else.
        qsizetype lead = 0;
        while (lead < name.size() && (name[lead] == QLatin1Char(' ') || name[lead] == QLatin1Char('\t')))
            ++lead;
        EXPECT_EQ(f.entries[1].Name, name.mid(lead)) << n;
        EXPECT_EQ(f.entries[1].CachedFile, QStringLiteral("/c/hash.png")) << n;
        // Read again after a second save: the same table.
        ASSERT_TRUE(f.table.SaveBackgroundImageList());
        f.table.LoadBackgroundImageList();
        ASSERT_EQ(f.table.count(), 2) << n;
        EXPECT_EQ(f.entries[1].Name, name.mid(lead)) << n;
    }
    // A list line whose name reads as "#…" after its leading blanks: the fuzzer's input.
    Fixture f;
    f.writeList(qor::test::readFile(qor::test::sourceDir() +
                                    QStringLiteral("/tests/fuzz/regressions/fuzz_background_list/blanks-then-hash-name")));
    f.table.LoadBackgroundImageList();
    const int read = f.table.count();
    ASSERT_TRUE(f.table.SaveBackgroundImageList());
    f.table.LoadBackgroundImageList();
    EXPECT_EQ(f.table.count(), read);
}

// A name typed with ";" (the list's separator) or a line break, at the addition or by a
// rename: every image is still in the table at the next reading, with the name the table
// holds (";" as ".", a line break as a blank).
TEST(BackgroundTable, NamesHoldingTheSeparatorReadBack)
{
    Fixture f;
    ASSERT_GE(f.add(QStringLiteral("M 31;nuit 1"), f.picture(QStringLiteral("m31.png"))), 0);
    f.next = 43;
    ASSERT_GE(f.add(QStringLiteral("deux\r\nlignes"), f.picture(QStringLiteral("m42.png"))), 0);
    f.next = 44;
    ASSERT_GE(f.add(QStringLiteral("M 45"), f.picture(QStringLiteral("m45.png"))), 0);
    ASSERT_EQ(f.table.count(), 3);
    EXPECT_EQ(f.entries[0].Name, QStringLiteral("M 31.nuit 1"));
    EXPECT_EQ(f.entries[1].Name, QStringLiteral("deux lignes"));
    // A name changed in the table (as the manager's rename does) is written the same way.
    f.entries[2].Name = QStringLiteral("Pl\xe9iades;\n2024");
    ASSERT_TRUE(f.table.SaveBackgroundImageList());
    f.table.LoadBackgroundImageList();
    ASSERT_EQ(f.table.count(), 3) << f.list().toStdString();
    EXPECT_TRUE(f.sink.boxes().empty());
    EXPECT_EQ(f.entries[0].Name, QStringLiteral("M 31.nuit 1"));
    EXPECT_EQ(f.entries[1].Name, QStringLiteral("deux lignes"));
    EXPECT_EQ(f.entries[2].Name, QStringLiteral("Pl\xe9iades. 2024"));
    EXPECT_TRUE(f.entries[2].CachedFile.endsWith(QStringLiteral("Img00044.png")));
}

TEST(BackgroundTable, ACacheNumberInUseIsNeverOverwritten)
{
    Fixture f;
    ASSERT_EQ(f.add(QStringLiteral("first"), f.picture(QStringLiteral("one.png"), qRgb(255, 0, 0))), 0);
    // The generator draws the same number again.
    ASSERT_EQ(f.add(QStringLiteral("second"), f.picture(QStringLiteral("two.png"), qRgb(0, 255, 0))), 1);
    EXPECT_EQ(f.entries[0].CachedFile, f.path(QStringLiteral("backimg/Img00042.png")));
    EXPECT_EQ(f.entries[1].CachedFile, f.path(QStringLiteral("backimg/Img00043.png")));
    EXPECT_EQ(QImage(f.entries[0].CachedFile).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(QImage(f.entries[1].CachedFile).pixel(0, 0), qRgb(0, 255, 0));
    // A PIC source of another picture holds the number too.
    f.next = 7;
    qor::test::writeFile(f.path(QStringLiteral("backimg/Img00007.pic")), "old");
    ASSERT_EQ(f.add(QStringLiteral("third"), f.picture(QStringLiteral("three.png"))), 2);
    EXPECT_EQ(f.entries[2].CachedFile, f.path(QStringLiteral("backimg/Img00008.png")));
    EXPECT_EQ(qor::test::readFile(f.path(QStringLiteral("backimg/Img00007.pic"))), "old");
}

TEST(BackgroundTable, SourcesFreedSlotsReplaceAndFailures)
{
    Fixture f;
    // A PIC source shares the picture's number.
    ASSERT_EQ(f.add(QStringLiteral("a"), f.picture(QStringLiteral("a.png")), f.picture(QStringLiteral("a.PIC"))), 0);
    EXPECT_EQ(f.entries[0].SourceFile, f.path(QStringLiteral("backimg/Img00042.pic")));
    EXPECT_EQ(qor::test::readFile(f.entries[0].SourceFile), "PIC source a.PIC");
    // Another kind of source is said, and the picture is still added without it.
    f.next = 100;
    ASSERT_EQ(f.add(QStringLiteral("b"), f.picture(QStringLiteral("b.png")), f.picture(QStringLiteral("b.txt"))), 1);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(f.texts.text(10301)));
    EXPECT_TRUE(f.entries[1].SourceFile.isEmpty());
    // A PIC saved compressed (".cps") is a PIC source too.
    f.next = 150;
    const QString compressed = f.path(QStringLiteral("m42.cps"));
    qor::test::writeFile(compressed, "PIC source m42.cps");
    ASSERT_EQ(f.add(QStringLiteral("cps"), f.picture(QStringLiteral("cps.png")), compressed), 2);
    EXPECT_EQ(f.sink.boxes().size(), 1u) << f.sink.boxes().back().text.toStdString();
    EXPECT_EQ(f.entries[2].SourceFile, f.path(QStringLiteral("backimg/Img00150.pic")));
    EXPECT_EQ(qor::test::readFile(f.entries[2].SourceFile), "PIC source m42.cps");
    f.table.RemoveBackgroundImage(2);
    // A missing source is no error.
    f.next = 200;
    ASSERT_EQ(f.add(QStringLiteral("c"), f.picture(QStringLiteral("c.png")), f.path(QStringLiteral("none.pic"))), 2);
    EXPECT_EQ(f.sink.boxes().size(), 1u);

    // A freed slot is the next one used, so the new picture takes its place in the order.
    f.table.RemoveBackgroundImage(1);
    EXPECT_EQ(f.table.count(), 3);
    f.next = 300;
    EXPECT_EQ(f.add(QStringLiteral("d"), f.picture(QStringLiteral("d.png"))), 1);
    EXPECT_EQ(f.table.EntryOfListItem(1), 1);
    f.table.RemoveBackgroundImage(0);
    ASSERT_TRUE(f.table.SaveBackgroundImageList());
    f.table.LoadBackgroundImageList();
    ASSERT_EQ(f.table.count(), 2); // packed
    EXPECT_EQ(f.entries[0].Name, QStringLiteral("d"));
    EXPECT_EQ(f.entries[1].Name, QStringLiteral("c"));

    // Replace copies over the cached picture; the list is unchanged.
    const QByteArray before = f.list();
    ASSERT_TRUE(f.table.ReplaceBackgroundImageFile(0, f.picture(QStringLiteral("e.png"), qRgb(1, 2, 3))));
    EXPECT_EQ(QImage(f.entries[0].CachedFile).pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(f.list(), before);
    // The cached file given as its own replacement stays whole.
    ASSERT_TRUE(f.table.ReplaceBackgroundImageFile(0, f.entries[0].CachedFile));
    EXPECT_EQ(QImage(f.entries[0].CachedFile).pixel(0, 0), qRgb(1, 2, 3));

    // A picture that cannot be copied adds nothing and leaves the list as it was.
    QString why;
    EXPECT_EQ(f.table.AddBackgroundImage(QStringLiteral("x"), f.path(QStringLiteral("gone.png")), QString(), 0, 0, 1,
                                         1, 0, 1, &why),
              -1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(f.table.count(), 2);
    EXPECT_EQ(f.list(), before);
}

TEST(BackgroundTable, ASaveThatCannotWriteIsSaid)
{
    Fixture f;
    f.table.entries().push_back({});
    f.table.entries()[0].InUse = -1;
    f.table.entries()[0].Name = QStringLiteral("a");
    // vur.bil is a folder: the file cannot be written and the table is unchanged.
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("vur.bil")));
    EXPECT_FALSE(f.table.SaveBackgroundImageList());
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(5115)) ||
                f.sink.boxes()[0].text.startsWith(f.texts.text(5116)));
    EXPECT_EQ(f.table.count(), 1);
}

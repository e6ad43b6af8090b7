// Asterism files: the strict line checks, the loading of every asterisms*.txt with the
// message that names the file and line, the shipped list, and the drawing on a chart.
#include "chart/layers/asterisms.h"
#include "core/messages.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace qor::chart;

using qor::test::writeFile;

namespace {

// Radians per degree. Table values are in radians, so expected values are multiplied by this and
// stored ones divided by it to get back to degrees.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Gives a test its own message texts and a sink that records the boxes shown. messages is
// initialised from texts and sink, and members are initialised in declaration order, so it has to
// stay after both.
struct Boxes {
    // Each row is a text number, a tab and the text. Numbers 6976 and 6977 are fragments put
    // around the file name and the line number, so their leading and trailing blanks are part of
    // the expected messages.
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(QStringLiteral(
        "3\tQor\n6975\tErreur pendant le chargement des catalogues d'astérismes\n"
        "6976\tErreur de syntaxe dans le fichier \n6977\t à la ligne \n6978\t ne peut pas être ouvert\n"
        "6979\tTrop d'objets dans les fichiers d'astérismes\n"));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
};

} // namespace

// A line has seven or eight tab-separated fields: name, second designation, right ascension,
// declination, size, catalogue, page and optional notes. Six tabs therefore make the shortest
// valid line, even when the last fields are empty. Decimals pass in the seconds of right ascension
// (30.5) but not in arc-seconds (1.5), and declination stops at exactly 90 0 0.
TEST(Asterisms, LineChecks)
{
    struct Row {
        const char *name;
        const char *line;
        bool valid;
    } rows[] = {
        {"seven fields", "Cintre\tCr 399\t2 15 30.5\t-12 30 0\t90x45\tCat\t34", true},
        {"eight fields", "Cintre\t\t2 15 30.5\t-12 30 0\t90\tCat\t34\tnotes", true},
        {"trailing tab gives an empty eighth field", "A\t\t0 0 0\t0 0 0\t10\t\t\t", true},
        {"empty page", "A\t\t0 0 0\t0 0 0\t10\t\t", true},
        {"blanks around x", "A\t\t0 0 0\t0 0 0\t90 x 45\t\t", true},
        {"plus sign on degrees", "A\t\t0 0 0\t+10 0 0\t10\t\t", true},
        {"declination 90 0 0", "A\t\t0 0 0\t90 0 0\t10\t\t", true},
        {"six fields", "A\t\t0 0 0\t0 0 0\t10\t", false},
        {"nine fields", "A\t\t0 0 0\t0 0 0\t10\t\t\t\t", false},
        {"empty line", "", false},
        {"empty name", "\t\t0 0 0\t0 0 0\t10\t\t", false},
        {"two blanks in right ascension", "A\t\t2  15 30\t0 0 0\t10\t\t", false},
        {"hours 24", "A\t\t24 0 0\t0 0 0\t10\t\t", false},
        {"seconds 59.5", "A\t\t0 0 59.5\t0 0 0\t10\t\t", false},
        {"decimal minutes", "A\t\t0 1.5 0\t0 0 0\t10\t\t", false},
        {"declination 90 with seconds", "A\t\t0 0 0\t90 0 1\t10\t\t", false},
        {"declination 91", "A\t\t0 0 0\t91 0 0\t10\t\t", false},
        {"decimal arc-seconds", "A\t\t0 0 0\t10 0 1.5\t10\t\t", false},
        {"upper-case X", "A\t\t0 0 0\t0 0 0\t90X45\t\t", false},
        {"one-number size with a leading blank", "A\t\t0 0 0\t0 0 0\t 10\t\t", false},
        {"two x", "A\t\t0 0 0\t0 0 0\t1x2x3\t\t", false},
        {"letter in page", "A\t\t0 0 0\t0 0 0\t10\t\t3a", false},
        {"decimal comma in seconds", "A\t\t0 0 1,5\t0 0 0\t10\t\t", false},
    };
    for (const Row &r : rows) {
        // A fresh table for each row makes the count 1 or 0 depend on that row alone.
        Boxes b;
        AsterismTable t;
        const auto result = AddAsterism(t, QString::fromUtf8(r.line), b.messages);
        // Comparing two booleans checks both directions: a valid line must be added, and an
        // invalid one must give some other result, whichever it is.
        EXPECT_EQ(result == AsterismLineResult::Added, r.valid) << r.name;
        EXPECT_EQ(t.Count(), r.valid ? 1 : 0) << r.name;
    }
}

TEST(Asterisms, ValuesConverted)
{
    Boxes b;
    AsterismTable t;
    ASSERT_EQ(AddAsterism(t, QStringLiteral("Cintre\tCr 399\t2 15 30.5\t-12 30 0\t90 x 45\tCat\t34\tnote"), b.messages),
              AsterismLineResult::Added);
    // This reference is read before the second AddAsterism call and not after it, because growing
    // entries can move its elements.
    const Asterism &a = t.entries[0];
    EXPECT_EQ(a.Name, QStringLiteral("Cintre"));
    EXPECT_EQ(a.DiscovererId, QStringLiteral("Cr 399"));
    // Right ascension is read in hours: 2 + 15/60 + 30.5/3600 = 2.25847 h, times 15 is 33.877
    // degrees, then radians.
    EXPECT_NEAR(a.RightAscension, (2 + 15 / 60.0 + 30.5 / 3600.0) * 15 * kDeg, 1e-12);
    // The sign covers the minutes too: -12 30 0 is -12.5 degrees, not -11.5.
    EXPECT_NEAR(a.Declination, -12.5 * kDeg, 1e-12);
    // Sizes are written in arcminutes and stored as angles: 90 gives 1.5 degrees and 45 gives
    // 0.75.
    EXPECT_NEAR(a.SizeA, 1.5 * kDeg, 1e-12);
    EXPECT_NEAR(a.SizeB, 0.75 * kDeg, 1e-12);
    EXPECT_EQ(a.Page, 34);
    EXPECT_EQ(a.Notes, QStringLiteral("note"));

    // "-0" degrees: just south of the equator.
    ASSERT_EQ(AddAsterism(t, QStringLiteral("S\t\t0 0 0\t-0 30 0\t10\t\t"), b.messages), AsterismLineResult::Added);
    // The sign has to be taken from the text, since the number -0 equals 0 and would put this
    // entry half a degree north instead.
    EXPECT_NEAR(t.entries[1].Declination, -0.5 * kDeg, 1e-12);
    // -1 stands for a value the line does not give, here the second size and, below, the page.
    EXPECT_EQ(t.entries[1].SizeB, -1);
    EXPECT_EQ(t.entries[1].Page, -1);
}

// A line that is well formed but holds an unusable value costs that line alone: loading goes on,
// LoadState ends at 1 and one box sums up the losses. A syntax error is treated differently and
// leaves LoadState at -1.
TEST(Asterisms, ValuesOutOfRangeDropTheirLinesOnly)
{
    const QByteArray good = "A\t\t0 0 0\t0 0 0\t10\t\t1\r\n";
    // A 1 followed by 400 zeros is above the largest double, about 1.8e308, so it has no finite
    // value.
    const QByteArray huge = "1" + QByteArray(400, '0');
    // The limits behind the rows: a signed 16-bit page ends at 32767, and half the sky is 180
    // degrees or 10800 arcminutes, so 10801 is the first whole size beyond it.
    struct Row {
        const char *name;
        QByteArray badLine;
    } rows[] = {
        {"page beyond 16 bits", "B\t\t0 0 0\t0 0 0\t10\t\t40000"},
        {"size beyond a double", "B\t\t0 0 0\t0 0 0\t" + huge + "\t\t"},
        {"size of a million arcminutes", "B\t\t0 0 0\t0 0 0\t1000000\t\t"},
        {"second size beyond half the sky", "B\t\t0 0 0\t0 0 0\t90x10801\t\t"},
        {"negative size", "B\t\t0 0 0\t0 0 0\t-5\t\t"},
    };
    for (const Row &r : rows) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("asterisms.txt")), good + r.badLine + "\r\n" + r.badLine + "\r\n" + good);
        Boxes b;
        AsterismTable t;
        LoadAsterismFiles(t, dir.path(), b.messages);
        EXPECT_EQ(t.LoadState, 1) << r.name;
        EXPECT_EQ(t.Count(), 2) << r.name;
        ASSERT_EQ(b.sink.boxes().size(), 1u) << r.name;
        EXPECT_EQ(b.sink.boxes()[0].text,
                  QStringLiteral("Erreur pendant le chargement des catalogues d'astérismes\r\nErreur de syntaxe dans le "
                                 "fichier asterisms.txt à la ligne 2\r\n2 lignes ignorées"))
            << r.name;
    }
}

TEST(Asterisms, LinesBeyondTheCounterAreDroppedAndTheNextFileIsRead)
{
    QTemporaryDir dir;
    // One asterism, comments up to line 32,767, then three asterisms the counter cannot number.
    QByteArray text = "A\t\t0 0 0\t0 0 0\t10\t\t\r\n";
    // The loop adds 32,766 comment lines after the first line, so the next line is number 32,768,
    // one more than a signed 16-bit counter holds.
    for (int i = 2; i <= 32767; ++i)
        text += "#\r\n";
    for (int i = 0; i < 3; ++i)
        text += "B\t\t0 0 0\t0 0 0\t10\t\t\r\n";
    writeFile(dir.filePath(QStringLiteral("asterisms.txt")), text);
    // Z can be loaded because the numbering starts again with each file; the three B lines are
    // lost, which leaves A and Z.
    writeFile(dir.filePath(QStringLiteral("asterisms_z.txt")), "Z\t\t0 0 0\t0 0 0\t10\t\t\r\n");
    Boxes b;
    AsterismTable t;
    LoadAsterismFiles(t, dir.path(), b.messages);
    EXPECT_EQ(t.LoadState, 1);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.entries[1].Name, QStringLiteral("Z"));
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_TRUE(b.sink.boxes()[0].text.endsWith(
        QStringLiteral("asterisms.txt à la ligne 32768\r\n3 lignes ignorées")))
        << b.sink.boxes()[0].text.toStdString();
}

TEST(Asterisms, LoadingEveryFileAndReportingTheLine)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("asterisms.txt")), "# comment\r\nA\t\t1 0 0\t10 0 0\t30\t\t\r\n#\r\n");
    writeFile(dir.filePath(QStringLiteral("asterisms_extra.txt")), "B\t\t2 0 0\t20 0 0\t30\t\t\r\n");
    writeFile(dir.filePath(QStringLiteral("other.txt")), "not an asterism\r\n");
    // A folder whose own name begins like the files, holding a file with a matching name. Its bad
    // line would raise a box if the search went into subfolders, just as other.txt would if it
    // were read.
    QDir(dir.path()).mkdir(QStringLiteral("asterisms"));
    writeFile(dir.filePath(QStringLiteral("asterisms/asterisms.txt")), "bad\r\n");
    Boxes b;
    AsterismTable t;
    LoadAsterismFiles(t, dir.path(), b.messages);
    EXPECT_EQ(t.LoadState, 1);
    ASSERT_EQ(t.Count(), 2);
    // A before B also fixes the file order: asterisms.txt is read before asterisms_extra.txt.
    EXPECT_EQ(t.entries[0].Name, QStringLiteral("A"));
    EXPECT_EQ(t.entries[1].Name, QStringLiteral("B"));
    EXPECT_TRUE(b.sink.boxes().empty());

    // A syntax error on line 2 after a comment line: reported with line 2; the lines
    // accepted before it stay in the table.
    writeFile(dir.filePath(QStringLiteral("asterisms_extra.txt")), "# c\r\n\r\nB\t\t2 0 0\t20 0 0\t30\t\t\r\n");
    LoadAsterismFiles(t, dir.path(), b.messages);
    EXPECT_EQ(t.LoadState, -1);
    EXPECT_EQ(t.Count(), 1);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_EQ(b.sink.boxes()[0].icon, qor::core::MessageIcon::Error);
    EXPECT_TRUE(b.sink.boxes()[0].text.contains(
        QStringLiteral("Erreur de syntaxe dans le fichier asterisms_extra.txt à la ligne 2")))
        << b.sink.boxes()[0].text.toStdString();
}

// A folder without any asterism file counts as a successful load of nothing, so LoadState is 1 and
// not -1.
TEST(Asterisms, NoFileGivesAnEmptyLoadedTable)
{
    QTemporaryDir dir;
    Boxes b;
    AsterismTable t;
    LoadAsterismFiles(t, dir.path(), b.messages);
    EXPECT_EQ(t.LoadState, 1);
    EXPECT_EQ(t.Count(), 0);
}

TEST(Asterisms, TableFullShowsItsMessage)
{
    Boxes b;
    AsterismTable t;
    // Default entries fill the table to its limit. The line added next is well formed, so lack of
    // room is the one reason to refuse it.
    t.entries.resize(AsterismTable::Capacity);
    EXPECT_EQ(AddAsterism(t, QStringLiteral("A\t\t0 0 0\t0 0 0\t10\t\t"), b.messages), AsterismLineResult::Full);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_TRUE(b.sink.boxes()[0].text.startsWith(QStringLiteral("Trop d'objets")));
}

TEST(Asterisms, ShippedListLoadsWhole)
{
    const QString folder = qor::test::sourceDir() + QStringLiteral("/tools/data");
    Boxes b;
    AsterismTable t;
    LoadAsterismFiles(t, folder, b.messages);
    EXPECT_EQ(t.LoadState, 1);
    EXPECT_TRUE(b.sink.boxes().empty()) << (b.sink.boxes().empty() ? "" : b.sink.boxes()[0].text.toStdString());
    EXPECT_GE(t.Count(), 20);
    bool found = false;
    // The entry is looked up by name, so the list may be reordered; found makes the test fail if
    // the name is gone.
    for (const Asterism &a : t.entries)
        if (a.Name == QStringLiteral("Cintre")) {
            found = true;
            // Dividing by kDeg and by 15 gives hours: 19.4233 h is about 19 h 25 min 24 s. The
            // tolerance of 0.001 h is 3.6 s.
            EXPECT_NEAR(a.RightAscension / kDeg / 15.0, 19.4233, 1e-3);
            EXPECT_NEAR(a.Declination / kDeg, 20.1833, 1e-3);
        }
    EXPECT_TRUE(found);
}

#include "layers_testchart.h"

// The chart shows 4 degrees on 400 pixels, or 100 pixels per degree, and the size is a diameter.
// The limit is inclusive, and 0 or less means none. The last row has a radius of 0.75 arcminutes,
// which is 1.25 pixels, so it is left out.
TEST(Asterisms, DrawnAsHatchedCirclesWithinTheirSizeLimit)
{
    using qor::chart::test::TestChart;
    struct Row {
        const char *name;
        double sizeArcmin;
        std::int16_t limit;
        bool drawn;
    } rows[] = {
        {"60' at a limit of 60", 60, 60, true},
        {"61' at a limit of 60", 61, 60, false},
        {"no limit (0)", 200, 0, true},
        {"no limit (-1)", 200, -1, true},
        {"under two pixels of radius", 1.5, -1, false},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, 4.0);
        Boxes b;
        AsterismTable t;
        // Marks the table as loaded, so that drawing uses the entry made here and does not turn to
        // the empty folder name.
        t.LoadState = 1;
        Asterism a;
        a.Name = QStringLiteral("Cintre");
        a.RightAscension = c.view.CentreRA;
        a.Declination = c.view.CentreDE;
        a.SizeA = r.sizeArcmin / 60.0 * kDeg;
        t.entries.push_back(a);
        AsterismDrawOptions o;
        o.labelNames = true;
        o.maxSizeArcmin = r.limit;
        // The result tells whether the table could be used, not whether something was drawn: it is
        // true for the skipped sizes as well.
        EXPECT_TRUE(DrawAsterisms(c.context(), t, QString(), b.messages, o)) << r.name;
        // The pixels read back are opaque, so the alpha bits are set before comparing.
        const QRgb c44 = c.colours[44] | 0xFF000000u;
        EXPECT_EQ(c.px(203, 150) == c44, r.drawn) << r.name << ": centre cross";
        EXPECT_EQ(c.labels.queueCount(), r.drawn ? 1 : 0) << r.name;
        if (r.drawn && r.sizeArcmin == 60) {
            // 60' is a radius of 0.5° = 50 px: outline there, hatching inside, nothing outside.
            EXPECT_TRUE(c.near(250, 150, c44)) << r.name;
            // The window holds 30 x 30 = 900 pixels. More than 60 and fewer than 400 coloured ones
            // fit spaced lines, while a solid disc would colour them all.
            int hatched = 0;
            for (int y = 135; y < 165; ++y)
                for (int x = 185; x < 215; ++x)
                    hatched += c.px(x, y) == c44;
            EXPECT_GT(hatched, 60) << r.name;
            EXPECT_LT(hatched, 400) << r.name << ": a hatch, not a solid fill";
            EXPECT_EQ(c.px(262, 150), qRgb(0, 0, 0)) << r.name;
        }
    }
}

TEST(Asterisms, FailedLoadDrawsNothingForTheRun)
{
    using qor::chart::test::TestChart;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("asterisms.txt")), "broken line\r\n");
    TestChart c(100, 100, 4.0);
    Boxes b;
    AsterismTable t;
    // The first call loads the table from the folder and fails on the line without tabs. The
    // second must return false from the remembered state, without reading again or adding a box.
    EXPECT_FALSE(DrawAsterisms(c.context(), t, dir.path(), b.messages, {}));
    EXPECT_FALSE(DrawAsterisms(c.context(), t, dir.path(), b.messages, {}));
    EXPECT_EQ(b.sink.boxes().size(), 1u) << "the failed load is not retried";
}

// The report's layout over fake metrics (every character 5 points wide at 9 points): rows
// that share a line, rows that take none, page breaks, the wrapping of the notes.
#include <gtest/gtest.h>

#include "core/uitexts.h"
#include "logbook/logbookpdf.h"

using namespace qor;
using namespace qor::logbook;

namespace {

// One text call as the layout made it. The page is the count of newPage calls so far, so the first
// page is 1 and text drawn before any page would carry 0.
struct Drawn {
    int page;
    PdfFont font;
    float size, x, y;
    QString text;
};

// Stands in for the PDF writer: it keeps each text and box in call order, so the tests can check
// positions without a file.
class FakeSink : public ReportSink {
public:
    void newPage() override { ++pages; }
    // Width depends only on the character count and the size, so positions can be worked out by
    // hand: 60 characters at 9 points give 60 * 9 * 5 / 9 = 300 points.
    float textWidth(PdfFont, float size, const QString &text) override { return float(text.size()) * size * 5 / 9; }
    void text(PdfFont font, float size, float x, float y, const QString &text) override
    {
        drawn.push_back({pages, font, size, x, y, text});
    }
    void headerBox(float, float y, float, float) override { boxes.push_back(y); }
    // Gives the first match in drawing order, or null. The pointer goes into the vector, so use it
    // only once the layout has finished drawing.
    const Drawn *find(const QString &start) const
    {
        for (const Drawn &d : drawn)
            if (d.text.startsWith(start))
                return &d;
        return nullptr;
    }
    int pages = 0;
    std::vector<Drawn> drawn;
    std::vector<float> boxes;
};

// Supplies the layout with entries from memory. The lookup captures this fixture, so the fixture
// must outlive every input made from it.
struct Fixture {
    core::UiTexts texts;
    std::vector<std::pair<LogbookEntry, QString>> entries;
    LogbookPdfInput input()
    {
        LogbookPdfInput in;
        // Ids count from 1: the entry at index 0 has id 1, which the lookup undoes with id - 1.
        for (std::size_t i = 0; i < entries.size(); ++i)
            in.ids.push_back(std::int32_t(i + 1));
        in.lookup = [this](std::int32_t id, LogbookEntry &e, LogbookNotes &n) {
            // An id outside 1 to the entry count answers a non-zero code, which the layout must
            // report back; 0 means found.
            if (id < 1 || id > std::int32_t(entries.size()))
                return 7536;
            e = entries[std::size_t(id - 1)].first;
            SetNotesText(n, entries[std::size_t(id - 1)].second);
            return 0;
        };
        in.typeNames = [](int row) { return row == 9 ? QStringLiteral("Galaxie") : QString(); };
        in.seeingNames = [](int row) { return row > 0 ? QString::number(row) : QString(); };
        // Code 0 is a real constellation here, so the layout may not take zero for "none".
        in.constellationName = [](int code) { return code == 0 ? QStringLiteral("Andromède") : QString(); };
        in.nowLocal = 2460000.5;
        return in;
    }
};

// The layout's margin is one eighteenth of the page width; the tests expect it as the left edge
// and as the height of the page number.
constexpr float W = kA4Width, M = kA4Width / 18;

TEST(LogbookPdfLayout, PairsAndEmptyRows)
{
    Fixture f;
    LogbookEntry e;
    e.obsStart = 2460000.5;
    e.obsType = 1;
    SetFieldText(e.observerName, QStringLiteral("Ann"));
    SetFieldText(e.obsLocation, QString(60, QLatin1Char('L'))); // too wide for half the page
    e.objectType = 9;
    e.constellation = 0;
    SetFieldText(e.mountDesc, QStringLiteral("EQ6"));
    SetFieldText(e.scopeDesc, QStringLiteral("C8"));
    // Zero is a value to print, not a missing one: the row must read "0%".
    e.moonPhase = 0;
    f.entries.push_back({e, QString()});
    FakeSink sink;
    const ReportOutcome o = LayOutLogbookReport(f.input(), f.texts, sink);
    EXPECT_EQ(o.entries, 1);
    EXPECT_EQ(o.pages, 1);
    const Drawn *observer = sink.find(f.texts.text(7606));
    const Drawn *location = sink.find(f.texts.text(7607));
    ASSERT_TRUE(observer && location);
    EXPECT_EQ(location->x, M) << "a location too wide for half the page takes its own line";
    // PDF heights grow upwards, so a smaller y is further down the page.
    EXPECT_LT(location->y, observer->y);
    const Drawn *type = sink.find(f.texts.text(7610));
    const Drawn *cons = sink.find(f.texts.text(7611));
    ASSERT_TRUE(type && cons);
    // Two short fields share a row: the second starts at the middle of the page, at the same
    // height as the first.
    EXPECT_EQ(cons->x, W / 2);
    EXPECT_EQ(cons->y, type->y);
    const Drawn *mount = sink.find(f.texts.text(7616));
    const Drawn *scope = sink.find(f.texts.text(7617));
    ASSERT_TRUE(mount && scope);
    EXPECT_EQ(scope->y, mount->y);
    // No position: neither AD nor DE; no end date: the start only.
    EXPECT_EQ(sink.find(QStringLiteral("AD : ")), nullptr);
    // Start and end date go into a single string, so the absence of an end shows as the end's
    // label missing from that string.
    EXPECT_EQ(sink.find(f.texts.text(7602))->text.indexOf(f.texts.text(7603)), -1);
    ASSERT_NE(sink.find(f.texts.text(7622)), nullptr);
    EXPECT_EQ(sink.find(f.texts.text(7622))->text, f.texts.text(7622) + QStringLiteral("0%"));
    EXPECT_EQ(sink.find(f.texts.text(7604))->font, PdfFont::Bold);
    EXPECT_EQ(sink.find(QStringLiteral("Page 1"))->y, M);
}

TEST(LogbookPdfLayout, PageBreaksKeepTheFootFree)
{
    Fixture f;
    // Forty entries with two weather lines and two note paragraphs each are enough to pass two
    // pages.
    for (int i = 0; i < 40; ++i) {
        LogbookEntry e;
        e.obsStart = 2460000.5 + i;
        e.obsEnd = e.obsStart + 0.1;
        SetFieldText(e.weather, QStringLiteral("clair\r\nvent\r\n"));
        f.entries.push_back({e, QStringLiteral("un deux trois\r\nquatre")});
    }
    FakeSink sink;
    const ReportOutcome o = LayOutLogbookReport(f.input(), f.texts, sink);
    EXPECT_GT(o.pages, 2);
    EXPECT_EQ(sink.pages, o.pages);
    for (const Drawn &d : sink.drawn) {
        // The page number is the one text that belongs in the foot band, at height M, so it is
        // left out of the check.
        if (d.text.startsWith(QStringLiteral("Page ")))
            continue;
        EXPECT_GT(d.y, 2 * M) << "'" << d.text.toStdString() << "' in the foot band of page " << d.page;
    }
    EXPECT_NE(sink.find(QStringLiteral("Page 2")), nullptr);
    EXPECT_EQ(sink.find(QStringLiteral("Page 2"))->font, PdfFont::Oblique);
    EXPECT_EQ(sink.find(QStringLiteral("Page 2"))->size, 8.0f);
    for (float y : sink.boxes)
        EXPECT_GT(y, 2 * M);
    // A weather text ending with CR LF gives one more, empty, line.
    int weatherLines = 0;
    // The text splits into "clair", "vent" and an empty line. The first is recognised by the label
    // it is drawn behind, the other two by their whole text. The count runs over the whole first
    // page, so it is a lower bound.
    for (const Drawn &d : sink.drawn)
        if (d.page == 1 && (d.text.startsWith(f.texts.text(7623)) || d.text == QStringLiteral("vent") || d.text.isEmpty()))
            ++weatherLines;
    EXPECT_GE(weatherLines, 3);
}

TEST(LogbookPdfLayout, NotesWrapAndAWideWordStandsAlone)
{
    Fixture f;
    LogbookEntry e;
    e.obsStart = 2460000.5;
    const QString wide(120, QLatin1Char('w')); // 600 points at 9 points: wider than the wrap width
    f.entries.push_back({e, QStringLiteral("court ") + wide + QStringLiteral(" fin\r\nsuite")});
    FakeSink sink;
    LayOutLogbookReport(f.input(), f.texts, sink);
    const QString label = f.texts.text(7624);
    const Drawn *first = sink.find(label);
    ASSERT_NE(first, nullptr);
    // The label and the words that still fit after it are drawn as one string, with the space
    // after the last word kept.
    EXPECT_EQ(first->text, label + QStringLiteral("court "));
    const Drawn *word = sink.find(wide);
    ASSERT_NE(word, nullptr);
    // Lines after the first are indented by the label's width, 5 points a character: a label of 8
    // characters would put them at M + 40.
    EXPECT_FLOAT_EQ(word->x, M + float(label.size()) * 5);
    EXPECT_EQ(word->text, wide + QStringLiteral(" "));
    EXPECT_NE(sink.find(QStringLiteral("fin ")), nullptr);
    const Drawn *next = sink.find(QStringLiteral("suite"));
    ASSERT_NE(next, nullptr);
    EXPECT_FLOAT_EQ(next->x, M + float(label.size()) * 5) << "later paragraphs are indented";
}

TEST(LogbookPdfLayout, OneEntryAndLookupFailure)
{
    Fixture f;
    for (int i = 0; i < 3; ++i) {
        LogbookEntry e;
        e.obsStart = 2460000.5 + i;
        SetFieldText(e.targetObject, QStringLiteral("T%1").arg(i));
        f.entries.push_back({e, QString()});
    }
    FakeSink sink;
    LogbookPdfInput in = f.input();
    // Id 2 is the second entry, whose target is "T1" because the loop numbers from 0.
    in.only = 2;
    EXPECT_EQ(LayOutLogbookReport(in, f.texts, sink).entries, 1);
    ASSERT_NE(sink.find(QStringLiteral("T1")), nullptr);
    EXPECT_EQ(sink.find(QStringLiteral("T0")), nullptr);
    in.only = 99;
    FakeSink empty;
    EXPECT_EQ(LayOutLogbookReport(in, f.texts, empty).entries, 0);
    // A report with no entry still has one page.
    EXPECT_EQ(empty.pages, 1);
    in = f.input();
    // The ids become 1, 50, 2, 3. Entry 1 is laid out, 50 fails in the lookup, and the layout
    // stops there, so 2 and 3 are not counted.
    in.ids.insert(in.ids.begin() + 1, 50);
    FakeSink stopped;
    const ReportOutcome o = LayOutLogbookReport(in, f.texts, stopped);
    EXPECT_EQ(o.lookupError, 7536);
    EXPECT_EQ(o.entries, 1);
}

} // namespace

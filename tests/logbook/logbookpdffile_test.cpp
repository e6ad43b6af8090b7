// The logbook's PDF report written by libharu and read back by poppler's tools: pages,
// labels and accents in order, the page numbers, the grey header box, and an old file kept
// when the new one cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "logbook/wiring/logbookservice.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

using namespace qor;
using namespace qor::logbook;

namespace {

// Returns what the tool wrote to standard output. A tool that cannot start or runs past 30 seconds
// gives an empty string, which then fails the caller's checks on the text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Feeds the real PDF writer from memory. The lookup captures this object, so it must stay alive
// while the report is written.
struct Report {
    core::UiTexts texts;
    std::vector<LogbookEntry> entries;
    LogbookPdfInput input()
    {
        LogbookPdfInput in;
        for (std::size_t i = 0; i < entries.size(); ++i)
            in.ids.push_back(std::int32_t(i + 1));
        in.lookup = [this](std::int32_t id, LogbookEntry &e, LogbookNotes &n) {
            // No range check is needed, since the ids handed out are exactly 1 to the number of
            // entries.
            e = entries[std::size_t(id - 1)];
            // Every entry gets the same note; its accents and apostrophe must survive the font's
            // encoding and the reading back.
            SetNotesText(n, QStringLiteral("Très belle nuit, l'été."));
            return 0;
        };
        in.typeNames = [](int) { return QString(); };
        in.seeingNames = [](int) { return QString(); };
        in.constellationName = [](int) { return QString(); };
        in.nowLocal = 2460000.5;
        return in;
    }
};

TEST(LogbookPdfFile, PopplerReadsLabelsAccentsOrderAndPages)
{
    QTemporaryDir dir;
    Report r;
    for (int i = 0; i < 30; ++i) {
        LogbookEntry e;
        e.obsStart = 2460000.5 + i;
        e.obsType = 1;
        SetFieldText(e.observerName, QStringLiteral("Jérôme %1").arg(i));
        SetFieldText(e.targetObject, QStringLiteral("NGC %1").arg(100 + i));
        SetFieldText(e.scopeDesc, QStringLiteral("Lunette 80 mm ✓")); // ✓ is no Windows-1252 letter
        // Angles are in radians: 0.5 * 12 / pi is 1.90986 hours, which is the 01h54m35s looked for
        // below.
        e.ra = 0.5;
        e.de = -0.1;
        r.entries.push_back(e);
    }
    const QString file = dir.filePath(QStringLiteral("journal.pdf"));
    const LogbookPdfResult res = WriteLogbookPdf(r.input(), r.texts, file, false);
    ASSERT_TRUE(res.saved);
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    // The writer's own page count is checked against the one poppler finds in the file.
    EXPECT_EQ(pages.captured(1).toInt(), res.pages);
    EXPECT_GT(res.pages, 1);
    // The final "-" sends the text to standard output, where run collects it; -layout keeps fields
    // that share a row on one line of text.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Journal d'observation")));
    EXPECT_TRUE(text.contains(QStringLiteral("Observateur : Jérôme 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Type d'observation : visuel")));
    EXPECT_TRUE(text.contains(QStringLiteral("Très belle nuit, l'été.")));
    // A character the encoding lacks comes out as a question mark, and the rest of the field
    // stays.
    EXPECT_TRUE(text.contains(QStringLiteral("Lunette 80 mm ?")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("AD : 01h54m35s")));
    EXPECT_LT(text.indexOf(QStringLiteral("NGC 100")), text.indexOf(QStringLiteral("NGC 101")));
    EXPECT_LT(text.indexOf(QStringLiteral("NGC 101")), text.indexOf(QStringLiteral("NGC 129")));

    // The grey header box of the first entry: pixels of (0.9, 0.9, 0.9) at 72 dpi.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), file,
                                     dir.filePath(QStringLiteral("page"))});
    // The tool pads the page number in the file name according to the document's length, so the
    // picture is found by pattern rather than by a fixed name.
    const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(dir.filePath(pngs[0]));
    int grey = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // 0.9 * 255 is 229.5, so the box is near 230; the margin of 2 absorbs rounding, and
            // equal channels rule out tinted pixels.
            if (std::abs(c.red() - 230) <= 2 && c.red() == c.green() && c.green() == c.blue())
                ++grey;
        }
    // At 72 dpi a pixel is one point square, so a box 500 points wide passes this once it is more
    // than 2 points high.
    EXPECT_GT(grey, 1000);
}

TEST(LogbookPdfFile, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    Report r;
    r.entries.push_back(LogbookEntry{});
    const QString file = dir.filePath(QStringLiteral("old.pdf"));
    {
        // The inner block closes the file, so "old" is on disk before the size limit starts and
        // before the report is written over the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    LogbookPdfResult res;
    {
        // A full disk: the new document cannot be written whole.
        test::ScopedFileSizeLimit full(500);
        res = WriteLogbookPdf(r.input(), r.texts, file, false);
    }
    // The two flags are separate: the document was made, and only putting it on disk failed.
    EXPECT_TRUE(res.created);
    EXPECT_FALSE(res.saved);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old content must be there byte for byte, neither emptied nor partly overwritten by the
    // failed attempt.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

} // namespace

// The plain listings' printout (planner and observation list) into a PDF read back by
// pdftotext: every line printed once, in order, a new page before nine tenths of the height,
// a refused paper size reported.
#include "output/wiring/textprint.h"
#include "support/testsupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qor;

namespace {

// The text of a PDF file, or of one of its pages (from 1).
QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TextPrint, ListingPagesReadBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    core::ParamStore params;
    QStringList lines;
    lines << QStringLiteral("Nom           Type") << QString(89, QLatin1Char('-'));
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("NGC %1  Nébuleuse planétaire").arg(i, 4, 10, QLatin1Char('0'));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    printer.setOutputFileName(pdf);
    int pages = 0;
    ASSERT_EQ(output::PrintTextLines(printer, lines, params, &pages), output::TextPrintOutcome::Printed);
    // The listing's font is the program's own, whatever monospaced fonts this machine has
    // (fontconfig would give "Courier" to Noto Sans Mono where it is installed).
    EXPECT_EQ(test::pdfFonts(pdf), QStringList{QStringLiteral("DejaVuSansMono")});
    // A new page before a line that would start below nine tenths of the printable height:
    // the pages follow from that font's line height at the ephemeris size (8 points) on the
    // printer's A4 portrait page.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(8);
    const double lineHeight = QFontMetricsF(font, &printer).height();
    const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    ASSERT_GT(lineHeight, 0);
    const int perPage = int(std::floor(0.9 * pageHeight / lineHeight)) + 1;
    const int expected = int((lines.size() + perPage - 1) / perPage);
    EXPECT_EQ(pages, expected) << perPage << " lines a page";
    EXPECT_GE(expected, 2) << "the listing runs over more than one page";
    const QString text = pdfText(pdf);
    int last = -1;
    for (int i = 1; i <= 150; ++i) {
        const int at = text.indexOf(QStringLiteral("NGC %1").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_GT(at, last) << i;
        last = at;
    }
    EXPECT_EQ(text.count(QStringLiteral("Nom           Type")), 1);
    EXPECT_EQ(text.count(QLatin1Char('\f')), expected);
    // Page k holds lines (k - 1) perPage to k perPage - 1, the next page's first line not.
    const auto ngc = [&](int index) { return lines[std::max(index, 2)].left(8); }; // "NGC 0001"
    for (int page = 1; page <= expected; ++page) {
        SCOPED_TRACE(page);
        const QString onPage = pdfText(pdf, page);
        const int first = (page - 1) * perPage, lastLine = std::min<int>(int(lines.size()), page * perPage) - 1;
        EXPECT_TRUE(onPage.contains(ngc(first)));
        EXPECT_TRUE(onPage.contains(ngc(lastLine)));
        if (lastLine + 1 < lines.size()) {
            EXPECT_FALSE(onPage.contains(ngc(lastLine + 1)));
        }
    }

    params.set(core::IntKey::Paper_size, 9999);
    QPrinter refused(QPrinter::HighResolution);
    refused.setOutputFormat(QPrinter::PdfFormat);
    refused.setOutputFileName(dir.filePath(QStringLiteral("non.pdf")));
    EXPECT_EQ(output::PrintTextLines(refused, lines, params), output::TextPrintOutcome::PaperRefused);
}

// The plain listings' printout (planner and observation list) into a PDF read back by
// pdftotext: every line printed once, in order, a new page before nine tenths of the height,
// a refused paper size reported.
#include "app/textprint.h"
#include "support/testsupport.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TextPrint, ListingPagesReadBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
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
    ASSERT_EQ(app::PrintTextLines(printer, lines, params, &pages), app::TextPrintOutcome::Printed);
    // 8-point lines on A4 portrait: about 90 lines a page.
    EXPECT_EQ(pages, 2);
    const QString text = pdfText(pdf);
    int last = -1;
    for (int i = 1; i <= 150; ++i) {
        const int at = text.indexOf(QStringLiteral("NGC %1").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_GT(at, last) << i;
        last = at;
    }
    EXPECT_EQ(text.count(QStringLiteral("Nom           Type")), 1);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);

    params.set(core::IntKey::Paper_size, 9999);
    QPrinter refused(QPrinter::HighResolution);
    refused.setOutputFormat(QPrinter::PdfFormat);
    refused.setOutputFileName(dir.filePath(QStringLiteral("non.pdf")));
    EXPECT_EQ(app::PrintTextLines(refused, lines, params), app::TextPrintOutcome::PaperRefused);
}

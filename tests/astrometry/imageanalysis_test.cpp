// The batch image analysis: its list rules (samplings, sort, removal, export, copy and move on
// temporary folders) and the window driven offscreen on real FITS files.
#include "astrometry/imageanalysislist.h"
#include "astrometry/windows/imageanalysiswindow.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/imagefixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qor;
using namespace qor::astrometry;

namespace {
// Replaces the header reader handed to add(), so the list rules can run on paths that need not
// exist on disk.
images::FitsImageInfo noHeader(const QString &) { return {}; }

// Entries lie in folder /f and, unless told otherwise, have a width of -1, which stands for not
// measured.
ImageAnalysisEntry entry(const char *name, double fwhm = -1, const char *filter = "")
{
    ImageAnalysisEntry e;
    e.folder = QStringLiteral("/f");
    e.fileName = QString::fromLatin1(name);
    e.fwhm = fwhm;
    e.filter = QString::fromLatin1(filter);
    return e;
}

QStringList names(const ImageAnalysisList &l)
{
    QStringList n;
    for (const auto &e : l.entries)
        n << e.fileName;
    return n;
}
} // namespace

TEST(ImageAnalysisRules, Samplings)
{
    images::FitsImageInfo i;
    // 206 * 9 / 1000 = 1.854 arc seconds a pixel. The focal length is in millimetres here but in
    // metres in the settings used further down.
    i.PixelSizeX = 9;
    i.PixelSizeY = 9;
    i.FocalLength = 1000;
    EXPECT_DOUBLE_EQ(HeaderSampling(i), 1.854);
    // A scale in the header takes precedence over the 1.854 that pixel size and focal length would
    // still give.
    i.ScaleX = 1.5;
    i.ScaleY = 1.5;
    EXPECT_DOUBLE_EQ(HeaderSampling(i), 1.5);
    EXPECT_DOUBLE_EQ(HeaderSampling(images::FitsImageInfo{}), -1);

    core::ParamStore p;
    bool known = true;
    // Choice 1 computes the sampling from the camera settings, here 206 * 9 / 500 = 3.708. The 9
    // is used, not the mean of 9 and 7, which would give 3.296.
    p.set(core::IntKey::Imaa_sampling, 1);
    p.set(core::SngKey::Fm_ccd_pix_x, 9);
    p.set(core::SngKey::Fm_ccd_pix_y, 7);
    p.set(core::SngKey::Fm_ccd_foc, 0.5f);
    EXPECT_NEAR(EffectiveSampling(-1, p, known), 3.708, 1e-6);
    EXPECT_TRUE(known);
    // One zero pixel size makes the sampling unknown. The factor is then 1.0, so a width
    // multiplied by it stays in pixels, and known turns false.
    p.set(core::SngKey::Fm_ccd_pix_y, 0);
    EXPECT_DOUBLE_EQ(EffectiveSampling(-1, p, known), 1.0);
    EXPECT_FALSE(known);
    // A width whose sampling is not known is shown in pixels and red.
    ImageAnalysisEntry e = entry("a.fit", 2.5);
    const AnalysisCell c = CellOf(e, 9, p);
    EXPECT_EQ(c.text, QStringLiteral("2.50"));
    EXPECT_EQ(c.colour, QColor(255, 0, 0));
    e.marked = true;
    EXPECT_EQ(CellOf(e, 1, p).colour, QColor(0, 0, 255));
    // Choice 0 takes the sampling from the header: 2.5 pixels * 2 = 5.00. An unset value shows as
    // a question mark in column 2 but as an empty cell in column 10.
    p.set(core::IntKey::Imaa_sampling, 0);
    e.headerSampling = 2;
    EXPECT_EQ(CellOf(e, 9, p).text, QStringLiteral("5.00"));
    EXPECT_EQ(CellOf(e, 2, p).text, QStringLiteral("?"));
    EXPECT_EQ(CellOf(e, 10, p).text, QString());
}

TEST(ImageAnalysisRules, SortsAreStableAndUnmeasuredComeFirst)
{
    core::ParamStore p;
    ImageAnalysisList l;
    l.entries = {entry("c.fit", 3.0, "R"), entry("B.fit", -1, "r"), entry("a.fit", 2.0, "V"), entry("d.fit", -1, "B")};
    // B and d, both unmeasured, come before 2.0 and 3.0 and keep their order between themselves.
    l.sort(9, 0, p);
    EXPECT_EQ(names(l), (QStringList{"B.fit", "d.fit", "a.fit", "c.fit"}));
    l.sort(1, 0, p); // text without regard to case
    EXPECT_EQ(names(l), (QStringList{"a.fit", "B.fit", "c.fit", "d.fit"}));
    // Descending puts V before R before B. B.fit stays ahead of c.fit, a pair that reversing an
    // ascending sort would swap.
    l.sort(8, 1, p); // equal filters (R, r) keep their order
    EXPECT_EQ(names(l), (QStringList{"a.fit", "B.fit", "c.fit", "d.fit"}));
    l.sort(8, 0, p);
    EXPECT_EQ(names(l), (QStringList{"d.fit", "B.fit", "c.fit", "a.fit"}));
    // A column that does not exist leaves the order alone.
    l.sort(42, 0, p);
    EXPECT_EQ(names(l), (QStringList{"d.fit", "B.fit", "c.fit", "a.fit"}));
}

TEST(ImageAnalysisRules, AddRemoveAndExport)
{
    core::UiTexts texts;
    ImageAnalysisList l;
    // A path already listed is passed over without failing the call; the same file name in another
    // folder is a separate entry.
    EXPECT_TRUE(l.add({"/a/x.fit", "/a/x.fit", "/b/x.fit"}, noHeader));
    EXPECT_EQ(l.entries.size(), 2u);
    QStringList many;
    for (int i = 0; i < 1005; ++i)
        many << QStringLiteral("/c/%1.fit").arg(i);
    // The list holds at most 1000 entries: two are there, 998 of the 1005 go in, and false reports
    // that some were left out.
    EXPECT_FALSE(l.add(many, noHeader));
    EXPECT_EQ(l.entries.size(), 1000u);

    l.entries = {entry("1"), entry("2"), entry("3"), entry("4"), entry("5")};
    l.entries[1].marked = l.entries[3].marked = true;
    EXPECT_EQ(l.removeMarked(), 2);
    EXPECT_EQ(names(l), (QStringList{"1", "3", "5"}));

    l.entries = {entry("one.fit")};
    const QString text = AnalysisExportText(l, texts);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).size(), 11);
    // Unset values are exported as raw numbers, -1 or -1000, and the two measured columns as
    // dashes, unlike the question mark or empty cell of the grid.
    EXPECT_EQ(lines[1], QStringLiteral("/f\tone.fit\t-1\t-1\t-1\t-1\t-1000\t-1000\t\t--\t--"));
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    l.entries.clear();
    EXPECT_EQ(AnalysisExportText(l, texts), lines[0]);
}

TEST(ImageAnalysisRules, CopyAndMoveNeverLoseAFile)
{
    QTemporaryDir work;
    const QString src = work.filePath(QStringLiteral("src")), dst = work.filePath(QStringLiteral("dst"));
    test::writeFile(src + QStringLiteral("/a.fit"), "AAAA");
    test::writeFile(src + QStringLiteral("/b.fit"), "BBBB");
    // The old a.fit and the c.fit below cover the two ways a copy could destroy data: a target
    // that already exists, and a target that is the source itself.
    test::writeFile(dst + QStringLiteral("/a.fit"), "old");
    test::writeFile(dst + QStringLiteral("/c.fit"), "CCCC");
    ImageAnalysisList l;
    l.add({src + "/a.fit", src + "/b.fit", dst + "/c.fit", src + "/missing.fit"}, noHeader);
    // The missing file fails; the others are copied, the existing target replaced, and the file
    // already in the destination kept.
    EXPECT_FALSE(CopyAnalysedFiles(l, dst, false));
    EXPECT_EQ(test::readFile(dst + "/a.fit"), "AAAA");
    EXPECT_EQ(test::readFile(dst + "/b.fit"), "BBBB");
    EXPECT_EQ(test::readFile(dst + "/c.fit"), "CCCC");
    EXPECT_TRUE(QFile::exists(src + "/a.fit"));
    // Move through another spelling of the destination: c.fit is its own target.
    const QString other = work.filePath(QStringLiteral("other"));
    // Drops missing.fit, which was added last, so that the move can succeed. The other entries
    // still name their source files after the copy.
    l.entries.pop_back();
    // Both spellings name one folder, so comparing the text would not notice that c.fit is its own
    // target; clearing the target first would then delete the single copy.
    EXPECT_TRUE(CopyAnalysedFiles(l, dst + "/../dst", true));
    EXPECT_FALSE(QFile::exists(src + "/a.fit"));
    EXPECT_FALSE(QFile::exists(src + "/b.fit"));
    EXPECT_EQ(test::readFile(dst + "/c.fit"), "CCCC");
    // Hidden files are counted too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden).size(), 3);
    (void)other;
}

struct AnalysisWindow : ::testing::Test {
    QTemporaryDir work;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    std::unique_ptr<ImageAnalysisWindow> w;
    QStringList chosen;
    std::vector<std::pair<QString, QString>> viewed;

    void SetUp() override
    {
        using test::images::skyImage;
        const int W = 200, H = 150;
        // Image 1 gets the widest stars, so ordering by width gives img0, img2, img1, which
        // differs from the file order.
        const double sigmas[3] = {1.2, 2.0, 1.6};
        for (int i = 0; i < 3; ++i) {
            // Nine stars form a 3 by 3 grid at fractional positions; star 4 lies at x = 30 + 60 +
            // 0.3 = 90.3 and y = 25 + 45 + 0.6 = 70.6.
            std::vector<test::images::Star> stars;
            for (int k = 0; k < 9; ++k)
                stars.push_back({30.0 + 60 * (k % 3) + 0.3, 25.0 + 45 * (k / 3) + 0.6, sigmas[i], 4000.0 + 500 * k});
            const QString path = work.filePath(QStringLiteral("img%1.fit").arg(i));
            ASSERT_TRUE(test::images::writeFits16(path, W, H, skyImage(W, H, 800 + 100 * i, stars), "EXPOSURE", 30 + i));
            chosen << path;
        }
        w = std::make_unique<ImageAnalysisWindow>(texts, params, messages, work.path());
        // These hooks replace the file chooser, the engine check and the viewer, so no dialog
        // waits for a user. They have to be in place before the first click.
        w->chooseFiles = [this](const QString &) { return chosen; };
        w->engineInstalled = [] { return true; };
        w->viewImage = [this](const QString &p, const QString &t) { viewed.emplace_back(p, t); };
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    QString cell(int row, int column) const
    {
        return w->grid()->model()->index(row, column).data().toString();
    }
    void clickHeader(int column)
    {
        // The click goes to the viewport, because sectionViewportPosition counts in its
        // coordinates and moves with scrolling.
        QHeaderView *h = w->grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }
    void clickRow(int row, Qt::KeyboardModifiers m = {})
    {
        QTableView *g = w->grid();
        const QRect r = g->visualRect(g->model()->index(row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, m, r.center());
    }
};

TEST_F(AnalysisWindow, LoadAnalyseSortMarkAndView)
{
    QTest::mouseClick(w->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
    EXPECT_EQ(w->list().entries.size(), 3u);
    EXPECT_EQ(w->grid()->model()->rowCount(), 19); // 20 grid rows with the header
    EXPECT_EQ(params.get(core::StrKey::Imaa_dir_path), QDir::cleanPath(work.path()));
    EXPECT_EQ(cell(0, 6), QStringLiteral("30"));
    EXPECT_EQ(cell(0, 9), QString());
    EXPECT_TRUE(w->button(QStringLiteral("cmdAnalyzeImages"))->isEnabled());
    // Loading the same files again lists them once.
    QTest::mouseClick(w->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
    EXPECT_EQ(w->list().entries.size(), 3u);

    QTest::mouseClick(w->button(QStringLiteral("cmdAnalyzeImages")), Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty());
    const double sigmas[3] = {1.2, 2.0, 1.6};
    for (int i = 0; i < 3; ++i) {
        const int k = w->list().indexOf(QDir::cleanPath(work.path()), QStringLiteral("img%1.fit").arg(i));
        ASSERT_GE(k, 0);
        // The full width at half maximum of a Gaussian is 2.3548 sigma, so sigma 1.2 should
        // measure about 2.83 pixels, within 3 percent.
        EXPECT_NEAR(w->list().entries[std::size_t(k)].fwhm, 2.3548 * sigmas[i], 0.03 * 2.3548 * sigmas[i]);
        // The background is expected at half the drawn sky level: 400, 450 and 500.
        EXPECT_NEAR(w->list().entries[std::size_t(k)].background, (800 + 100 * i) / 2.0, 1);
    }
    // No sampling known: the width in red, in pixels.
    EXPECT_EQ(w->grid()->model()->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    // Header clicks: FWHM ascending, then descending.
    clickHeader(9);
    // The first click on a heading picks the column; a second on the same one reverses the
    // direction.
    EXPECT_EQ(params.get(core::IntKey::Imaa_sort_criteria), 9);
    EXPECT_EQ(cell(0, 1), QStringLiteral("img0.fit"));
    clickHeader(9);
    EXPECT_EQ(params.get(core::IntKey::Imaa_sort_direction), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("img1.fit"));
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/image-analysis.png"));

    // The typed sampling: the widths in arc seconds.
    QTest::mouseClick(w->samplingOption(2), Qt::LeftButton);
    w->samplingBox()->selectAll();
    QTest::keyClicks(w->samplingBox(), QStringLiteral("2"));
    QTest::keyClick(w->samplingBox(), Qt::Key_Return);
    EXPECT_EQ(w->grid()->model()->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    // Row 0 is img1 after the descending sort: about 4.71 pixels * 2 = 9.42 arc seconds.
    EXPECT_EQ(cell(0, 9), core::FormatNumber(w->list().entries[0].fwhm * 2, QStringLiteral("0.00")));
    // A refused value.
    w->samplingBox()->selectAll();
    QTest::keyClicks(w->samplingBox(), QStringLiteral("-3"));
    QTest::keyClick(w->samplingBox(), Qt::Key_Return);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes().front().text, texts.text(7504));
    // After the refusal the box reads 1, while the stored sampling stays at the 2 accepted before.
    EXPECT_EQ(w->samplingBox()->text(), QStringLiteral("1"));
    EXPECT_FLOAT_EQ(params.get(core::SngKey::Imaa_value_sampling), 2.0f);

    // Marking: one of three selected rows marked shows grey; a click marks all three.
    clickRow(1);
    QTest::mouseClick(w->markedBox(), Qt::LeftButton);
    EXPECT_TRUE(w->list().entries[1].marked);
    // The click and the shift-click select rows 0 to 2, of which row 1 is marked. View is off
    // because it works on a single selected row.
    clickRow(0);
    clickRow(2, Qt::ShiftModifier);
    EXPECT_EQ(w->markedBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(w->button(QStringLiteral("cmdImageAnalysisView"))->isEnabled());
    QTest::mouseClick(w->markedBox(), Qt::LeftButton);
    for (const auto &e : w->list().entries)
        EXPECT_TRUE(e.marked);
    EXPECT_EQ(w->grid()->model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));

    // View: the selected file with its name as the title.
    clickRow(1);
    // One row is selected again, which turns View back on. Row 1 is img2.fit, so the title is
    // img2, without the last suffix.
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisView")), Qt::LeftButton);
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0].first, w->list().entries[1].fullPath());
    EXPECT_EQ(viewed[0].second, QFileInfo(w->list().entries[1].fileName).completeBaseName());

    // Export to the clipboard, then Remove the marked ones: an empty list.
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisExport")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().count(QStringLiteral("\r\n")), 3);
    // The three entries are still marked from the click in the grey state, so Remove empties the
    // list.
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisRemove")), Qt::LeftButton);
    EXPECT_TRUE(w->list().entries.empty());
    EXPECT_FALSE(w->button(QStringLiteral("cmdImageAnalysisCopy"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("cmdImageAnalysisView"))->isEnabled());
}

TEST_F(AnalysisWindow, CopyToTheSourceFolderIsRefusedMoveAsksFirst)
{
    QTest::mouseClick(w->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
    // The loaded files lie in this folder, so a copy would put them onto themselves; it is refused
    // with a message.
    QString answer = work.path();
    w->pickFolder = [&](const QString &) { return answer; };
    sink.clear();
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisCopy")), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes().front().text, texts.text(7518));
    answer = work.filePath(QStringLiteral("out"));
    QDir().mkpath(answer);
    sink.clear();
    // The reply has to be set before the click, because the question is asked and answered while
    // the click is handled. No must leave the target empty and the sources in place.
    sink.presetAnswer(core::No);
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisMove")), Qt::LeftButton);
    EXPECT_TRUE(QDir(answer).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(chosen[0]));
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(w->button(QStringLiteral("cmdImageAnalysisMove")), Qt::LeftButton);
    EXPECT_EQ(QDir(answer).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(QFile::exists(chosen[0]));
}

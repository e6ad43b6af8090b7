// The astrometry options and information windows driven offscreen with real Qt events.
#include "astrometry/windows/astrometryinfodialog.h"
#include "astrometry/windows/astrometryoptionsdialog.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/currentfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace qor;
using namespace qor::astrometry;

namespace {
// Writes a picture only when QOR_SCREENSHOT_DIR is set, so ordinary runs leave nothing behind. The
// folder must exist already, since saving a pixmap creates none.
void shot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}
} // namespace

// Member order matters: messages is built from texts and sink, and the dialog comes last so that
// it is destroyed before the objects handed to it.
struct OptionsWindow : ::testing::Test {
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    std::unique_ptr<AstrometryOptionsDialog> d;

    // The dialog is built before a test touches params, yet tests expect values set afterwards to
    // appear, so it has to read its settings when shown.
    void SetUp() override { d = std::make_unique<AstrometryOptionsDialog>(texts, params, messages); }
    void showIt()
    {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    }
    // Sends real key events, which pass through any input limits the box has. Delete comes first
    // because typing an empty string sends no keys and would leave the old value standing.
    void typeTime(const QString &t)
    {
        d->maxSolveTime()->selectAll();
        QTest::keyClick(d->maxSolveTime(), Qt::Key_Delete);
        QTest::keyClicks(d->maxSolveTime(), t);
    }
};

TEST_F(OptionsWindow, MaximumSolveTimeIsCheckedOthersStoredAnyway)
{
    struct Case {
        QString typed;
        int stored; // -1: refused, the setting keeps 120
    };
    // The accepted range is 1 to 3600, tried on both limits and one step outside them. A leading
    // plus sign is allowed, and 12.5 is refused rather than rounded.
    const std::vector<Case> cases{{"3600", 3600}, {"1", 1}, {"+60", 60}, {"0", -1}, {"3601", -1}, {"12.5", -1},
                                  {"abc", -1},    {"", -1},  {"99999", -1}, {"-5", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // One dialog, store and sink serve all cases, so the starting state is put back each time.
        // No accepted case equals 120, so an untouched value can be told from a stored one.
        params.set(core::IntKey::FITS_max_solve_time, 120);
        params.set(core::IntKey::FITS_display_magnitude, 0);
        sink.clear();
        showIt();
        auto *magnitude = d->findChild<QCheckBox *>(QStringLiteral("chkMagnitude"));
        // Clicks near the left edge, where the tick box sits, since the middle of a wide check box
        // can lie beyond the part that reacts.
        QTest::mouseClick(magnitude, Qt::LeftButton, {}, QPoint(8, magnitude->height() / 2));
        ASSERT_TRUE(magnitude->isChecked());
        typeTime(c.typed);
        // Escape stores as OK does.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        // The tick is stored even when the time is refused: a bad time holds back neither the
        // other settings nor the closing.
        EXPECT_EQ(params.get(core::IntKey::FITS_display_magnitude), 1);
        EXPECT_EQ(params.get(core::IntKey::FITS_max_solve_time), c.stored < 0 ? 120 : c.stored);
        ASSERT_EQ(sink.boxes().size(), c.stored < 0 ? 1u : 0u);
        if (c.stored < 0) {
            EXPECT_EQ(sink.boxes().front().text, texts.text(7341));
        }
    }
}

// A catalogue folder typed relative to the program's current folder is kept whole: the
// setting and the next showing name it whole, and it still names the folder once the current
// folder has moved on. A whole path and an empty box are kept as they are.
TEST_F(OptionsWindow, CatalogueFoldersTypedInAFolderAreKeptWhole)
{
    struct Case {
        const char *name;
        int box;
        core::StrKey key;
        QString typed;
        QString expected; // relative to the folder of the moment; "=" for the text as typed
    };
    // The second case adds a dot, a step up and a trailing slash; ./cat/../cat/ucac3/ has to come
    // out as cat/ucac3 below the current folder.
    const std::vector<Case> cases{
        {"Tycho-2", 3, core::StrKey::FITS_path_tycho2, QStringLiteral("cat/tycho2"), QStringLiteral("cat/tycho2")},
        {"UCAC3 with dots", 7, core::StrKey::FITS_path_ucac3, QStringLiteral("./cat/../cat/ucac3/"),
         QStringLiteral("cat/ucac3")},
        {"USNO-A whole", 4, core::StrKey::FITS_path_usno_a_2_0, QStringLiteral("/cat/usnoa"), QStringLiteral("=")},
        {"Guide Star empty", 0, core::StrKey::FITS_path_guide_star_1_1, QString(), QStringLiteral("=")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir started, later;
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("cat/tycho2")));
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("cat/ucac3")));
        test::CurrentFolder here(started.path());
        // The prefix is the current folder as reported, not started.path(), because a temporary
        // path through a symbolic link can be spelt differently.
        const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
        showIt();
        auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtAstrometryCatalogue%1").arg(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        // Moves away before the setting is read. A stored relative path would now be looked up
        // below the second folder, which has no cat in it, and isDir would fail.
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(params.get(c.key), whole);
        if (c.expected != u"=") {
            EXPECT_TRUE(QFileInfo(params.get(c.key)).isDir());
        }
        // This is the same dialog, so the box could still hold the short text typed above; the
        // check proves that it was refilled with the whole path.
        showIt();
        EXPECT_EQ(box->text(), whole);
        d->hide();
    }
}

TEST_F(OptionsWindow, OutOfRangeSettingsShowDefaultsAndOkStoresThem)
{
    // These three indexes are out of range. The window falls back to entries 3, 4 and 0, and OK
    // writes those over 9, 12 and 5.
    params.set(core::IntKey::FITS_color_band, 9);
    params.set(core::IntKey::FITS_display_filter_value, 12);
    params.set(core::IntKey::FITS_crossmatch_catalog, 5);
    params.set(core::IntKey::FITS_display_filter, 1);
    // The stored value 0 goes with radio button 1, not button 0, and is 0 again after OK.
    params.set(core::IntKey::FITS_export_formatted_text, 0);
    params.set(core::StrKey::FITS_path_tycho2, QStringLiteral("/cat/tycho"));
    showIt();
    EXPECT_EQ(d->colourBand()->currentText(), QStringLiteral("R-Band"));
    EXPECT_EQ(d->filterValues()->currentText(), QStringLiteral("100"));
    EXPECT_EQ(d->crossMatch()->currentText(), texts.text(8423));
    EXPECT_TRUE(d->exportFormat(1)->isChecked());
    EXPECT_EQ(d->folderBox(3)->text(), QStringLiteral("/cat/tycho"));
    EXPECT_TRUE(d->filterValues()->isEnabled());
    // Unticking the filter disables the list and its label at once; the index is still stored.
    QTest::mouseClick(d->filterBox(), Qt::LeftButton);
    EXPECT_FALSE(d->filterValues()->isEnabled());
    EXPECT_FALSE(d->filterLabel()->isEnabled());
    shot(d.get(), "astrometry-options.png");
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_EQ(params.get(core::IntKey::FITS_color_band), 3);
    EXPECT_EQ(params.get(core::IntKey::FITS_display_filter_value), 4);
    EXPECT_EQ(params.get(core::IntKey::FITS_crossmatch_catalog), 0);
    EXPECT_EQ(params.get(core::IntKey::FITS_display_filter), 0);
    EXPECT_EQ(params.get(core::IntKey::FITS_export_formatted_text), 0);
}

TEST_F(OptionsWindow, BrowseReplacesTheFolderUnlessCancelled)
{
    QString answer = QStringLiteral("/chosen/ucac3");
    QString asked;
    // Replaces the folder chooser, so no dialog waits for a user. It refers to answer, so changing
    // answer changes what the next click returns.
    d->pickFolder = [&](const QString &start) {
        asked = start;
        return answer;
    };
    params.set(core::StrKey::FITS_path_ucac3, QStringLiteral("/old"));
    showIt();
    QTest::mouseClick(d->browseButton(7), Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("/old"));
    EXPECT_EQ(d->folderBox(7)->text(), answer);
    // An empty answer plays the cancelled chooser; the folder picked the first time has to stay.
    answer.clear();
    QTest::mouseClick(d->browseButton(7), Qt::LeftButton);
    EXPECT_EQ(d->folderBox(7)->text(), QStringLiteral("/chosen/ucac3"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_EQ(params.get(core::StrKey::FITS_path_ucac3), QStringLiteral("/chosen/ucac3"));
}

// The dialog goes on reading the info it was given: a test changes FwhmPixels after construction
// and sees the new width. info must therefore outlive the dialog.
struct InfoWindow : ::testing::Test {
    core::UiTexts texts;
    core::ParamStore params;
    images::FitsImageInfo info;
    std::unique_ptr<AstrometryInfoDialog> d;

    void SetUp() override
    {
        info.FileName = QStringLiteral("/images/m42.fit");
        info.Rows = 1024;
        info.Columns = 1536;
        info.FwhmPixels = 2.5;
        info.SkyBackground = 500.25;
        info.SkySigma = 5.5;
        info.StatisticalMode = 500.5;
        info.HighestPixel = 32768;
        info.LowestPixel = 2;
        d = std::make_unique<AstrometryInfoDialog>(texts, params, info);
    }
    void showIt()
    {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    }
    QString value(int row) const { return d->grid()->item(row, 1)->text(); }
};

TEST_F(InfoWindow, WidthInArcSecondsFollowsTheChosenScale)
{
    // The two axes are averaged: (1.2 + 1.6) / 2 = 1.4 arc seconds a pixel, and 2.5 pixels * 1.4
    // gives the 3.50 expected in row 4.
    params.set(core::DblKey::FITS_scale_x, 1.2);
    params.set(core::DblKey::FITS_scale_y, 1.6);
    params.set(core::SngKey::Fm_ccd_foc, 1.0f);
    params.set(core::SngKey::Fm_ccd_pix_x, 9.0f);
    params.set(core::SngKey::Fm_ccd_pix_y, 9.0f);
    showIt();
    ASSERT_EQ(d->grid()->rowCount(), 10); // no header value known
    EXPECT_EQ(value(4), QStringLiteral("3.50"));
    EXPECT_EQ(value(7), QStringLiteral("500.5"));
    EXPECT_EQ(value(8), QStringLiteral("32768"));
    EXPECT_EQ(d->grid()->item(0, 0)->background().color(), QColor(255, 187, 187));
    EXPECT_EQ(d->grid()->item(4, 1)->background().color(), QColor(207, 255, 207));
    // The camera scale is 206 * 9 / 1000 = 1.854, and 3.0 * 1.854 = 5.562 shows as 5.56. A copy of
    // the old 2.5 would give about 4.6 instead. The click also stores the choice at once, before
    // the window closes.
    info.FwhmPixels = 3.0;
    QTest::mouseClick(d->sampling(1), Qt::LeftButton);
    EXPECT_EQ(params.get(core::IntKey::Astrometry_info_sampling), 1);
    // 9 micrometres at 1 m: 1.854 arc seconds a pixel.
    EXPECT_EQ(value(4), QStringLiteral("5.56"));
    // One zero axis makes the scale unknown; it is not averaged with the 1.6 of the other. The row
    // then shows a text in place of a width.
    params.set(core::DblKey::FITS_scale_x, 0);
    QTest::mouseClick(d->sampling(0), Qt::LeftButton);
    EXPECT_EQ(value(4), texts.text(7469));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(params.get(core::IntKey::Astrometry_info_sampling), 0);
}

TEST_F(InfoWindow, HeaderRowsOnlyWhenPresentAndTheCopiedTable)
{
    // Minus one means the value is absent and gives no row, while zero counts as a value. Of the
    // seven fields set here, YBinning and ScaleX drop out.
    info.XBinning = 0;
    info.YBinning = -1;
    info.FocalLength = 0;
    info.ScaleX = -1;
    info.Exposure = 30;
    info.Filter = QStringLiteral("Ha");
    info.CcdTemperature = -20.04;
    showIt();
    QStringList labels;
    for (int r = 10; r < d->grid()->rowCount(); ++r)
        labels << d->grid()->item(r, 0)->text() + QLatin1Char('=') + d->grid()->item(r, 1)->text();
    EXPECT_EQ(labels, (QStringList{texts.text(7440) + QStringLiteral("=0"), texts.text(7445) + QStringLiteral("=30"),
                                   texts.text(7443) + QStringLiteral("=-20.04"), texts.text(7447) + QStringLiteral("=Ha"),
                                   texts.text(7515) + QStringLiteral("=0")}));
    shot(d.get(), "astrometry-info.png");
    QTest::mouseClick(d->copyButton(), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    // Ten fixed rows and five header rows make 15 lines, joined by 14 line breaks with none after
    // the last.
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 14);
    EXPECT_TRUE(copied.startsWith(texts.text(7430) + QStringLiteral("\t/images/m42.fit\r\n")));
    EXPECT_FALSE(copied.endsWith(QStringLiteral("\r\n")));
}

// The atlas picture window and browser driven offscreen with Qt events on a fixture atlas:
// M 42 with two images, a description and a hot spot around M 43.
#include "atlasfixture.h"

#include "atlas/windows/atlasbrowser.h"
#include "atlas/windows/atlaspicturewindow.h"
#include "support/specialfiles.h"
#include "vur/catalogstore.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QApplication>
#include <QTest>

namespace {

using namespace qor;
using qor::atlas::AtlasPictureWindow;
using qor::test::atlas::AtlasFixture;

// Saves a picture of the widget for a person to look at, and does nothing unless
// QOR_SCREENSHOT_DIR is set. No test result depends on it.
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name);
}

// The window is a member of the derived part, so it is destroyed before the files and texts of
// AtlasFixture that it was built with.
struct PictureWindowTest : ::testing::Test, AtlasFixture {
    std::unique_ptr<AtlasPictureWindow> w;
    std::vector<int> statuses;

    // Opens M 42 at hour 5 in the wished edition: 1 for PIC, another number for GIF. The pictures
    // and their INF or index must be written before the call, because a missing text would raise a
    // box and fail the last check.
    void open(int edition)
    {
        params.set(core::IntKey::Bt_format, edition == 1 ? 1 : 0);
        params.set(core::IntKey::BT_hot_spots_display, 1);
        // Comes before the window is made, since the two editions do not have the same controls.
        files->SetAtlasImageFormat();
        w = std::make_unique<AtlasPictureWindow>(*files, texts);
        w->status = [this](int c) { statuses.push_back(c); };
        // The window does not open itself: the display sequence makes the image list first and
        // then calls ShowAtlasImage through the callback.
        ASSERT_TRUE(files->DisplayAtlasObjectAtHour(QStringLiteral("M 42"), QStringLiteral("M42_1"), 5,
                                                    [this] { w->ShowAtlasImage(); }))
            << boxes().join(QLatin1Char('|')).toStdString();
        // Focus, visibility and mouse positions are tested later, and they need a window that is
        // really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
    }
    // Gives null when there is no control of that name or it has another type; the GIF test uses
    // this to show that a control is missing.
    template <class T> T *get(const char *name) const { return qobject_cast<T *>(w->control(QLatin1String(name))); }
    // The viewport point of picture pixel (x, y), y counted from the top.
    QPoint at(int x, int y) const { return QPoint(x - w->hBar()->value(), y - w->vBar()->value()); }
};

// Written in Windows-1252, with 0xE9 for the accented letter. The literal is split after \xe9
// because the following b is a hexadecimal digit and would be taken into the escape.
const QByteArray kInf = "{La grande n\xe9""buleuse d'Orion\r\nM 42}\r\n#40 10 50 20 M 43\r\nDe Mairan\r\n@\r\n";

TEST_F(PictureWindowTest, PicEditionShowsBrowsesAndRendersWithHotSpots)
{
    // The two images differ in size and in description, so that the test can tell which one is
    // loaded after Next and Previous.
    writePic(5, QStringLiteral("M42_1.PIC"), 120, 90);
    writePic(5, QStringLiteral("M42_2.PIC"), 64, 48);
    writeText(5, QStringLiteral("M42_1.INF"), kInf);
    writeText(5, QStringLiteral("M42_2.INF"), "{Second}\r\n");
    open(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Image du DE-Zuziv - M 42 [M42_1.PIC]"));
    EXPECT_EQ(w->picture()->picture().size(), QSize(120, 90));
    EXPECT_FALSE(get<QPushButton>("cmdPicturePrevious")->isEnabled());
    EXPECT_TRUE(get<QPushButton>("cmdPictureNext")->isEnabled());
    EXPECT_EQ(get<QLineEdit>("txtLowThresh")->text(), QStringLiteral("100"));
    EXPECT_EQ(get<QLineEdit>("txtHighThresh")->text(), QStringLiteral("3000"));
    EXPECT_TRUE(get<QLineEdit>("txtHighThresh")->hasFocus());
    EXPECT_FALSE(w->hBar()->isVisible()) << "a small image needs no bar";
    params.set(core::IntKey::Display_tooltips_help, 0);
    // The tooltips follow the setting when the window is activated, not when the setting changes.
    // The event is sent directly, so its effect is there when sendEvent returns, and the same
    // event can be sent again below.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_EQ(get<QPushButton>("cmdPictureView")->toolTip(), QString()) << "Display_tooltips_help is 0";
    params.set(core::IntKey::Display_tooltips_help, 1);
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_EQ(get<QPushButton>("cmdPictureView")->toolTip(), QStringLiteral("Rafraichissement"));

    // The hot spot (40, 10)-(50, 20), Y from the bottom: rows 90-20 .. 90-10 from the top.
    QImage shown = w->picture()->rendered();
    // Column 40 is the left edge of the rectangle, and row 75 lies halfway along it, between 70
    // and 80.
    EXPECT_EQ(shown.pixelColor(40, 75), QColor(255, 255, 0)) << "grey palette: yellow";
    shot(w.get(), QStringLiteral("atlas-pic.png"));

    // The pointer: column x, row 0 at the bottom, the pixel's value.
    QTest::mouseMove(w->picture(), at(3, 89));
    EXPECT_EQ(get<QLabel>("lblPicX")->text(), QStringLiteral("3"));
    EXPECT_EQ(get<QLabel>("lblPicY")->text(), QStringLiteral("0"));
    EXPECT_EQ(get<QLabel>("lblPicValue")->text(), QString::number(100 + 20 * 3));

    // A press on the hot spot shows its text; elsewhere the description; release hides.
    QTest::mousePress(w->picture(), Qt::LeftButton, Qt::NoModifier, at(45, 75));
    ASSERT_NE(w->popupLabel(), nullptr);
    EXPECT_TRUE(w->popupLabel()->isVisible());
    EXPECT_EQ(w->popupLabel()->text(), QStringLiteral("M 43\r\nDe Mairan"));
    QTest::mouseRelease(w->picture(), Qt::LeftButton, Qt::NoModifier, at(45, 75));
    EXPECT_FALSE(w->popupLabel()->isVisible());
    // Row 5 from the top is row 84 from the bottom, well outside the hot spot, so the description
    // is the text to show.
    QTest::mousePress(w->picture(), Qt::LeftButton, Qt::NoModifier, at(5, 5));
    EXPECT_EQ(w->popupLabel()->text(), QStringLiteral("La grande n\u00e9buleuse d'Orion\r\nM 42"));
    QTest::mouseRelease(w->picture(), Qt::LeftButton, Qt::NoModifier, at(5, 5));

    // Negative: thresholds exchanged, the hot spot in the grey palette's inverted colour.
    QTest::mouseClick(get<QPushButton>("cmdPictureNegative"), Qt::LeftButton);
    EXPECT_EQ(get<QLineEdit>("txtLowThresh")->text(), QStringLiteral("3000"));
    EXPECT_EQ(get<QLineEdit>("txtHighThresh")->text(), QStringLiteral("100"));
    shown = w->picture()->rendered();
    EXPECT_EQ(shown.pixelColor(40, 75), QColor(0, 0, 128));
    // Column 45 and row 74 from the top, which is row 15 from the bottom, lie inside the square
    // and away from the drawn edge, so this is the picture's own pixel.
    EXPECT_EQ(qGray(shown.pixel(45, 74)), 0) << "the bright square rendered black";
    // Rainbow palette: white hot spots (inverted: black).
    QTest::mouseClick(get<QPushButton>("cmdPictureColor"), Qt::LeftButton);
    // One click leads from palette 1 to 3. The negative is still on, which is why the hot spot is
    // drawn black and not white.
    EXPECT_EQ(files->state().Palette, 3);
    EXPECT_EQ(w->picture()->rendered().pixelColor(40, 75), QColor(0, 0, 0));
    // Reset: grey and the header's thresholds.
    QTest::mouseClick(get<QPushButton>("cmdPictureReset"), Qt::LeftButton);
    // Reset undoes both earlier clicks, the negative and the palette. The yellow edge below shows
    // that the picture was rendered again and not just the boxes refilled.
    EXPECT_EQ(files->state().Palette, 1);
    EXPECT_EQ(get<QLineEdit>("txtLowThresh")->text(), QStringLiteral("100"));
    EXPECT_EQ(w->picture()->rendered().pixelColor(40, 75), QColor(255, 255, 0));

    // The hot spots switched off: no rectangle, the setting follows.
    QTest::mouseClick(get<QCheckBox>("chkBTHotSpots"), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(params.get(core::IntKey::BT_hot_spots_display), 0);
    EXPECT_NE(w->picture()->rendered().pixelColor(40, 75), QColor(255, 255, 0));

    // Next: the second image, Next disabled, focus on Previous.
    statuses.clear();
    QTest::mouseClick(get<QPushButton>("cmdPictureNext"), Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Image du DE-Zuziv - M 42 [M42_2.PIC]"));
    EXPECT_EQ(files->state().Description, QStringLiteral("Second"));
    EXPECT_FALSE(get<QPushButton>("cmdPictureNext")->isEnabled());
    EXPECT_TRUE(get<QPushButton>("cmdPicturePrevious")->isEnabled());
    // Codes 7 and 1 frame the change of image: 7 comes first, 1 last. The list was cleared before
    // the click, so codes from the opening do not count.
    EXPECT_EQ(statuses.front(), 7);
    EXPECT_EQ(statuses.back(), 1);
    // Going back to image 1 must disable Previous again: the buttons follow the place in the list,
    // not the last click.
    QTest::mouseClick(get<QPushButton>("cmdPicturePrevious"), Qt::LeftButton);
    EXPECT_EQ(files->state().CurrentImage, 1);
    EXPECT_FALSE(get<QPushButton>("cmdPicturePrevious")->isEnabled());

    // Escape hides the window and keeps its place in twips.
    w->move(200, 100);
    // The place is saved on hiding. The setting is in twips, 15 a pixel, so 200 pixels are kept as
    // 3000.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FLOAT_EQ(params.get(core::SngKey::Bt_picture_left), 200 * 15.0f);
}

TEST_F(PictureWindowTest, ThresholdBoxesClampAndSlidersRound)
{
    // The low threshold 0 is an edge case: it must be shown as a number and not as an empty box.
    writePic(5, QStringLiteral("M42_1.PIC"), 64, 48, 1, 0, 2000);
    writeText(5, QStringLiteral("M42_1.INF"), "{x}\r\n");
    open(1);
    auto *low = get<QLineEdit>("txtLowThresh");
    EXPECT_EQ(low->text(), QStringLiteral("0")) << "a threshold of 0 is shown too";
    // Selecting the old text first lets the typed characters replace it; otherwise they would be
    // added to it.
    low->selectAll();
    // The keys arrive one by one and the text is checked as it changes: 4000 is still accepted,
    // and the last 0 makes 40000, which is cut to 32767 in the box and in the up-down.
    QTest::keyClicks(low, QStringLiteral("40000"));
    EXPECT_EQ(low->text(), QStringLiteral("32767"));
    EXPECT_EQ(get<QScrollBar>("updLowThresh")->value(), 32767);
    low->selectAll();
    QTest::keyClicks(low, QStringLiteral("-5"));
    EXPECT_EQ(low->text(), QStringLiteral("0"));
    low->selectAll();
    QTest::keyClicks(low, QStringLiteral("abc"));
    // The up-down keeps the 0 from the step before, while the box may show what was typed.
    EXPECT_EQ(get<QScrollBar>("updLowThresh")->value(), 0) << "a text that is not a number changes nothing";
    // A slider dragged to 12345 sets its up-down (and box) to 12300.
    auto *slider = get<QSlider>("sldHighThresh");
    // Marks the slider as held before it moves and releases it afterwards, so the window sees a
    // drag by the user and not a value set by the program.
    slider->setSliderDown(true);
    slider->setSliderPosition(12345);
    slider->setSliderDown(false);
    EXPECT_EQ(get<QScrollBar>("updHighThresh")->value(), 12300);
    EXPECT_EQ(get<QLineEdit>("txtHighThresh")->text(), QStringLiteral("12300"));
    // Equal thresholds render with the nudge (no message).
    low->selectAll();
    // The slider has set the high threshold to 12300; typing the same number here makes the two
    // equal.
    QTest::keyClicks(low, QStringLiteral("12300"));
    QTest::mouseClick(get<QPushButton>("cmdPictureView"), Qt::LeftButton);
    EXPECT_TRUE(boxes().isEmpty());
    // Save: the suggested name, the folder remembered, the rendering at full size.
    QString asked;
    // Takes the place of the file dialog, which would wait for a user. It notes the suggested name
    // and returns the path to save to.
    w->saveDialog = [&](const qor::atlas::AtlasSaveRequest &r) {
        asked = r.proposedName;
        return work.filePath(QStringLiteral("m42.bmp"));
    };
    QTest::mouseClick(get<QPushButton>("cmdPictureSave"), Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("M42_1.BMP"));
    EXPECT_EQ(QImage(work.filePath(QStringLiteral("m42.bmp"))).size(), QSize(64, 48));
    // The setting keeps the folder of the chosen file without its name.
    EXPECT_EQ(params.get(core::StrKey::Bt_save_dir_path), work.path());
}

TEST_F(PictureWindowTest, LargeImageGetsScrollBarsOnePixelAStep)
{
    // Larger than the room for the picture in both directions, so that both bars are needed.
    writePic(5, QStringLiteral("M42_1.PIC"), 3000, 2000, 1);
    writeText(5, QStringLiteral("M42_1.INF"), "#2900 1900 2950 1950 far\r\n");
    open(1);
    ASSERT_EQ(files->state().HotSpotCount, 1);
    ASSERT_TRUE(w->hBar()->isVisible());
    ASSERT_TRUE(w->vBar()->isVisible());
    EXPECT_GT(w->hBar()->maximum(), 0);
    // A page is a tenth of the range, but at least 1, so that a short range can still be paged.
    EXPECT_EQ(w->hBar()->pageStep(), std::max(1, w->hBar()->maximum() / 10));
    // Scrolls to the right end and the top, where the hot spot near the top right corner comes
    // into view.
    w->hBar()->setValue(w->hBar()->maximum());
    w->vBar()->setValue(0);
    const QImage shown = w->picture()->rendered();
    // Takes the scroll position off the column. The upper edge, 1950 from the bottom, is row 2000
    // - 1950 = 50 from the top, and the vertical bar stands at 0.
    EXPECT_EQ(shown.pixelColor(2900 - w->hBar()->value(), 2000 - 1950), QColor(255, 255, 0));
    QTest::mouseMove(w->picture(), QPoint(1, 1));
    EXPECT_EQ(get<QLabel>("lblPicX")->text(), QString::number(w->hBar()->value() + 1));
    // The pointer is on row 1 from the top, so the row from the bottom is 2000 - 1 - 1 = 1998.
    EXPECT_EQ(get<QLabel>("lblPicY")->text(), QStringLiteral("1998"));
}

TEST_F(PictureWindowTest, GifEditionKeepsBrowsingPrintingAndHotSpots)
{
    writeGif(5, QStringLiteral("M42_1.GIF"), 80, 60);
    // The 22 counts the bytes after the line break: 9 for the description with its CR LF, and 13
    // for the hot spot line with its LF.
    writeText(5, QStringLiteral("05H.IDX"), "*M42_1 22\n{Orion}\r\n#0 50 9 59 a\n");
    open(2);
    ASSERT_EQ(files->state().HotSpotCount, 1);
    // The threshold box and the save button do not exist in this edition, so null is expected. The
    // value label below does exist and is merely hidden.
    EXPECT_FALSE(get<QLineEdit>("txtLowThresh"));
    EXPECT_FALSE(w->control(QStringLiteral("cmdPictureSave")));
    EXPECT_FALSE(get<QLabel>("lblPicValue")->isVisible());
    EXPECT_TRUE(get<QPushButton>("cmdPicturePrint")->isVisible());
    EXPECT_TRUE(get<QPushButton>("cmdPictureClose")->hasFocus());
    // No BMP is rendered here: the picture's own file is displayed.
    EXPECT_EQ(files->state().DisplayedFile, files->state().ImagePaths[1]);
    EXPECT_EQ(files->image().Width, 80);
    // Row 0 is the top row in the GIF edition.
    QTest::mouseMove(w->picture(), at(2, 0));
    EXPECT_EQ(get<QLabel>("lblPicY")->text(), QStringLiteral("0"));
    // Hot spots still count Y from the bottom, unlike the pointer: 59 of 60 is row 1 from the top,
    // and column 0 is the left edge.
    EXPECT_EQ(w->picture()->rendered().pixelColor(0, 1), QColor(255, 255, 0)) << "hot spot around the corner";
    shot(w.get(), QStringLiteral("atlas-gif.png"));
}

// The GIF edition decodes the user's atlas files: a FIFO put in a picture's place once the
// list was made is refused at once, with a box that names the file and says what it is.
TEST_F(PictureWindowTest, AFifoInAPicturesPlaceIsRefusedAtOnceAndNamed)
{
    writeText(5, QStringLiteral("05H.IDX"), "*M42_1 9\n{Orion}\r\n");
    const QString gif = QDir(folder(5)).filePath(QStringLiteral("M42_1.GIF"));
    ASSERT_TRUE(test::makeSpecial(test::Special::Fifo, gif));
    // The file was still a picture when the list was made.
    files->fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    // The steps of open() are written out here because open() demands a success without boxes, and
    // this display must raise one.
    params.set(core::IntKey::Bt_format, 0);
    files->SetAtlasImageFormat();
    w = std::make_unique<AtlasPictureWindow>(*files, texts);
    // Must exist before the display starts: opening a FIFO for reading waits until someone writes
    // to it, and the test would hang. released() tells afterwards whether the watchdog had to step
    // in.
    test::FifoWatchdog watchdog(gif, 5000);
    files->DisplayAtlasObjectAtHour(QStringLiteral("M 42"), QStringLiteral("M42_1"), 5, [this] { w->ShowAtlasImage(); });
    EXPECT_FALSE(watchdog.released()) << "the reading waited on the FIFO";
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(gif))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(texts.text(9340))) << shown[0].toStdString();
    // Refusing the FIFO must not remove it from the user's folder.
    EXPECT_TRUE(QFileInfo(gif).exists());
}

// ---------------------------------------------------------------- the browser

const char *const kIndex =
    "83.8221|-5.3911|12|850|600|-1|42|4.0|N1976|M42|N1976||M42_1|M 42;NGC 1976\n"
    "83.8800|-5.2700|12|200|150|-1|43|9.0|N1982|M43|N1982|De Mairan||M 43;NGC 1982\n"
    "98.0000|5.0000|13|60|45|-1|0||N2237||N2237|Rosette|N2237_1|NGC 2237\n";

// The browser reads its objects from an index file in a folder of its own. It hands the picture to
// show to a callback, which records it in shown, so no picture window is needed.
struct BrowserTest : ::testing::Test, AtlasFixture {
    QTemporaryDir data;
    std::unique_ptr<qor::atlas::AtlasBrowser> b;
    std::vector<int> statuses;
    struct Shown {
        QString name, image;
        double ra;
    };
    std::vector<Shown> shown;

    void SetUp() override
    {
        QFile f(QDir(data.path()).filePath(QStringLiteral("vur.bti")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kIndex);
        f.close();
        // The index is written and closed before the store is pointed at its folder and the
        // browser is made, so the browser finds a complete file.
        vur::catalog::libraryStore().setFolder(data.path().toStdString());
        b = std::make_unique<qor::atlas::AtlasBrowser>(params, messages, texts);
        b->status = [this](int c) { statuses.push_back(c); };
        b->display = [this](const QString &n, const QString &i, double ra) { shown.push_back({n, i, ra}); };
        b->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    }
    // The store is shared by the whole process; without this, later tests would find it pointing
    // at a folder that is deleted with the fixture.
    void TearDown() override { vur::catalog::libraryStore().setFolder(std::string()); }
    // Chooses a catalogue with a real mouse click, so that the browser's own handlers run as they
    // do for a user. The name must match exactly one item.
    void choose(const QString &catalogue)
    {
        const auto items = b->catalogues()->findItems(catalogue, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QRect r = b->catalogues()->visualItemRect(items[0]);
        // Comes before the rectangle used for the click is asked for: it is in viewport
        // coordinates and moves when the list scrolls.
        b->catalogues()->scrollToItem(items[0]);
        QTest::mouseClick(b->catalogues()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          b->catalogues()->visualItemRect(items[0]).center());
        (void)r;
        ASSERT_EQ(b->catalogues()->currentItem(), items[0]);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < b->objects()->count(); ++i)
            out << b->objects()->item(i)->text();
        return out;
    }
};

TEST_F(BrowserTest, CataloguesListsAndImages)
{
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Images du DE-Zuziv"));
    EXPECT_EQ(b->catalogues()->count(), 51);
    EXPECT_EQ(b->catalogues()->currentItem()->text(), QStringLiteral("Abell"));
    EXPECT_EQ(b->imageButton()->text(), QStringLiteral("Image"));
    EXPECT_EQ(b->closeButton()->text(), QStringLiteral("Fermer"));
    choose(QStringLiteral("Messier"));
    // The list shows the number without the letter: M42 in the index becomes 42.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("42"), QStringLiteral("43")}));
    EXPECT_EQ(b->objects()->currentRow(), 0);
    EXPECT_FALSE(b->numberBox()->isEnabled());
    shot(b.get(), QStringLiteral("atlas-browser.png"));

    // Image on M 42: its names, its picture, status 14 then 1.
    statuses.clear();
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u) << (boxes().isEmpty() ? "" : boxes()[0].toStdString());
    EXPECT_EQ(shown[0].name, QStringLiteral("M42"));
    EXPECT_EQ(shown[0].image, QStringLiteral("M42_1"));
    // The index holds degrees and the callback gets radians: 83.8221 degrees are about 1.46297.
    EXPECT_NEAR(shown[0].ra, 83.8221 * M_PI / 180, 1e-6);
    EXPECT_EQ(statuses, (std::vector<int>{1, 14, 1}));

    // M 43 has no picture: the status legend says so and nothing opens.
    statuses.clear();
    // The row of M 43, whose image field in the index is empty. The first click chooses the row
    // and the double click then runs Image on it.
    const QPoint second = b->objects()->visualItemRect(b->objects()->item(1)).center();
    QTest::mousePress(b->objects()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseRelease(b->objects()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseDClick(b->objects()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    // Still the one entry from M 42, so nothing was displayed for M 43.
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_FALSE(statuses.empty()) << "the double click did not run Image";
    EXPECT_EQ(statuses.back(), 9);
    EXPECT_TRUE(boxes().isEmpty());

    // Enter in the list moves to the Image button.
    b->objects()->setFocus();
    QTest::keyClick(b->objects(), Qt::Key_Return);
    EXPECT_TRUE(b->imageButton()->hasFocus());
}

TEST_F(BrowserTest, NgcByNumberAndItsMessages)
{
    // This catalogue is used by number: the number box is enabled, and the list stays disabled
    // until the typed digits match something.
    choose(QStringLiteral("New General Catalogue (NGC)"));
    EXPECT_FALSE(b->objects()->isEnabled());
    EXPECT_TRUE(b->numberBox()->isEnabled());
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Pas de numéro NGC fourni")});
    EXPECT_TRUE(b->numberBox()->hasFocus());
    sink.clear();
    QTest::keyClicks(b->numberBox(), QStringLiteral("19"));
    // The digits are matched from the start of the number: 19 finds 1976 and 1982 but not 2237.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("1976"), QStringLiteral("1982")}));
    EXPECT_TRUE(b->objects()->isEnabled());
    // Adds to the 19 already typed. No number starts with 195, so the list is emptied and
    // disabled, and Image now reports a wrong number instead of a missing one.
    QTest::keyClicks(b->numberBox(), QStringLiteral("5"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(b->objects()->isEnabled());
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Numéro NGC incorrect")});
    sink.clear();
    b->numberBox()->selectAll();
    QTest::keyClicks(b->numberBox(), QStringLiteral("2237"));
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, QStringLiteral("N2237")) << "the first name that is not empty";
    EXPECT_EQ(shown[0].image, QStringLiteral("N2237_1"));
    // Clearing the number empties and disables the list.
    b->numberBox()->selectAll();
    QTest::keyClick(b->numberBox(), Qt::Key_Backspace);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(b->objects()->isEnabled());
}

TEST_F(BrowserTest, EmptyCatalogueAndUnknownObject)
{
    // The test index has no object of this catalogue, so Image has nothing to work on.
    choose(QStringLiteral("Gum"));
    EXPECT_TRUE(listed().isEmpty());
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Aucune donnée fournie en entrée")});
    sink.clear();
    choose(QStringLiteral("Messier"));
    // Changes the text of the entry to an object that the index does not hold. The message that
    // follows shows that Image looks up the text in the list.
    b->objects()->item(0)->setText(QStringLiteral("44"));
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0], texts.text(92));
    EXPECT_TRUE(shown.empty());
    // Escape hides the browser and keeps its place.
    b->move(120, 80);
    // Hiding stores the place in twips, 15 a pixel: 120 pixels are kept as 1800.
    QTest::keyClick(b.get(), Qt::Key_Escape);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FLOAT_EQ(params.get(core::SngKey::Browse_bt_left), 120 * 15.0f);
}

} // namespace

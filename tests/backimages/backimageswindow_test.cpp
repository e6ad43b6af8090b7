// The background-image manager and adjustment windows driven offscreen with Qt events on a
// table in a temporary work folder: list, details, order, visibility, several selected,
// Go to, Edit, the cache clearing questions; the steps of the adjustment window.
#include "backimages/windows/backimageswindow.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace qor::backimages;
using qor::core::IntKey;
using qor::chart::BackgroundImageEntry;

namespace {

// Radians per degree. The table's entries hold their angles in radians as floats, so the degree
// values written in these tests are multiplied by this.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Everything a window needs, with hooks that count or record calls instead of opening other
// windows. The order of the members matters: the table refers to the entries and messages, and the
// window to the table, params and texts, so the window is declared after them and destroyed before
// them. The temporary folder comes first and is removed last.
struct Fixture {
    QTemporaryDir dir;
    std::vector<BackgroundImageEntry> entries;
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    BackgroundTable table{entries, messages, [this] { return dir.path(); }};
    int redraws = 0;
    std::vector<std::array<float, 4>> gotos;
    int fieldSwitches = 0;
    QString edited;
    // Starts at a value that is no table slot, so a hook that was not called cannot pass for slot
    // 0.
    int editedSlot = -2;
    int adjustments = 0;
    std::unique_ptr<BackImagesWindow> window;
    int next = 1;

    Fixture()
    {
        // A plain counter and a fixed decimal point keep the numbers drawn and the text of the
        // list file the same on every run, whatever the locale.
        table.drawNumber = [this] { return next++; };
        table.decimalSeparator = QLatin1Char('.');
    }
    // Writes a 64 × 32 picture of one colour and returns its path. PNG is lossless, so a test can
    // recognise the picture by an exact pixel. The check is EXPECT because ASSERT needs a function
    // returning void.
    QString picture(const QString &name, QRgb colour)
    {
        QImage im(64, 32, QImage::Format_RGB32);
        im.fill(colour);
        const QString p = dir.filePath(name);
        EXPECT_TRUE(im.save(p, "PNG"));
        return p;
    }
    // Fills slots 0 to 2. Only M 42 gets a PIC source, which is what the Edit button's state
    // depends on. Its right ascension is given in degrees: 5 h × 15 plus 35.25 min / 4 = 83.8125°,
    // which reads back as 05h 35m 15s.
    void addThree()
    {
        const QString pic = dir.filePath(QStringLiteral("m42.pic"));
        qor::test::writeFile(pic, "PIC");
        table.AddBackgroundImage(QStringLiteral("M 42"), picture(QStringLiteral("a.png"), qRgb(200, 0, 0)), pic,
                                 float((5 * 15 + 35.25 / 4) * kDeg), float(-5.39 * kDeg), float(1.5 * kDeg),
                                 float(0.75 * kDeg), 0, 1);
        table.AddBackgroundImage(QStringLiteral("M 31"), picture(QStringLiteral("b.png"), qRgb(0, 200, 0)), QString(),
                                 float(10.68 * kDeg), float(41.27 * kDeg), float(3 * kDeg), float(1 * kDeg), 0, 1);
        table.AddBackgroundImage(QStringLiteral("NGC 7000"), picture(QStringLiteral("c.png"), qRgb(0, 0, 200)),
                                 QString(), float(314.7 * kDeg), float(44.5 * kDeg), float(2 * kDeg),
                                 float(2 * kDeg), 0, 1);
    }
    // Builds and shows the window on the table as it stands. Set up entries first; a test that
    // adds them after opening calls FillImageList itself.
    BackImagesWindow &open()
    {
        BackImagesHooks h;
        h.requestChartRedraw = [this] { ++redraws; };
        h.goTo = [this](float ra, float de, float fx, float fy) { gotos.push_back({ra, de, fx, fy}); };
        // Sets the parameter as well as counting, so that after the switch the window finds a
        // field view in place.
        h.switchToFieldView = [this] {
            ++fieldSwitches;
            params.set(IntKey::Map_field, 1);
        };
        h.editSource = [this](const QString &p, const QString &, int slot) {
            edited = p;
            editedSlot = slot;
        };
        h.showAdjustment = [this] { ++adjustments; };
        // Answers the name question without a dialog by extending the proposed text, so the result
        // also shows which name was proposed.
        h.askText = [](const QString &, const QString &, const QString &value) { return value + QStringLiteral(" bis"); };
        window = std::make_unique<BackImagesWindow>(params, messages, texts, table, std::move(h));
        window->show();
        // Mouse clicks are aimed at widget positions, so the window has to be on screen and laid
        // out before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Reads the list file from disk at each call, so a check sees what has really been saved and
    // not the entries in memory.
    QByteArray list() const { return qor::test::readFile(dir.filePath(QStringLiteral("vur.bil"))); }
    void click(const char *name) { QTest::mouseClick(window->button(QLatin1String(name)), Qt::LeftButton); }
    // A list view takes its mouse events on the viewport, and visualItemRect is in the viewport's
    // coordinates, so the click is sent there. The modifier allows a selection of several rows.
    void clickRow(int row, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QListWidget *l = window->list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, m, l->visualItemRect(l->item(row)).center());
    }
};

} // namespace

TEST(BackImagesDetails, Texts)
{
    struct Case {
        double ra_s; // seconds of time
        const char *ra;
    } ras[] = {{5 * 3600 + 35 * 60 + 17.4, "05h 35m 17s"},
               {5 * 3600 + 35 * 60 + 59.6, "05h 36m 00s"},
               {23 * 3600 + 59 * 60 + 59.6, "00h 00m 00s"}};
    // 240 seconds of time make one degree, so 5h 35m 17.4s = 20117.4 s becomes 83.8225°. Rounding
    // to whole seconds has to carry: 59.6 s goes into the minutes, and just before 24 h the text
    // wraps to 00h.
    for (const Case &c : ras)
        EXPECT_EQ(RightAscensionText(float(c.ra_s / 240.0 * kDeg)), QString::fromUtf8(c.ra)) << c.ra;
    struct DeCase {
        double deg;
        const char *text;
    } des[] = {{-(0.5 + 0.2 / 3600), "-00° 30' 00\""},
               {-(0.5 - 0.4 / 3600), "-00° 30' 00\""}, // 59.6 s: carried into the minutes
               {-5 - 23 / 60.0 - 28.2 / 3600, "-05° 23' 28\""},
               {41 + 16 / 60.0 + 59.7 / 3600, "+41° 17' 00\""}, // carried
               {-0.2 / 3600, "+00° 00' 00\""},                  // rounds to 0: no minus sign
               {-(59 / 60.0 + 59.7 / 3600), "-01° 00' 00\""},   // carried into the degrees
               {0.0, "+00° 00' 00\""}};
    // The sign must survive when the degrees are zero, as in -00° 30', yet vanish when the whole
    // value rounds to zero.
    for (const DeCase &c : des)
        EXPECT_EQ(DeclinationText(float(c.deg * kDeg)), QString::fromUtf8(c.text)) << c.text;
    // A field size has no sign, but rounds and carries like a declination: 1° 59' 59.7" gives 02°
    // 00' 00".
    EXPECT_EQ(FieldText(float(1.5 * kDeg)), QString::fromUtf8("01° 30' 00\""));
    EXPECT_EQ(FieldText(float((1 + 59 / 60.0 + 59.7 / 3600) * kDeg)), QString::fromUtf8("02° 00' 00\""));
}

TEST(BackImagesWindow, ListDetailsOrderVisibilityAndDelete)
{
    Fixture f;
    f.addThree();
    BackImagesWindow &w = f.open();
    ASSERT_EQ(w.list()->count(), 3);
    EXPECT_EQ(w.list()->item(2)->text(), QStringLiteral("NGC 7000"));
    // No row has been clicked yet: the window opens with the first image selected, so its details
    // are shown and Up has nowhere to go.
    EXPECT_EQ(w.detail(0)->text(), QStringLiteral("05h 35m 15s"));
    EXPECT_EQ(w.detail(2)->text(), QString::fromUtf8("01° 30' 00\""));
    EXPECT_TRUE(w.button(QStringLiteral("cmdEdit"))->isEnabled()); // M 42 has its PIC source
    EXPECT_FALSE(w.button(QStringLiteral("cmdUp"))->isEnabled());
    EXPECT_TRUE(w.button(QStringLiteral("cmdDown"))->isEnabled());
    ASSERT_NE(w.preview()->pixmap().toImage().size(), QSize(0, 0));
    EXPECT_EQ(w.preview()->pixmap().toImage().pixel(2, 2), qRgb(200, 0, 0));

    // Down moves M 42 after M 31 in the table, the file and the drawing order.
    f.click("cmdDown");
    EXPECT_EQ(f.entries[0].Name, QStringLiteral("M 31"));
    EXPECT_EQ(f.entries[1].Name, QStringLiteral("M 42"));
    // The selection follows the moved image, so a second click on Down would move M 42 again.
    EXPECT_EQ(w.list()->currentRow(), 1);
    EXPECT_TRUE(f.list().startsWith("M 31;"));
    EXPECT_GE(f.redraws, 1);

    // The visible box hides the selected image and is saved at once.
    f.clickRow(2);
    EXPECT_FALSE(w.button(QStringLiteral("cmdEdit"))->isEnabled());
    // The click is placed on the left, near the tick square, because a check box ignores clicks on
    // the empty space beside its label.
    QTest::mouseClick(w.visibleBox(), Qt::LeftButton, {}, QPoint(8, w.visibleBox()->height() / 2));
    EXPECT_EQ(f.entries[2].Visible, 0);
    // An image without a source has the word null in that column. NGC 7000 is last in the table,
    // so the file's final column, checked next, is its visible flag.
    EXPECT_TRUE(f.list().contains("NGC 7000;" + f.entries[2].CachedFile.toUtf8() + ";null;"));
    EXPECT_TRUE(f.list().endsWith(";0\r\n"));

    // Two selected: only Delete and Clear; Delete frees both, files kept.
    f.clickRow(0);
    f.clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(w.list()->selectedItems().size(), 2);
    EXPECT_FALSE(w.button(QStringLiteral("cmdRename"))->isEnabled());
    EXPECT_FALSE(w.visibleBox()->isEnabled());
    EXPECT_TRUE(w.detail(0)->text().isEmpty());
    // With several rows selected there is no single current image, and -1 stands for that.
    EXPECT_EQ(w.currentPosition(), -1);
    f.click("cmdDelete");
    ASSERT_EQ(w.list()->count(), 1);
    EXPECT_EQ(w.list()->item(0)->text(), QStringLiteral("M 42"));
    EXPECT_EQ(f.list().count("\r\n"), 1);
    // Slot 0 held M 31 and has just been freed. Deleting takes the image out of the list but
    // leaves its cached picture on disk.
    EXPECT_TRUE(QFileInfo::exists(f.entries[0].CachedFile));

    // Rename takes the answer.
    f.click("cmdRename");
    // Rows and slots differ from here on: M 42 is now row 0 of the list but still sits in slot 1,
    // as freed slots are not closed up. Edit and Position below must hand over the slot, 1, and
    // not the row.
    EXPECT_EQ(f.entries[1].Name, QStringLiteral("M 42 bis"));
    EXPECT_TRUE(f.list().startsWith("M 42 bis;"));

    // Edit hands the cached PIC source and the slot to the picture window.
    f.click("cmdEdit");
    EXPECT_EQ(f.edited, f.entries[1].SourceFile);
    EXPECT_EQ(f.editedSlot, 1);
    // Position names the slot for the adjustment window.
    f.click("cmdPosition");
    EXPECT_EQ(f.table.adjustedIndex, 1);
    EXPECT_EQ(f.adjustments, 1);
    // A picture of the window for looking at by eye; whether it could be saved is not checked.
    w.grab().save(QDir::temp().filePath(QStringLiteral("qor-backimages-manager.png")));
}

TEST(BackImagesWindow, GotoAsksForAFieldViewAndClearAsks)
{
    Fixture f;
    f.addThree();
    BackImagesWindow &w = f.open();
    f.params.set(IntKey::Map_field, 0);
    // Cancel: nothing. No: centred without a field view. Yes: field view, then centred.
    f.sink.presetAnswer(qor::core::Cancel);
    f.click("cmdGoto");
    EXPECT_TRUE(f.gotos.empty());
    f.sink.presetAnswer(qor::core::No);
    f.clickRow(1);
    // Return in the window does the same as the Go to button, here for the row just clicked.
    QTest::keyClick(&w, Qt::Key_Return);
    ASSERT_EQ(f.gotos.size(), 1u);
    EXPECT_FLOAT_EQ(f.gotos[0][0], f.entries[1].CentreRA);
    EXPECT_FLOAT_EQ(f.gotos[0][2], f.entries[1].FieldWidth);
    EXPECT_EQ(f.fieldSwitches, 0);
    f.sink.presetAnswer(qor::core::Yes);
    f.click("cmdGoto");
    EXPECT_EQ(f.fieldSwitches, 1);
    // Yes both switches and centres, so the count goes from one to two.
    EXPECT_EQ(f.gotos.size(), 2u);

    f.sink.presetAnswer(qor::core::No);
    f.click("cmdClear");
    EXPECT_EQ(w.list()->count(), 3);
    f.sink.presetAnswer(qor::core::Yes);
    f.click("cmdClear");
    EXPECT_EQ(w.list()->count(), 0);
    EXPECT_TRUE(f.list().isEmpty());
    EXPECT_FALSE(w.button(QStringLiteral("cmdGoto"))->isEnabled());
}

TEST(BackImagesWindow, ClearCacheKeepsTheDefaultConfigurationsFolder)
{
    Fixture f;
    f.open();
    // No answer is preset here: with nothing to clear, a notice appears instead of a question.
    f.click("cmdClearCache"); // no folder
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes().back().text.startsWith(f.texts.text(6030)));
    const QDir cache(f.table.cacheFolder());
    ASSERT_TRUE(QDir().mkpath(cache.filePath(QStringLiteral("qor_default"))));
    qor::test::writeFile(cache.filePath(QStringLiteral("qor_default/Img00001.png")), "x");
    f.click("cmdClearCache"); // only the default configuration's folder
    ASSERT_EQ(f.sink.boxes().size(), 2u);
    EXPECT_TRUE(f.sink.boxes().back().text.startsWith(f.texts.text(6030)));

    f.addThree();
    ASSERT_TRUE(QDir().mkpath(cache.filePath(QStringLiteral("night"))));
    qor::test::writeFile(cache.filePath(QStringLiteral("night/Img00009.png")), "x");
    // The window was opened on an empty table, so the three images added since then have to be
    // loaded into its list.
    f.window->FillImageList();
    // Two questions follow each other, and the preset answers are used in this order.
    f.sink.presetAnswer(qor::core::Yes); // the cached pictures
    f.sink.presetAnswer(qor::core::Yes); // the configurations' pictures too
    f.click("cmdClearCache");
    EXPECT_TRUE(cache.entryList({QStringLiteral("Img*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(cache.exists(QStringLiteral("night")));
    EXPECT_TRUE(QFileInfo::exists(cache.filePath(QStringLiteral("qor_default/Img00001.png"))));
    EXPECT_EQ(f.window->list()->count(), 0);
    EXPECT_TRUE(f.list().isEmpty());
}

TEST(BackImageAdjust, StepsAndClose)
{
    Fixture f;
    f.addThree();
    // The adjustment window works on the slot named here, so it is set before the window is built.
    // Slot 1 is M 31.
    f.table.adjustedIndex = 1;
    f.params.set(IntKey::Backimage_shift, 7);
    int zooms = 0;
    AdjustHooks h;
    h.requestChartRedraw = [&f] { ++f.redraws; };
    h.zoom = [&zooms](bool in) { zooms += in ? 1 : -1; };
    // A fixed view makes the expected shifts computable: 10° × 6° of sky on radii of 9000 × 5400
    // twips.
    h.view = [] {
        qor::chart::ChartView v;
        v.FieldWidth = float(10 * kDeg);
        v.FieldHeight = float(6 * kDeg);
        v.RadiusX = 9000;
        v.RadiusY = 5400;
        return v;
    };
    BackImageAdjustWindow w(f.params, f.texts, f.table, h);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A shift setting out of range shows the first option and becomes 0.
    EXPECT_TRUE(w.shiftOption(0)->isChecked());
    EXPECT_EQ(f.params.get(IntKey::Backimage_shift), 0);

    // A copy, not a reference, since the clicks below change the entry itself.
    const BackgroundImageEntry start = f.entries[1];
    const auto click = [&w](const char *name, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(w.button(QLatin1String(name)), Qt::LeftButton);
    };
    click("cmdUp");
    // 150 steps of 15 twips on a 5400-twip radius of a 6° field.
    EXPECT_NEAR(f.entries[1].CentreDE - start.CentreDE, 6 * kDeg * 150 * 15 / 5400, 1e-6);
    click("cmdUp", 3);
    click("cmdDown", 4);
    // Four clicks up and four down must cancel out, apart from float rounding.
    EXPECT_NEAR(f.entries[1].CentreDE, start.CentreDE, 1e-6);
    click("cmdLeft");
    // Right ascension grows towards the east, which lies on the left of a sky chart with north up.
    EXPECT_GT(f.entries[1].CentreRA, start.CentreRA);
    click("cmdRight");
    EXPECT_NEAR(f.entries[1].CentreRA, start.CentreRA, 1e-6);
    click("cmdSizePlus");
    click("cmdSizeMinus");
    EXPECT_EQ(f.entries[1].FieldWidth, start.FieldWidth); // 2 × 0.5 is exact
    QTest::mouseClick(w.shiftOption(3), Qt::LeftButton);
    EXPECT_EQ(f.params.get(IntKey::Backimage_shift), 3);
    click("cmdRotation(0)");
    // With the fourth option chosen, one click turns the picture by 0.1°.
    EXPECT_NEAR(f.entries[1].Rotation, 0.1 * kDeg, 1e-7);
    click("cmdRotation(1)");
    EXPECT_NEAR(f.entries[1].Rotation, 0, 1e-7);
    click("cmdZoomPlus");
    EXPECT_EQ(zooms, 1);
    // Zooming goes to the chart through the hook and leaves the picture's own size alone.
    EXPECT_EQ(f.entries[1].FieldWidth, start.FieldWidth);
    // Nothing is written until the window closes.
    click("cmdSizePlus");
    // The size click just before makes the entry differ from its saved line. The expected line is
    // built with the same decimal point as the fixture's table, or it could not match after
    // closing.
    EXPECT_FALSE(f.list().contains(qor::backimages::BackgroundLine(f.entries[1], QLatin1Char('.')).toUtf8()));
    w.grab().save(QDir::temp().filePath(QStringLiteral("qor-backimages-adjust.png")));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(f.list().contains(qor::backimages::BackgroundLine(f.entries[1], QLatin1Char('.')).toUtf8()));
    // Fifteen clicks above changed the entry: eight up or down, two sideways, three on size and
    // two on rotation.
    EXPECT_GT(f.redraws, 10);
}

// The field-marker dialog and the save dialog opened offscreen: filled from the settings,
// edited, confirmed, and the settings and sizes checked; plus the box checks and the CCD
// displays that the dialog shows.
#include "chart/fieldmarkers/fieldmarkerdialoglogic.h"
#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "chart/windows/fieldmarkerdialog.h"
#include "chart/windows/fieldmarkersavedialog.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor::chart;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// Radians per degree. The marker sizes are held in radians, so the expected values below are
// written in degrees and multiplied by this.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A fresh set for each test, so settings and recorded message boxes do not carry over. The member
// order matters: messages is built from texts and sink, which must therefore be declared, and so
// constructed, before it.
struct Env {
    qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    qor::core::ParamStore params;
    FieldMarkerSizes sizes;
    int redraws = 0;
};

// Finds a widget by its object name and its type together, so renaming a widget in the dialog, or
// changing its class, makes the lookup fail. The failure message prints the name that was sought.
template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Acts as a user who fills a box and leaves it. QLineEdit::setText does not emit editingFinished,
// so the signal is emitted by hand; without it, handlers that wait for the end of editing would
// not run.
void type(QWidget &w, const char *name, const QString &text)
{
    QLineEdit *e = child<QLineEdit>(w, name);
    e->setText(text);
    emit e->editingFinished();
}

} // namespace

// Filling and storing are not exact inverses. "Not set" is -1 for positive values and angles and
// -1000 for offsets, since an offset may itself be negative. An angle of 360 is stored as -1, and
// -1 is then shown as "0", not as an empty box.
TEST(FieldMarkerDialogLogic, FillAndStoreRules)
{
    const QLocale c(QLocale::C);
    EXPECT_EQ(ShowPositive(0, c), QString());
    EXPECT_EQ(ShowPositive(2.5f, c), QStringLiteral("2.5"));
    EXPECT_EQ(ShowAngle(-1, c), QStringLiteral("0"));
    EXPECT_EQ(ShowAngle(360, c), QStringLiteral("0"));
    EXPECT_EQ(ShowOffset(-1000, c), QString());
    // The second argument is the largest value allowed: 24 is above 23, so the box stays empty.
    // Storing with the same limit turns -3 into 0 and keeps 12.
    EXPECT_EQ(ShowWhole(24, 23), QString());
    EXPECT_EQ(StorePositive(QString(), c), -1.0f);
    EXPECT_EQ(StoreAngle(QStringLiteral("360"), c), -1.0f);
    EXPECT_EQ(StoreOffset(QString(), c), -1000.0f);
    EXPECT_EQ(StoreWhole(QStringLiteral("-3"), 23), 0);
    EXPECT_EQ(StoreWhole(QStringLiteral("12"), 23), 12);
    // The decimal mark follows the locale in both directions, so 2.5 is shown as "2,5" and that
    // text is read back as 2.5.
    const QLocale fr(QLocale::French);
    EXPECT_EQ(ShowPositive(2.5f, fr), QStringLiteral("2,5"));
    EXPECT_EQ(StorePositive(QStringLiteral("2,5"), fr), 2.5f);
}

// The limits differ from box to box. A focal length must be above 0 and may equal 100, while a
// pixel size may be 0 but must stay below 100. The rows sit on these borders, so a changed
// comparison shows up at once.
TEST(FieldMarkerDialogLogic, BoxChecks)
{
    const QLocale c(QLocale::C);
    struct Row {
        const char *name;
        FmPanel panel;
        int index;
        const char *text;
        // Message 0 means accepted, 814 not a number and 815 out of range; bound is the upper
        // limit quoted with 815.
        int message;
        const char *bound;
        // Tells which computed displays become stale when the value is refused: the CCD focal
        // length feeds both, a pixel size only the sampling, a sensor size only the field. The
        // finder focal length feeds neither.
        bool clearSampling, clearField;
    } rows[] = {
        {"empty box", FmPanel::Ccd, 0, "", 0, "", false, false},
        {"not a number", FmPanel::Eyepiece, 0, "abc", 814, "", false, false},
        {"focal 100 accepted", FmPanel::Eyepiece, 0, "100", 0, "", false, false},
        {"focal 0 refused", FmPanel::Finder, 0, "0", 815, "100", false, false},
        {"focal 100.5 refused", FmPanel::Ccd, 0, "100.5", 815, "100", true, true},
        {"rotation 360", FmPanel::Ccd, 1, "360", 815, "359.99", false, false},
        {"pixel 0 accepted", FmPanel::Ccd, 4, "0", 0, "", false, false},
        {"pixel 100 refused", FmPanel::Ccd, 4, "100", 815, "100", true, false},
        {"sensor 0 refused", FmPanel::Ccd, 2, "0", 815, "1000", false, true},
        {"degrees 12.5 pass", FmPanel::Eyepiece, 3, "12.5", 0, "", false, false},
        {"minutes 60", FmPanel::Finder, 4, "60", 815, "59", false, false},
        {"offset has no range", FmPanel::Ccd, 14, "-5000", 0, "", false, false},
    };
    for (const Row &r : rows) {
        const BoxCheck b = CheckFieldMarkerBox(r.panel, r.index, QString::fromLatin1(r.text), c);
        EXPECT_EQ(b.message, r.message) << r.name;
        EXPECT_EQ(b.rangeText, QString::fromLatin1(r.bound)) << r.name;
        // Only a value out of range empties its box. Text that is not a number, such as "abc", is
        // reported but left in place.
        EXPECT_EQ(b.clearBox, r.message == 815) << r.name;
        EXPECT_EQ(b.clearSampling, r.clearSampling) << r.name;
        EXPECT_EQ(b.clearField, r.clearField) << r.name;
    }
    // The limit quoted to the user is written in the locale too, hence the comma.
    EXPECT_EQ(CheckFieldMarkerBox(FmPanel::Ccd, 1, QStringLiteral("360"), QLocale(QLocale::French)).rangeText,
              QStringLiteral("359,99"));
}

// The arguments are the focal length in metres, the two pixel sizes in microns and the two sensor
// sizes in millimetres. An input left empty gives no value for the displays that need it.
TEST(FieldMarkerDialogLogic, CcdSamplingAndField)
{
    const QLocale c(QLocale::C);
    CcdDisplays d = ComputeCcdSamplingAndField(QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("2.4"),
                                               QStringLiteral("36"), QString(), c);
    // 9 microns at 1 m is 206265 x 0.000009 = 1.856 arc seconds. The digits are cut, not rounded,
    // giving 1.85; likewise 2.4 microns gives 0.495, shown as .49 without a leading zero.
    EXPECT_EQ(d.samplingX.value_or(QString()), QStringLiteral("1.85"));
    EXPECT_EQ(d.samplingY.value_or(QString()), QStringLiteral(".49"));
    // 36 mm over 1 m is 0.036 radian, or 2.06265 degrees: 2° 3' 45.5", with the seconds rounded to
    // 46.
    EXPECT_EQ(d.fieldX.value_or(QString()), QStringLiteral("2° 3' 46\""));
    EXPECT_FALSE(d.fieldY.has_value());
    // A pixel size of 0 counts as entered: the sampling is shown as zero, not left out, and with
    // the French decimal mark.
    d = ComputeCcdSamplingAndField(QStringLiteral("1"), QStringLiteral("0"), QString(), QString(), QString(),
                                   QLocale(QLocale::French));
    EXPECT_EQ(d.samplingX.value_or(QString()), QStringLiteral(",00"));
    // Without a focal length there is no sampling, even though the pixel size is known.
    EXPECT_FALSE(ComputeCcdSamplingAndField(QString(), QStringLiteral("9"), QString(), QString(), QString(), c).samplingX);
}

TEST(FieldMarkerDialog, FillEditOkStoresAndRecomputes)
{
    qor::test::ScopedLocale locale{QLocale(QLocale::C)};
    Env env;
    env.params.set(IntKey::Fm_type, 5); // out of range: the eyepiece kind is selected
    // 3 lies past the last Barlow choice used here: the dialog selects optBarlow1_2, and OK then
    // writes 2 in place of 3.
    env.params.set(IntKey::Fm_barlow, 3);
    // This value and the two below are "not set" or out-of-range settings. They should appear as
    // "0", empty and empty, and the checks after OK show what each turns into when stored again.
    env.params.set(SngKey::Fm_ccd_rot, -1);
    env.params.set(SngKey::Fm_ccd_g_d_x, -1000);
    env.params.set(IntKey::Fm_ccd_g_ra_h, 24);
    FieldMarkerDialog dialog(env.params, env.messages, env.sizes, [&] { ++env.redraws; });
    dialog.show();
    EXPECT_TRUE(child<QRadioButton>(dialog, "optFieldMarkers0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "optBarlow1_2")->isChecked());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD1")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD14")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD16")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtEyepiece0")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtEyepiece0")->toolTip(), env.texts.text(1307));

    child<QCheckBox>(dialog, "chkEyepiece_0")->setChecked(true);
    child<QCheckBox>(dialog, "chkEyepiece_1")->setChecked(true);
    // Telescope focal length 2 m, eyepiece focal length 25 mm and apparent field 50 degrees, the
    // three inputs of the first marker's size.
    type(dialog, "txtEyepiece0", QStringLiteral("2"));
    type(dialog, "txtEyepiece1", QStringLiteral("25"));
    type(dialog, "txtEyepiece2", QStringLiteral("50"));
    child<QLineEdit>(dialog, "txtLabelEyepiece1")->setText(QStringLiteral("Plössl 25"));
    // Circle 2A: 1°30'; then switch to B and type 0°30'.
    type(dialog, "txtEyepiece3", QStringLiteral("1"));
    type(dialog, "txtEyepiece4", QStringLiteral("30"));
    // Circles A and B share the same three boxes. The switch must put A's values aside before
    // showing those of B, which has none yet, so the boxes come up empty.
    child<QRadioButton>(dialog, "optEyepieceB")->click();
    EXPECT_EQ(child<QLineEdit>(dialog, "txtEyepiece3")->text(), QString());
    type(dialog, "txtEyepiece3", QStringLiteral("0"));
    type(dialog, "txtEyepiece4", QStringLiteral("30"));
    type(dialog, "txtEyepiece5", QStringLiteral("0"));
    child<QPushButton>(dialog, "cmdOK")->click();

    EXPECT_FALSE(dialog.isVisible());
    // One OK asks for exactly one redraw of the chart.
    EXPECT_EQ(env.redraws, 1);
    EXPECT_EQ(env.params.get(IntKey::Fm_type), 0);
    EXPECT_EQ(env.params.get(IntKey::Fm_barlow), 2);
    EXPECT_EQ(env.params.get(IntKey::Fm_eyepiece_opt), 1);
    // Degrees, minutes and seconds of A, then of B. A's seconds box was never filled and stores
    // -1, while the 0 typed for B is kept as 0.
    EXPECT_EQ(env.params.get(StrKey::Fm_eyepiece_dms), QStringLiteral("1,30,-1,0,30,0"));
    EXPECT_EQ(env.params.get(StrKey::Fm_eyepiece_label1), QStringLiteral("Plössl 25"));
    // Of the three odd settings made at the start, only the offset comes back unchanged: the
    // rotation goes from -1 to 0 through the "0" shown, and the hour goes from 24 to 0 through an
    // empty box.
    EXPECT_EQ(env.params.get(SngKey::Fm_ccd_rot), 0.0f);
    EXPECT_EQ(env.params.get(SngKey::Fm_ccd_g_d_x), -1000.0f);
    EXPECT_EQ(env.params.get(IntKey::Fm_ccd_g_ra_h), 0);
    EXPECT_EQ(env.params.get(SngKey::Fm_finder_foc), -1.0f) << "an empty positive box stores -1";
    // Barlow x4: 2 m / 25 mm = 80, x4 = 320; 50° / 320.
    EXPECT_NEAR(env.sizes.Width[0], 50.0 / 320.0 * kDeg, 1e-7);
    // Circle A, 1°30', and circle B, 0°30', are both given a size, although only one of them was
    // on display when OK was pressed.
    EXPECT_NEAR(env.sizes.Width[1], 1.5 * kDeg, 1e-7);
    EXPECT_NEAR(env.sizes.Width[2], 0.5 * kDeg, 1e-7);
    EXPECT_EQ(env.sizes.Label[0], QStringLiteral("Plössl 25"));
}

// Follows a refused value through the dialog: one message, the box emptied, then the displays
// computed from it emptied as well.
TEST(FieldMarkerDialog, OutOfRangeBoxIsEmptiedWithItsMessage)
{
    qor::test::ScopedLocale locale{QLocale(QLocale::C)};
    Env env;
    // Kind 2 is the CCD panel.
    env.params.set(IntKey::Fm_type, 2);
    FieldMarkerDialog dialog(env.params, env.messages, env.sizes, {});
    dialog.show();
    // Valid values come first, so that the sampling and the field hold text that the refused focal
    // length can then clear.
    type(dialog, "txtCCD0", QStringLiteral("1"));
    type(dialog, "txtCCD4", QStringLiteral("9"));
    type(dialog, "txtCCD2", QStringLiteral("36"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD6")->text(), QStringLiteral("1.85"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD8")->text(), QStringLiteral("2° 3' 46\""));
    type(dialog, "txtCCD0", QStringLiteral("100.5"));
    // Stops the test if no box was recorded, because the next line reads the first one.
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes()[0].text.contains(QStringLiteral("0 et 100")));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD0")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD6")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD8")->text(), QString());
    // Guiding ticked, off-axis: the off-axis boxes are usable, the parallel ones not.
    child<QCheckBox>(dialog, "chkCCDguide")->setChecked(true);
    child<QRadioButton>(dialog, "optGuidingSystem0")->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtCCD28")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtCCD14")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtCCD10")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtCCD16")->isEnabled());
    child<QPushButton>(dialog, "cmdCancel")->click();
    // Storing an emptied positive box would have written -1, so the untouched 0 shows that Cancel
    // skipped the storing altogether.
    EXPECT_EQ(env.params.get(SngKey::Fm_ccd_foc), 0.0f) << "Cancel stores nothing";
}

TEST(FieldMarkerDialog, LoadFileRefillsTheDialog)
{
    qor::test::ScopedLocale locale{QLocale(QLocale::C)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lunette.cfm"));
    {
        // The inner block ends the life of the file object, which flushes and closes the file
        // before the dialog reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each line holds a code, a space and the value, and a lone $ ends the list. E01 fills the
        // first eyepiece box and E05 its label.
        f.write("E01 1.2\r\nE05 Lunette\r\n$\r\n");
    }
    Env env;
    FieldMarkerDialog dialog(env.params, env.messages, env.sizes, {});
    FieldMarkerFileChoosers choosers;
    // Stands in for the system file dialog, which would otherwise wait for a user.
    choosers.open = [&](const QString &, const QString &) { return path; };
    dialog.setFileChoosers(choosers);
    dialog.show();
    child<QPushButton>(dialog, "cmdLoadFiledMarker")->click();
    EXPECT_EQ(child<QLineEdit>(dialog, "txtEyepiece0")->text(), QStringLiteral("1.2"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtLabelEyepiece1")->text(), QStringLiteral("Lunette"));
    EXPECT_EQ(env.params.get(StrKey::Field_markers_default_dir), QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(env.sizes.Width[0], 0.0f) << "sizes change only with OK";
}

TEST(FieldMarkerDialog, FailedLoadLeavesTheValues)
{
    // Loading must not blank the boxes or the settings when the file cannot be opened. The
    // starting values differ from the defaults so that a reset would be noticed.
    qor::test::ScopedLocale locale{QLocale(QLocale::C)};
    QTemporaryDir dir;
    Env env;
    env.params.set(IntKey::Fm_type, 2);
    env.params.set(SngKey::Fm_ccd_pix_x, 5.4f);
    env.params.set(SngKey::Fm_ccd_pix_y, 3.8f);
    env.params.set(IntKey::Fm_ccd_guide_type, 1);
    FieldMarkerDialog dialog(env.params, env.messages, env.sizes, {});
    FieldMarkerFileChoosers choosers;
    // filePath only builds the name and creates nothing, so opening this file fails.
    choosers.open = [&](const QString &, const QString &) { return dir.filePath(QStringLiteral("absent.cfm")); };
    dialog.setFileChoosers(choosers);
    dialog.show();
    child<QPushButton>(dialog, "cmdLoadFiledMarker")->click();
    ASSERT_EQ(env.sink.boxes().size(), 1u) << "the open failure is reported";
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD4")->text(), QStringLiteral("5.4"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtCCD5")->text(), QStringLiteral("3.8"));
    EXPECT_TRUE(child<QRadioButton>(dialog, "optGuidingSystem1")->isChecked());
    // Cancel keeps the settings as they were before the failed load.
    child<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_EQ(env.params.get(SngKey::Fm_ccd_pix_x), 5.4f);
    EXPECT_EQ(env.params.get(SngKey::Fm_ccd_pix_y), 3.8f);
    EXPECT_EQ(env.params.get(IntKey::Fm_ccd_guide_type), 1);
}

TEST(FieldMarkerSaveDialog, TicksFromSettingsAndWriting)
{
    QTemporaryDir dir;
    Env env;
    // Kind 1 is the finder. With both finder markers on and Fm_finder_opt at 1, ticks 3 and 5 are
    // expected and 4 stays off.
    env.params.set(IntKey::Fm_type, 1);
    env.params.set(IntKey::Fm_finder_0, 1);
    env.params.set(IntKey::Fm_finder_1, 1);
    env.params.set(IntKey::Fm_finder_opt, 1);
    FieldMarkerSaveDialog dialog(env.params, env.messages);
    const QString path = dir.filePath(QStringLiteral("chercheur.cfm"));
    QString chosen = path;
    // The lambda captures chosen by reference, so a later change to the variable changes what the
    // chooser answers.
    dialog.setFileChooser([&](const QString &, const QString &) { return chosen; });
    dialog.show();
    FieldMarkerTicks expected{};
    expected[3] = expected[5] = true;
    EXPECT_EQ(dialog.ticks(), expected);
    child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_FALSE(dialog.isVisible());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // F07 comes straight after F04, so the codes between them are left out of the file.
    EXPECT_TRUE(f.readAll().startsWith("F01 0\r\nF02 0\r\nF03 0\r\nF04 \r\nF07 "));
    f.close();

    // An existing file and the answer No: nothing written, the folder not remembered.
    env.params.set(StrKey::Field_markers_default_dir, QString());
    // Queued before OK is pressed, as the question about overwriting is answered from here.
    env.sink.presetAnswer(qor::core::No);
    dialog.show();
    // With everything ticked a new file would hold eyepiece lines, so the missing E01 proves that
    // the earlier file was not replaced.
    child<QPushButton>(dialog, "cmdAll")->click();
    child<QPushButton>(dialog, "cmdOK")->click();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("E01"));
    f.close();
    EXPECT_EQ(env.params.get(StrKey::Field_markers_default_dir), QString());

    // Cancel in the file chooser: nothing happens; All then Cancel is forgotten next time.
    chosen.clear();
    dialog.show();
    child<QPushButton>(dialog, "cmdAll")->click();
    child<QPushButton>(dialog, "cmdCancel")->click();
    dialog.show();
    // Showing the dialog again takes the ticks from the settings, not from its last state.
    EXPECT_EQ(dialog.ticks(), expected);
}

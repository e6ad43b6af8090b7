// Synthetic sky options: defaults, the enabling rule, values outside the lists, OK with the
// main window's entry and button, and Escape, driven with real events.
#include "optionsfixture.h"

#include "options/windows/optionsdialog.h"
#include "options/windows/syntheticskydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;

namespace {

struct Synthetic : ::testing::Test {
    test::OptionsFixture f;
    SyntheticSkyDialog dialog{f.params, f.texts, f.state.flags, f.mirrors};
    template <typename T>
    T *get(const char *name)
    {
        auto *w = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void open()
    {
        f.state.flags.OptionsRedrawPending = 0;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void click(const char *name)
    {
        QAbstractButton *b = get<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {},
                          qobject_cast<QPushButton *>(b) ? b->rect().center() : QPoint(6, b->height() / 2));
    }
};

TEST_F(Synthetic, DefaultsShowAsListed)
{
    open();
    EXPECT_TRUE(get<QCheckBox>("chkDisplaySyntheticSky")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("chkColorSyntheticSky")->isChecked());
    EXPECT_TRUE(get<QRadioButton>("optSyntheticSky(0)")->isChecked());
    EXPECT_EQ(get<QComboBox>("cmbSyntheticSky")->currentText(), QStringLiteral("10°"));
    EXPECT_EQ(get<QComboBox>("cmbGaussian")->currentText(), QStringLiteral("0,6"));
    // The field list stays usable while "every field" is chosen.
    EXPECT_TRUE(get<QComboBox>("cmbSyntheticSky")->isEnabled());
    EXPECT_EQ(get<QWidget>("cmdOk")->toolTip(), QStringLiteral("1430"));
}

TEST_F(Synthetic, UntickingGreysTheRestAndOkStoresTheShownValues)
{
    f.params.set(IntKey::SynthField, 1);
    f.params.set(IntKey::SynthFieldVal, 4);
    f.params.set(IntKey::SynthGaussian, 3);
    f.params.set(IntKey::SynthColor, 1);
    open();
    click("chkDisplaySyntheticSky");
    for (const char *name : {"optSyntheticSky(0)", "optSyntheticSky(1)", "cmbSyntheticSky", "lblGaussian", "cmbGaussian",
                             "chkColorSyntheticSky"})
        EXPECT_FALSE(get<QWidget>(name)->isEnabled()) << name;
    click("cmdOk");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(IntKey::SynthDisplay), 0);
    EXPECT_EQ(f.params.get(IntKey::SynthField), 1);
    EXPECT_EQ(f.params.get(IntKey::SynthFieldVal), 4);
    EXPECT_EQ(f.params.get(IntKey::SynthGaussian), 3);
    EXPECT_EQ(f.params.get(IntKey::SynthColor), 1);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
    EXPECT_FALSE(f.mirrors.menus.at(QStringLiteral("SyntheticMenuItem")));
    EXPECT_EQ(f.mirrors.buttons.at(QStringLiteral("syntheticSky")), 0);
}

TEST_F(Synthetic, ValuesOutsideTheListsShowTheDefaultsAndOkStoresThem)
{
    struct Row {
        const char *name;
        int fieldVal, gaussian;
    };
    for (const Row &r : {Row{"above", 9, 7}, Row{"negative", -2, -1}}) {
        f.params.set(IntKey::SynthFieldVal, static_cast<std::int16_t>(r.fieldVal));
        f.params.set(IntKey::SynthGaussian, static_cast<std::int16_t>(r.gaussian));
        open();
        EXPECT_EQ(get<QComboBox>("cmbSyntheticSky")->currentText(), QStringLiteral("10°")) << r.name;
        EXPECT_EQ(get<QComboBox>("cmbGaussian")->currentText(), QStringLiteral("0,6")) << r.name;
        click("cmdOk");
        EXPECT_EQ(f.params.get(IntKey::SynthFieldVal), 2) << r.name;
        EXPECT_EQ(f.params.get(IntKey::SynthGaussian), 1) << r.name;
        EXPECT_TRUE(f.mirrors.menus.at(QStringLiteral("SyntheticMenuItem"))) << r.name;
        EXPECT_EQ(f.mirrors.buttons.at(QStringLiteral("syntheticSky")), 1) << r.name;
    }
}

TEST_F(Synthetic, EscapeStoresNothing)
{
    open();
    click("chkColorSyntheticSky");
    click("optSyntheticSky(1)");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(IntKey::SynthColor), 0);
    EXPECT_EQ(f.params.get(IntKey::SynthField), 0);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, 0);
    EXPECT_TRUE(f.mirrors.menus.empty());
    f.params.set(IntKey::Display_tooltips_help, 0);
    open();
    EXPECT_FALSE(get<QCheckBox>("chkColorSyntheticSky")->isChecked());
    for (QWidget *w : dialog.findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

TEST(SyntheticFromOptions, ButtonOpensTheDialog)
{
    test::OptionsFixture f;
    OptionsDialog dialog(f.state, f.context, {});
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = dialog.findChild<SyntheticSkyDialog *>();
        ASSERT_NE(d, nullptr);
        seen = d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOptionsStarSynth")), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(f.shown().isEmpty());
}

} // namespace

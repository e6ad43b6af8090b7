// Mouse options: the wheel box enables its two choices, which keep their selection; Close and
// Escape both store.
#include "optionsfixture.h"

#include "options/windows/mouseoptionsdialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;

namespace {

TEST(MouseOptions, WheelOffKeepsItsChoiceAndEscapeStores)
{
    test::OptionsFixture f;
    f.params.set(IntKey::Mouse_wheel_behavior, 1);
    MouseOptionsDialog dialog(f.params, f.texts);
    dialog.show();
    auto *wheel = dialog.findChild<QCheckBox *>(QStringLiteral("chkMouseWheel"));
    auto *aboutMouse = dialog.findChild<QRadioButton *>(QStringLiteral("optMouseWheelFixedCenter(1)"));
    ASSERT_TRUE(wheel->isChecked());
    EXPECT_TRUE(aboutMouse->isChecked());
    wheel->setChecked(false);
    EXPECT_FALSE(aboutMouse->isEnabled());
    dialog.findChild<QRadioButton *>(QStringLiteral("optMouseLeftButton(1)"))->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Mouse_wheel), 0);
    EXPECT_EQ(f.params.get(IntKey::Mouse_wheel_behavior), 1);
    EXPECT_EQ(f.params.get(IntKey::Mouse_left_button_behavior), 1);
}

TEST(MouseOptions, CloseStores)
{
    test::OptionsFixture f;
    MouseOptionsDialog dialog(f.params, f.texts);
    dialog.show();
    dialog.findChild<QRadioButton *>(QStringLiteral("optMouseWheelFixedCenter(1)"))->setChecked(true);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    EXPECT_EQ(f.params.get(IntKey::Mouse_wheel_behavior), 1);
}

} // namespace

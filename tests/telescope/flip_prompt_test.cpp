// The meridian-flip prompt: texts and arrows per mode, and the answers of its two buttons.
#include "telescope/windows/flipprompt.h"

#include "core/uitexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

namespace {

int answerBy(FlipPrompt &prompt, const char *button, int mode, int target, int current)
{
    QTimer::singleShot(0, &prompt, [&prompt, button] {
        if (button)
            prompt.findChild<QPushButton *>(QLatin1String(button))->click();
        else
            prompt.reject();
    });
    return prompt.ask(mode, target, current);
}

TEST(FlipPrompt, ModesTextsAndArrows)
{
    core::UiTexts texts;
    FlipPrompt p(texts);
    p.prepare(1, 1);
    EXPECT_EQ(p.windowTitle(), texts.text(5449));
    EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("lblText"))->text(), texts.text(5445));
    EXPECT_TRUE(p.findChild<QLabel *>(QStringLiteral("picEastToWest"))->isHidden());
    EXPECT_TRUE(p.findChild<QLabel *>(QStringLiteral("picWestToEast"))->isHidden());
    p.prepare(2, 1);
    EXPECT_FALSE(p.findChild<QLabel *>(QStringLiteral("picEastToWest"))->isHidden());
    EXPECT_TRUE(p.findChild<QLabel *>(QStringLiteral("picWestToEast"))->isHidden());
    EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("lblText"))->text(), texts.text(5454));
    p.prepare(3, 2);
    EXPECT_TRUE(p.findChild<QLabel *>(QStringLiteral("picEastToWest"))->isHidden());
    EXPECT_FALSE(p.findChild<QLabel *>(QStringLiteral("picWestToEast"))->isHidden());
    EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("lblText"))->text(), texts.text(5797));
    EXPECT_EQ(p.findChild<QPushButton *>(QStringLiteral("cmdEastOrLaunch"))->text(), texts.text(5452));
}

TEST(FlipPrompt, Answers)
{
    core::UiTexts texts;
    FlipPrompt p(texts);
    EXPECT_EQ(answerBy(p, "cmdEastOrLaunch", 1, 1, 0), 2);
    EXPECT_EQ(answerBy(p, "cmdWestOrCancel", 1, 1, 0), 1);
    EXPECT_EQ(answerBy(p, nullptr, 1, 1, 2), 2); // closed: the side stays as it was
    EXPECT_EQ(answerBy(p, "cmdEastOrLaunch", 2, 1, 0), 0);
    EXPECT_EQ(answerBy(p, "cmdWestOrCancel", 3, 1, 0), -1);
    EXPECT_EQ(answerBy(p, nullptr, 2, 1, 0), -1); // closed: no flip
}

} // namespace

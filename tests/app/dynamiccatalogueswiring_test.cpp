// The dynamic catalogues in the running program: their window, made hidden at start-up, is
// closed with a catalogue ticked for display while the chart shows none; the user is asked
// whether to show them, and "Oui" switches the display on as the View menu's entry does.
#include "app/wiring.h"
#include "catalogues/windows/dynamiccataloguesdialog.h"
#include "catalogues/wiring/cataloguesservice.h"
#include "support/runningprogram.h"

#include <QPushButton>
#include <QTest>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class DynamicCataloguesWiring : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Display_dynamic_catalogues=0\r\nDc_display=1,0,0\r\n");
    }
};

} // namespace

TEST_F(DynamicCataloguesWiring, YesToTheQuestionSwitchesTheDisplayOn)
{
    catalogues::DynamicCataloguesDialog *dialog = app->wiring()->catalogues().dynamicCatalogues();
    ASSERT_NE(dialog, nullptr) << "made hidden at start-up";
    ASSERT_EQ(dialog->table()[0].Displayed, -1);
    ASSERT_FALSE(action(QStringLiteral("DynamicCataloguesMenuItem"))->isChecked());
    sink.clear();
    sink.presetAnswer(core::Yes);
    // The File menu's entry shows the window modal; its Close button closes it.
    QTimer::singleShot(0, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdDCClose")), Qt::LeftButton);
    });
    action(QStringLiteral("DynamicCatalogueListMenuItem"))->trigger();
    EXPECT_FALSE(dialog->isVisible());
    QStringList shown;
    for (const auto &b : sink.boxes())
        shown << b.text;
    ASSERT_EQ(sink.boxes().size(), 1u) << "boxes: " << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(6964));
    EXPECT_EQ(app->params().get(core::IntKey::Display_dynamic_catalogues), 1);
    EXPECT_TRUE(action(QStringLiteral("DynamicCataloguesMenuItem"))->isChecked());
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
}

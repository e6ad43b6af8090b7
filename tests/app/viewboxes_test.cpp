// Every box that shows the chart's centre and field shows the view the chart was computed for,
// whoever changed it: the command socket's set commands (a real client on the loop-back
// address), the mouse wheel's zoom. The legend row, the side panel's a/d/X/Y boxes and the
// field window (open meanwhile) agree with the settings after each change; the field window's
// Close then keeps the view the chart shows.
#include "info/wiring/objectinformation.h"
#include "support/runningprogram.h"
#include "support/socketrequest.h"

#include "chart/windows/sidepanel.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <chrono>
#include <future>

using namespace qor;
using qor::test::RunningProgram;

namespace {

using core::IntKey;

const IntKey kViewKeys[12] = {IntKey::Ra_h,      IntKey::Ra_m,      IntKey::Ra_s,      IntKey::De_d,
                              IntKey::De_m,      IntKey::De_s,      IntKey::Field_x_d, IntKey::Field_x_m,
                              IntKey::Field_x_s, IntKey::Field_y_d, IntKey::Field_y_m, IntKey::Field_y_s};
const char *const kFieldWindowBoxes[12] = {"txtRAh",          "txtRAm",          "txtRAs",          "txtDEd",
                                           "txtDEm",          "txtDEs",          "txtFieldValueXd", "txtFieldValueXm",
                                           "txtFieldValueXs", "txtFieldValueYd", "txtFieldValueYm", "txtFieldValueYs"};

class ViewBoxes : public RunningProgram {
protected:
    QByteArray request(const QByteArray &text)
    {
        auto client = std::async(std::launch::async, [this, text] { return test::SocketRequest(port, text); });
        while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return client.get();
    }
    // The settings' view as the boxes write it: whole numbers, "-" before the declination's
    // degrees when it is negative with 0 degrees.
    QString expected(int i) const
    {
        const int v = app->params().get(kViewKeys[i]);
        if (i == 3 && app->params().get(IntKey::De_negzero) == 1)
            return QStringLiteral("-") + QString::number(v);
        return QString::number(v);
    }
    // Every box that shows the view against the settings; `where` names the change.
    void expectAllAgree(const std::string &where)
    {
        SCOPED_TRACE(where);
        chart::SidePanel *panel = app->services()->sidePanel();
        ASSERT_NE(panel, nullptr);
        const bool square = app->params().get(IntKey::Field_square) != 0;
        QWidget *field = app->toolWindows().window(QStringLiteral("fmField"));
        for (int i = 0; i < 12; ++i) {
            const bool height = i >= 9;
            const QString want = height && square ? QString() : expected(i);
            EXPECT_EQ(panel->fieldBox(i)->text(), want) << "side panel box " << i;
            EXPECT_EQ(panel->fieldBox(i)->isEnabled(), !height || !square) << "side panel box " << i;
            if (field && field->isVisible()) {
                auto *box = field->findChild<QLineEdit *>(QLatin1String(kFieldWindowBoxes[i]));
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), want) << kFieldWindowBoxes[i];
            }
            // The legend writes two digits at least, a sign before the declination's degrees.
            if (i < 9 && (i < 6 || square)) {
                const QString legend = w->legendBox(QStringLiteral("txtLgdEquaPos(%1)").arg(i))->text();
                EXPECT_EQ(legend.toInt(), want.toInt()) << "legend box " << i << " " << legend.toStdString();
            }
        }
    }
};

} // namespace

TEST_F(ViewBoxes, EveryBoxOfTheViewFollowsTheSocketAndTheWheel)
{
    app->services()->objectInformation().ShowFieldWindow();
    QWidget *field = app->toolWindows().window(QStringLiteral("fmField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    expectAllAgree("at the start");
    const struct {
        const char *request;
        IntKey key;
        int value;
    } rows[] = {
        {"setra=3.5;", IntKey::Ra_h, 3},
        {"setde=-0.5;", IntKey::De_m, 30},
        {"setra=12.25;setde=-12.25;setfieldx=30;", IntKey::Field_x_d, 30},
        // A height unlike the width: the field is no longer square, the height boxes open.
        {"setfieldy=20.5;", IntKey::Field_y_m, 30},
        {"setfieldx=7.75;", IntKey::Field_x_m, 45},
    };
    for (const auto &row : rows) {
        ASSERT_EQ(request(row.request), QByteArray("OK\r\n")) << row.request;
        ASSERT_EQ(app->params().get(row.key), row.value) << row.request;
        expectAllAgree(row.request);
    }
    // The wheel zooms the chart: a new field, the boxes follow.
    const std::int16_t before = app->params().get(IntKey::Field_x_d);
    const QPoint centre = picture().rect().center();
    QWheelEvent wheel(centre, picture().mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&picture(), &wheel);
    QCoreApplication::processEvents();
    if (app->params().get(IntKey::Field_x_d) != before)
        expectAllAgree("after a zoom of the wheel");
    // The field window's Close comes back to the view the chart shows, not to the one it
    // opened on.
    const std::array<int, 12> shown = [this] {
        std::array<int, 12> v{};
        for (int i = 0; i < 12; ++i)
            v[std::size_t(i)] = app->params().get(kViewKeys[i]);
        return v;
    }();
    QTest::mouseClick(field->findChild<QPushButton *>(QStringLiteral("cmdFieldDefClose")), Qt::LeftButton);
    EXPECT_FALSE(field->isVisible());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(app->params().get(kViewKeys[i]), shown[std::size_t(i)]) << "setting " << i << " went back";
}

// The other set commands of the socket and the tool-bar controls that show the same settings:
// the rotation box, the mirror buttons.
TEST_F(ViewBoxes, TheToolBarShowsWhatTheSocketSet)
{
    ASSERT_EQ(request("setrotation=12.5;"), QByteArray("OK\r\n"));
    EXPECT_EQ(w->rotationBox()->text(), QLocale().toString(12.5));
    ASSERT_EQ(request("sethsymmetry=true;setvsymmetry=true;"), QByteArray("OK\r\n"));
    ASSERT_NE(w->button(QStringLiteral("hSym")), nullptr);
    EXPECT_TRUE(w->button(QStringLiteral("hSym"))->isChecked());
    EXPECT_TRUE(w->button(QStringLiteral("vSym"))->isChecked());
    ASSERT_EQ(request("sethsymmetry=false;setrotation=0;"), QByteArray("OK\r\n"));
    EXPECT_FALSE(w->button(QStringLiteral("hSym"))->isChecked());
    EXPECT_EQ(w->rotationBox()->text(), QString());
}

// Asteroids and comets picked on the chart of the running program after the element table
// changed under them (a record deleted, a set deleted, an import, an edit): every use of the
// pick answers for the body that was drawn, or says the body has left the table. The table
// holds Ceres (record 1), Vesta (2) and 2P/Encke (3), shown on the chart; the mount is a
// Gemini Pulsar controller simulated on a pseudo-terminal.
#include "elementbodies.h"
#include "support/mountsimulatorprocess.h"
#include "support/runningprogram.h"

#include "../elements/elementstestpeers.h"

#include "chart/windows/sidepanel.h"
#include "elements/windows/elementwindow.h"
#include "elements/wiring/elementdatabase.h"
#include "info/wiring/objectinformation.h"
#include "telescope/wiring/mountsession.h"
#include "telescope/wiring/telescopewindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace qor;
using core::IntKey;
using test::waitFor;

// What the chart's tracking-rate request gave for a drawn body: the question's text (empty
// when none was asked), the other boxes, and the ":YSZ" command the mount received.
struct RateAnswer {
    QString question;
    QStringList said;
    QString sent;
};

class ElementPicks : public test::RunningProgram {
protected:
    void SetUp() override
    {
        sim = std::make_unique<test::MountSimulatorProcess>(QStringList{QStringLiteral("--family"), QStringLiteral("gemini")});
        ASSERT_FALSE(sim->path().isEmpty());
        ASSERT_TRUE(dir.isValid());
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        RunningProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        app->services()->mount().connectMount();
        ASSERT_TRUE(waitFor([&] { return app->services()->mount().connected(); }, 8000));
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nRefraction_used=0\r\n"
                              "Solsys_display=1\r\nSolsys_ac=1\r\nSolsys_topo=1\r\nSolsys_equinox_date=0\r\n"
                              "Info_integrate=1\r\nControl_pannel=1\r\n"
                              "Telescope_type=1\r\nLx200_type=4\r\nLx200_com_device=%1\r\n"
                              "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_auto_connect=0\r\n")
            .arg(sim->path());
    }

    elements::ElementDatabaseService &database() { return app->services()->elementDatabase(); }

    // Where the last drawing put the body named `name` (a pixel of the chart picture).
    std::optional<QPoint> drawnAt(const QString &name)
    {
        const chart::ChartView &v = engine().view();
        const app::ProgramConstants &c = app->constants();
        for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
            if (p.Name == name)
                return QPoint(int(std::floor(v.pictureX(p.X) / c.ScreenTwipsPerPixelX)),
                              int(std::floor(v.pictureY(p.Y) / c.ScreenTwipsPerPixelY)));
        return std::nullopt;
    }

    // The tracking rate asked on the chart's context menu at `at`, answered Yes.
    RateAnswer askRate(QPoint at)
    {
        test::ModalCloser closer;
        sink.clear();
        const int before = int(sim->received().size());
        sink.presetAnswer(core::Yes);
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, at);
        w->entry(QStringLiteral("PopupSetTrackingRateMenuItem(0)"))->trigger();
        telescope::TrackingRateRequest &request = app->services()->telescopeWindows().trackingRate();
        waitFor([&] { return !request.waiting(); }, 8000);
        RateAnswer a;
        const QString title = app->texts().text(8666);
        for (const auto &b : sink.boxes()) {
            if (b.title == title)
                a.question = b.text;
            else
                a.said << b.text;
        }
        for (const QString &c : sim->received().mid(before))
            if (c.startsWith(QLatin1String(":YSZ")))
                a.sent = c;
        return a;
    }

    // The side panel's cell i.
    QString cell(int i)
    {
        chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }

    // A double-click on the chart at `at` (the information of what is there).
    void identify(QPoint at)
    {
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // The element window opened with Ctrl+A on the chart, its list on the kind of `name`, the
    // row of `name` clicked.
    elements::ElementWindow *openOn(const QString &name, bool asteroid)
    {
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        w->picMap()->setFocus();
        QTest::keyClick(w->picMap(), Qt::Key_A, Qt::ControlModifier);
        elements::ElementWindow *e = database().window();
        if (!e || !QTest::qWaitForWindowExposed(e))
            return nullptr;
        e->findChild<QRadioButton *>(asteroid ? QStringLiteral("optAC0") : QStringLiteral("optAC1"))->click();
        auto *list = e->findChild<QListView *>(QStringLiteral("lstAC"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (!index.data().toString().endsWith(name))
                continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
            return e;
        }
        return nullptr;
    }
    void press(elements::ElementWindow *e, const char *button)
    {
        QTest::mouseClick(e->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    std::unique_ptr<test::MountSimulatorProcess> sim;
};

} // namespace

// The report's case: the tracking rate asked on the drawn Vesta, then Ceres deleted in the
// element window (Ctrl+A, Supprimer, Fermer), the rate asked again on the same drawn Vesta and
// the drawn Vesta double-clicked: Vesta's rates, sent to the mount, and Vesta's panel.
TEST_F(ElementPicks, TheDrawnVestaStaysVestaAfterCeresIsDeleted)
{
    const std::optional<QPoint> vesta = drawnAt(QStringLiteral("Vesta"));
    ASSERT_TRUE(vesta) << "Vesta is not drawn";
    const RateAnswer before = askRate(*vesta);
    ASSERT_TRUE(before.question.contains(QStringLiteral("Vesta"))) << before.question.toStdString();
    ASSERT_FALSE(before.sent.isEmpty());
    identify(*vesta);
    const QString name = cell(2), distance = cell(21);
    ASSERT_EQ(name, QStringLiteral("(4) Vesta"));

    elements::ElementWindow *e = openOn(QStringLiteral("Ceres"), true);
    ASSERT_NE(e, nullptr);
    sink.presetAnswer(core::Yes);
    press(e, "cmdACdelete");
    ASSERT_EQ(database().repository().ElementCount(), 2);
    press(e, "cmdACclose");

    const RateAnswer after = askRate(*vesta);
    EXPECT_EQ(after.question.toStdString(), before.question.toStdString());
    EXPECT_EQ(after.sent.toStdString(), before.sent.toStdString());
    identify(*vesta);
    EXPECT_EQ(cell(2).toStdString(), name.toStdString());
    EXPECT_EQ(cell(21).toStdString(), distance.toStdString());
}

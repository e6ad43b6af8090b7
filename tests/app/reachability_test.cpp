// Every menu entry, tool-bar button and context-menu entry of the running program, driven
// offscreen: an entry whose window or service exists acts; none says that it has nothing behind
// it (the internal fault « … » n'est relié à aucune commande du programme, or a stub's « … » :
// pas encore disponible), unless it is listed below with the part of the program it waits for.
// An entry that starts working leaves the list.
#include "support/runningprogram.h"

#include <QTest>
#include <QSet>
#include <map>

using namespace qor;
using qor::test::ModalCloser;
using qor::test::RunningProgram;

namespace {

// The entries that wait for a window not built yet, with what they wait for.
const std::map<QString, const char *> &allowedNotAvailable()
{
    static const std::map<QString, const char *> table = {
    };
    return table;
}

// Two preset telescope positions, so that their slew and calibrate entries act.
class Reachability : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        // The survey entries send their request to a closed port of this computer.
        return QStringLiteral("Thc_scope_predef_pos=1;Parc;180;10;-1000;-1000#1;Est;90;45;-1000;-1000\r\n"
                              "Dss_eso_url=http://127.0.0.1:9/dss/dss/image\r\n"
                              "Dss_stsci_url=http://127.0.0.1:9/cgi-bin/dss_search\r\n");
    }
};

} // namespace

TEST_F(Reachability, EveryEntryActsOrWaitsForAListedWindow)
{
    ModalCloser closer;
    const qor::chart::ChartView start = engine().view();
    // The entries of the chart's context menu and its submenus.
    QSet<QString> contextEntries;
    std::function<void(QMenu *)> collect = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            contextEntries.insert(a->objectName());
            if (a->menu())
                collect(a->menu());
        }
    };
    collect(w->menu(QStringLiteral("MapContextMenu")));
    QStringList names = w->commands().names();
    names.sort();
    std::map<QString, QString> saidNotAvailable;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("Exit")))
            continue;
        QAction *a = action(name);
        if (!a)
            continue;
        // The context menu opened on the brightest object of the chart: its entries act on
        // that object.
        if (contextEntries.contains(name)) {
        // Each entry starts from the first view (an earlier one may have changed it).
        app->params().set(qor::core::IntKey::Map_field, 1);
        engine().SetView(start.CentreRA, start.CentreDE, start.FieldWidth, start.FieldHeight);
        drawn();
        QPoint star(-1, -1);
        float brightest = 1000.0f;
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            const QPoint p = pixelOf(o);
            if (o.Magnitude > -50.0f && o.Magnitude < brightest && picture().rect().adjusted(8, 8, -8, -8).contains(p)) {
                brightest = o.Magnitude;
                star = p;
            }
        }
        ASSERT_GE(star.x(), 0) << name.toStdString();
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, star);
        closer.closeNow();
        }
        sink.clear();
        if (name.startsWith(QLatin1String("PopupPresetCmd(")) && name != QLatin1String("PopupPresetCmd(10)")) {
            // Keep the chart's own date, then confirm the slew or the calibration.
            sink.presetAnswer(qor::core::No);
            sink.presetAnswer(qor::core::Yes);
        }
        a->setEnabled(true);
        a->trigger();
        QCoreApplication::processEvents();
        if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE"))
            for (const auto &b : sink.boxes())
                qWarning() << name << b.text;
        const QStringList boxes = notAvailableBoxes();
        if (!boxes.isEmpty())
            saidNotAvailable[name] = boxes.first();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible())
                top->hide();
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
    }
    for (const auto &[name, text] : saidNotAvailable)
        if (!allowedNotAvailable().count(name))
            ADD_FAILURE() << name.toStdString() << " says " << text.toStdString();
    for (const auto &[name, waitsFor] : allowedNotAvailable())
        if (!saidNotAvailable.count(name))
            ADD_FAILURE() << name.toStdString() << " acts now: take it off the list (" << waitsFor << ")";
}

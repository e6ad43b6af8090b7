/*
 * Connects the satellite calculator to the running chart. The constructor gives it two ways of
 * running the Python helper and fills two hooks, one computing positions for the current instant
 * and site, the other drawing them with the user's font and label colour. Menu and tool bar
 * entries arrive through command(), which opens the list window or flips the display setting. The
 * hooks keep this object's address, so it must live as long as the engine and the painter may call
 * them.
 */
#include "app/artificialsatellites.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "chart/compute/chartengine.h"
#include "chart/painter/chartframe.h"
#include "chart/windows/artificialsatellitesdialog.h"
#include "core/scriptrunner.h"
#include "core/settings/paramstore.h"

#include <QAction>
#include <QDir>

namespace qor::app {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ArtificialSatellitesService::ArtificialSatellitesService(Application &app, chart::ChartEngine &engine,
                                                         core::ScriptRunner &scripts,
                                                         chart::PainterHooks &painterHooks)
    : m_app(app), m_engine(engine),
      m_satellites(
          QDir(app.state().WorkFolder).filePath(QStringLiteral("vur.sat")), app.messages(),
          // The periodic positions: beside the window, a failure said once per run.
          [&app, &scripts](const QStringList &arguments, float timeoutSeconds,
                           std::function<void(const QString &)> done) {
              // Python_enable is read at each run, so a change of the setting takes effect without
              // building the service again.
              scripts.RunPythonHelperAsync(core::PythonArtificialSatellites, QStringLiteral("qor_ephem.py"), arguments,
                                           timeoutSeconds, app.params().get(IntKey::Python_enable) == 1,
                                           std::move(done));
          },
          // One satellite's place for a tracking rate, asked for by the user.
          [&app, &scripts](const QStringList &arguments, float timeoutSeconds) {
              return scripts.RunPythonHelper(core::PythonArtificialSatellites, QStringLiteral("qor_ephem.py"),
                                             arguments, timeoutSeconds, true,
                                             app.params().get(IntKey::Python_enable) == 1);
          })
{
    m_satellites.updated = [this] { m_engine.RequestChartRedraw(); };
    engine.hooks.computeSatellitePositions = [this] {
        m_satellites.ComputeSatellitePositions(m_app.instant().Date, m_app.site());
        // The one-second timer's periodic refresh needs at least one listed file.
        m_app.state().SatelliteFileCount = m_satellites.fileList().count;
    };
    painterHooks.Satellites = [this](chart::LayerContext &c) {
        const core::ParamStore &p = m_app.params();
        chart::SatelliteDrawSettings s;
        s.labelNames = p.get(IntKey::Artsat_label_names) == 1;
        s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
                  p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
        // On paper a grey label turns black under automatic colours, and everything is black
        // without colour printing.
        s.labelColour = c.paper ? chart::PaperLabelColour(c.colours[48], *c.paper, qRgb(128, 128, 128)) : c.colours[48];
        m_satellites.DrawSatellites(c, s);
    };
}

bool ArtificialSatellitesService::command(const QString &entry)
{
    if (entry == QLatin1String("ArtificialSatellitesMenuItem")) {
        openWindow();
        return true;
    }
    // The menu entry and the tool bar button have different names but share one switch.
    if (entry == QLatin1String("ArtSatMenuItem") || entry == QLatin1String("artsat")) {
        toggleDisplay();
        return true;
    }
    return false;
}

void ArtificialSatellitesService::showDisplayState()
{
    // Without a main window there are no check marks to set; the setting itself is already stored.
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    const bool on = m_app.params().get(IntKey::Display_artificial_satellites) == 1;
    if (QAction *a = w->button(QStringLiteral("artsat")))
        a->setChecked(on);
    if (QAction *a = w->entry(QStringLiteral("ArtSatMenuItem")))
        a->setChecked(on);
}

void ArtificialSatellitesService::toggleDisplay()
{
    core::ParamStore &p = m_app.params();
    // Only 1 counts as on: a stored 5 becomes 1 at this toggle and 0 at the next.
    p.set(IntKey::Display_artificial_satellites,
          std::int16_t(p.get(IntKey::Display_artificial_satellites) == 1 ? 0 : 1));
    // Reads the setting back, so it has to follow the set() above.
    showDisplayState();
    m_engine.RefreshChart(-1, 0);
}

void ArtificialSatellitesService::openWindow()
{
    // exec() returns only once the dialog is closed, so the callbacks run while this service's
    // references are in use on the stack.
    chart::ArtificialSatellitesDialog dialog(
        m_app.params(), m_app.messages(), m_satellites.satFilePath(), [this] { showDisplayState(); },
        [this] { m_engine.RefreshChart(-1, 0); }, m_app.mainWindow());
    dialog.exec();
}

} // namespace qor::app

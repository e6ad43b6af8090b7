/*
 * Connects the satellite positions to the chart engine, the painter and the display setting. The
 * constructor installs one hook that asks for positions at the chart's instant and another that
 * draws them; when new positions arrive, the listener is told and a redraw is requested. Menu and
 * tool-bar entries enter through command(), which opens the list window or flips the setting and
 * refreshes the chart. The installed hooks capture this object, so it must live as long as the
 * engine or the painter can call them.
 */
#include "chart/wiring/artificialsatellitesservice.h"

#include "chart/compute/chartengine.h"
#include "chart/painter/chartframe.h"
#include "chart/windows/artificialsatellitesdialog.h"
#include "core/scriptrunner.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QDir>

namespace qor::chart {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ArtificialSatellitesService::ArtificialSatellitesService(const core::ServiceContext &context, ChartEngine &engine,
                                                         core::ScriptRunner &scripts, PainterHooks &painterHooks,
                                                         Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links)),
      m_satellites(
          QDir(context.workFolder).filePath(QStringLiteral("vur.sat")), context.messages,
          // The periodic positions: beside the window, a failure said once per run.
          [&params = context.params, &scripts](const QStringList &arguments, float timeoutSeconds,
                           std::function<void(const QString &)> done) {
              // Python_enable is read at each run, so a change of the setting counts from the next
              // request. The answer comes back through done, not as a return value.
              scripts.RunPythonHelperAsync(core::PythonArtificialSatellites, QStringLiteral("qor_ephem.py"), arguments,
                                           timeoutSeconds, params.get(IntKey::Python_enable) == 1,
                                           std::move(done));
          },
          // One satellite's place for a tracking rate, asked for by the user.
          [&params = context.params, &scripts](const QStringList &arguments, float timeoutSeconds) {
              // Here the caller gets the helper's result as the return value, so the call lasts
              // until the result is there.
              return scripts.RunPythonHelper(core::PythonArtificialSatellites, QStringLiteral("qor_ephem.py"),
                                             arguments, timeoutSeconds, true,
                                             params.get(IntKey::Python_enable) == 1);
          })
{
    // The listener goes first so that it has taken in the new positions before they are drawn. A
    // redraw is enough: a new chart computation would ask for positions again, and each answer
    // could then start another request.
    m_satellites.updated = [this] {
        if (positionsReplaced)
            positionsReplaced();
        m_engine.RequestChartRedraw();
    };
    // Instant and site are read at each computation. The file count is reported as soon as the
    // call returns, so it tells how many files are listed, not whether their positions have
    // arrived.
    engine.hooks.computeSatellitePositions = [this] {
        m_satellites.ComputeSatellitePositions(m_ctx.instant.Date, m_ctx.site);
        if (m_links.fileCountChanged)
            m_links.fileCountChanged(m_satellites.fileList().count);
    };
    // The settings are read at each drawing, so a changed font or label switch shows at the next
    // one. c.paper is null when the target is not paper, and colour 48 is then used unchanged.
    painterHooks.Satellites = [this](LayerContext &c) {
        const core::ParamStore &p = m_ctx.params;
        SatelliteDrawSettings s;
        s.labelNames = p.get(IntKey::Artsat_label_names) == 1;
        s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
                  p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
        // On paper a grey label turns black under automatic colours, and everything is black
        // without colour printing.
        s.labelColour = c.paper ? PaperLabelColour(c.colours[48], *c.paper, qRgb(128, 128, 128)) : c.colours[48];
        m_satellites.DrawSatellites(c, s);
    };
}

// True means the entry belongs to this service; the comparison is exact, including upper and lower
// case.
bool ArtificialSatellitesService::command(const QString &entry)
{
    if (entry == QLatin1String("ArtificialSatellitesMenuItem")) {
        openWindow();
        return true;
    }
    if (entry == QLatin1String("ArtSatMenuItem") || entry == QLatin1String("artsat")) {
        toggleDisplay();
        return true;
    }
    return false;
}

// Both check marks are set from the stored setting, so the menu and the tool bar cannot disagree.
// The list window calls this too.
void ArtificialSatellitesService::showDisplayState()
{
    const bool on = m_ctx.params.get(IntKey::Display_artificial_satellites) == 1;
    m_ctx.commands.setChecked(QStringLiteral("artsat"), on);
    m_ctx.commands.setChecked(QStringLiteral("ArtSatMenuItem"), on);
}

void ArtificialSatellitesService::toggleDisplay()
{
    core::ParamStore &p = m_ctx.params;
    // Any value other than 1 counts as off and becomes 1; 1 becomes 0.
    p.set(IntKey::Display_artificial_satellites,
          std::int16_t(p.get(IntKey::Display_artificial_satellites) == 1 ? 0 : 1));
    showDisplayState();
    m_engine.RefreshChart(-1, 0);
}

// exec() returns only when the window is closed, so the dialog can live on the stack and its
// callbacks can use this object.
void ArtificialSatellitesService::openWindow()
{
    ArtificialSatellitesDialog dialog(
        m_ctx.params, m_ctx.messages, m_satellites.satFilePath(), [this] { showDisplayState(); },
        [this] { m_engine.RefreshChart(-1, 0); }, m_ctx.windows.mainWindow());
    dialog.exec();
}

} // namespace qor::chart

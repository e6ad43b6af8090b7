/*
 * Runs the three focusing buttons and the sky calibration. performFocus tests the instrument
 * lamps, stores the filter choice, then either sends a focus frame at once (button 0) or searches
 * for a star near the mount, shows it on the chart and, for button 1, sends an autofocus frame.
 * returnQuestion offers the way back, using the map field, size and mount position that
 * performFocus saved, so it must run after it. Chart hooks are tested before use, so the commands
 * also work without a chart.
 */
#include "observatory/console/focusing.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/console/framebuilder.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/focusstar.h"
#include "vur/vur.h"

#include <QStringList>

#include <cmath>

namespace qor::observatory {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265359;    // the meridian test's constants
constexpr double kTwoPi = 6.28318530718;
constexpr double kSearchRadius = 10.0 * 3.14159265358979323846 / 180.0;
// Slightly above 2π/3, so a field of exactly that size isn't over the limit.
constexpr double kFieldLimitSingle = 2.0943952;          // 2π/3 as the view stores it
constexpr double kFieldOnStar = 2.0943951023933334;      // 2π/3
constexpr double kExposures[8] = {0.1, 0.2, 0.5, 1, 1.5, 2, 3, 5};
constexpr int kReturnWaitMs = 3000;
constexpr int kStarMarker = 3;

// The item of filter `filter` (0..7) of a comma-separated list, or -1.
int itemOf(const QString &list, int filter)
{
    // Empty items are kept by split, so in "3,,5" filter 2 still finds 5, while filter 1 gives -1.
    const QStringList items = list.split(u',');
    if (filter < 0 || filter >= items.size())
        return -1;
    bool ok = false;
    const int v = items[filter].trimmed().toInt(&ok);
    return ok ? v : -1;
}

// Lamp states of the checks.
constexpr int LampOn = 1;      // powered, connected, tracking, open
constexpr int LampRunning = 5; // focusing or calibration running
constexpr int LampUnparked = 6;

} // namespace

double FocusExposureSeconds(const QString &setting, int filter)
{
    // Example: with "2,9", filter 1 reads 9, which is out of range; the default list gives 3,
    // hence 1 s. The final 1.0 is left for a filter outside 0 to 7.
    int i = itemOf(setting, filter);
    if (i < 0 || i > 7)
        i = itemOf(QStringLiteral("3,3,3,2,5,5,5,2"), filter);
    return i >= 0 && i <= 7 ? kExposures[i] : 1.0;
}

double FocusMagnitude(const QString &setting, int filter)
{
    int i = itemOf(setting, filter);
    if (i < 0 || i > 16)
        i = itemOf(QStringLiteral("7,5,5,8,4,4,4,8"), filter);
    // Index 0 is magnitude 1.0, 8 is 5.0 and 16 is 9.0; a filter outside both lists gets index 7,
    // or 4.5.
    return 1.0 + 0.5 * (i >= 0 && i <= 16 ? i : 7);
}

bool AcrossMeridian(double a1, double a2, double d)
{
    // The azimuths are expected within 0 to 2π. One in each half of the circle counts as across,
    // whether counted from north or south: for a small d, 3.0 and 3.3 are across, 3.2 and 3.3 are
    // not.
    return (a1 <= kPi && a2 >= kPi) || (a1 >= kPi && a2 <= kPi) || (a2 >= kTwoPi - d && a1 <= d)
           || (a1 >= kTwoPi - d && a2 <= d);
}

FocusView FocusStarView(double mountRa, double mountDec, double starRa, double starDec, double d,
                        double rememberedWidth)
{
    // Four times the distance puts the star halfway between centre and edge. Past 120° the factor
    // drops to 3, then to 2.1, where the star is just inside the edge. Examples: 10° apart gives
    // 40°, 35° gives 105° and 45° gives 94.5°; beyond about 57° the view is centred on the star.
    FocusView v{mountRa, mountDec, 4 * d, false};
    if (v.field > kFieldLimitSingle)
        v.field = 3 * d;
    if (v.field > kFieldLimitSingle)
        v.field = 2.1 * d;
    if (v.field > kFieldLimitSingle) {
        v = {starRa, starDec, kFieldOnStar, true};
    }
    // The chart isn't zoomed in: a remembered width larger than the computed field is kept.
    if (v.field < rememberedWidth)
        v.field = rememberedWidth;
    return v;
}

FocusCommands::FocusCommands(ConsoleController &console, const core::UiTexts &texts, ConsoleAsker &asker,
                             QObject *parent)
    : QObject(parent), m_console(console), m_texts(texts), m_asker(asker)
{
    search = [](double ra, double dec, double lo, double hi, int south, double radius, double &sra, double &sdec,
                std::int32_t &error) {
        return int(vur::FocusStarSAO(ra, dec, lo, hi, std::int16_t(south), radius, sra, sdec, error));
    };
}

QString FocusCommands::text(int n) const
{
    return m_texts.text(n);
}

int FocusCommands::lamp(int n) const
{
    return m_console.state().lamps[std::size_t(n)];
}

bool FocusCommands::yes(int title, int question)
{
    return m_asker.ask(text(title), text(question), false) == Answer::Yes;
}

void FocusCommands::performFocus(int index, bool shift, int focusFilter, int compensation)
{
    // While the wait of button 2 runs, a press is ignored, as it could overwrite the saved view
    // that the pending return question needs.
    if (index < 0 || index > 2 || m_waiting)
        return;
    core::ParamStore &params = m_console.params();
    auto refuse = [this](int n) { m_asker.message(text(n), false); };
    // The first condition that fails gives its message and ends the call, so the order decides
    // what the user reads.
    if (lamp(37) == LampRunning)
        return refuse(8158);
    if (lamp(18) != LampOn)
        return refuse(8161);
    if (lamp(33) != LampOn)
        return refuse(8138);
    // Shift on button 0 sends the two init settings instead of focusing. It stands before the
    // mount checks and so depends only on the three lamps above.
    if (index == 0 && shift) {
        if (m_console.available(Capability::focuser) && yes(8160, 8687))
            m_console.sendChecked(Capability::focuser, FrameBuilder(QStringLiteral("focuser_init_temp"))
                                                           .number(double(params.get(SngKey::Tarv_focus_init_a)))
                                                           .number(double(params.get(SngKey::Tarv_focus_init_b)))
                                                           .frame());
        return;
    }
    if (lamp(29) != LampOn)
        return refuse(8139);
    if (lamp(30) != LampUnparked)
        return refuse(8140);
    if (lamp(31) != LampOn)
        return refuse(8141);
    // Lamp 32 is the one condition the user may override. Button 2 skips it, as it sends no frame.
    if (index != 2 && lamp(32) != LampOn && !yes(8160, 8156))
        return;
    // Copied once, so the search, the view and the later return use the same position even if the
    // mount's status changes meanwhile.
    const double mountRa = m_console.state().mountRa, mountDec = m_console.state().mountDec;
    // Both are -1000 until the first mount status; either alone unknown is no position.
    if (!(mountRa > -1000 && mountDec > -1000))
        return refuse(8195);
    const int filter = focusFilter >= 0 && focusFilter <= 7 ? focusFilter : 0;
    // Stored before the questions that follow, so the choice remains after a No.
    params.set(IntKey::Tarv_filter_index, std::int16_t(filter));
    if (selectExposureFilter)
        selectExposureFilter(filter);
    params.set(IntKey::Tarv_comp_temp_focus, std::int16_t(compensation));
    const double exposure = FocusExposureSeconds(params.get(StrKey::Tarv_focus_exp), filter);
    const int findTimeout = params.get(IntKey::Tarv_focus_find_timeout);
    const int focusTimeout = params.get(IntKey::Tarv_focus_timeout);
    ControllerLink &link = m_console.link();

    if (index == 0) {
        if (!m_console.available(Capability::focuser) || !yes(8160, 8159))
            return;
        if (m_console.sendChecked(Capability::focuser, FrameBuilder(QStringLiteral("camera_focus"))
                                                           .integer(filter)
                                                           .number(exposure)
                                                           .integer(findTimeout)
                                                           .integer(focusTimeout)
                                                           .frame())) {
            // The controls change only after a successful send; otherwise they stay as they were.
            link.setExposureButtons(-1);
            link.enableJog(false);
        }
        return;
    }

    // Star choice.
    const double m = FocusMagnitude(params.get(StrKey::Tarv_focus_mag), filter);
    // The tolerance is the full width of the range: magnitude 4.5 with 1.0 searches 4.0 to 5.0.
    const double tolerance = double(params.get(SngKey::Tarv_focus_mag_tolerance));
    const int south = params.get(IntKey::South_origin_az);
    double starRa = 0, starDec = 0;
    std::int32_t error = 0;
    const int found = search ? search(mountRa, mountDec, m - tolerance / 2, m + tolerance / 2, south, kSearchRadius,
                                      starRa, starDec, error)
                             : 1;
    if (found == -1) {
        m_asker.message(text(int(error)), true);
        return;
    }
    if (found != 0) {
        m_asker.message(text(8196), false);
        return;
    }
    // Listeners hear of the star before the meridian question, so also when the user then
    // declines.
    emit starChosen(starRa, starDec);
    const double d = vur::AngularDistance(mountRa, mountDec, starRa, starDec);
    // The test compares azimuths, so the J2000 positions are first brought to the chart's date.
    // Without both hooks the question is left out.
    if (chart.j2000ToChartDate && chart.horizontalOfDate) {
        const auto [mRa, mDec] = chart.j2000ToChartDate(mountRa, mountDec);
        const auto [sRa, sDec] = chart.j2000ToChartDate(starRa, starDec);
        const double a1 = chart.horizontalOfDate(mRa, mDec).first;
        const double a2 = chart.horizontalOfDate(sRa, sDec).first;
        if (AcrossMeridian(a1, a2, d) && !yes(8160, 8210))
            return;
    }
    const bool visible = chart.mainWindowVisible && chart.mainWindowVisible();
    m_mountRa = mountRa;
    m_mountDec = mountDec;
    if (visible) {
        if (chart.raiseMainWindow)
            chart.raiseMainWindow();
        const int mapField = chart.mapField ? chart.mapField() : 0;
        if (mapField != 0 && chart.resetViewHistory)
            chart.resetViewHistory();
        // The view must be saved before setMapField and setView change it. The saved width is also
        // the least field for the star's view.
        m_rememberedMapField = mapField;
        const auto size = chart.fieldSize ? chart.fieldSize() : std::pair<double, double>(0, 0);
        m_rememberedWidth = size.first;
        m_rememberedHeight = size.second;
        if (chart.setMapField)
            chart.setMapField(0);
        if (chart.updateToolBarToggles)
            chart.updateToolBarToggles();
        if (chart.setHorizonViewDirection)
            chart.setHorizonViewDirection(4);
        const FocusView v = FocusStarView(mountRa, mountDec, starRa, starDec, d, m_rememberedWidth);
        if (chart.setView)
            chart.setView(v.ra, v.dec, v.field, v.field);
        if (chart.ensureVisible)
            chart.ensureVisible(starRa, starDec, kStarMarker);
    }
    if (index == 2) {
        if (!visible)
            return;
        // The star stays on the chart a moment before the question covers it.
        m_waiting = true;
        // The callback runs later and uses the saved view, so this object must still exist then.
        // The flag is cleared before the question, which ends the lock on the buttons.
        m_console.pause(kReturnWaitMs, [this] {
            m_waiting = false;
            returnQuestion();
        });
        return;
    }
    if (!m_console.available(Capability::focuser) || !yes(8160, 8197))
        return;
    // Right ascension goes out in hours: degrees times 2/30 is degrees divided by 15, so π/2
    // becomes 90° and then 6.0000000.
    if (m_console.sendChecked(Capability::focuser, FrameBuilder(QStringLiteral("camera_autofocus"))
                                                       .integer(filter)
                                                       .number(exposure)
                                                       .hours(vur::R2D(starRa) * 2 / 30)
                                                       .degrees(vur::R2D(starDec))
                                                       .integer(findTimeout)
                                                       .integer(focusTimeout)
                                                       .frame())) {
        link.setExposureButtons(-1);
        link.enableJog(false);
    }
    // Asked whether or not the send succeeded, since the chart was moved either way.
    if (visible)
        returnQuestion();
}

void FocusCommands::returnQuestion()
{
    if (!yes(8160, 8209)) {
        if (chart.resetViewHistory)
            chart.resetViewHistory();
        return;
    }
    const int current = chart.mapField ? chart.mapField() : 0;
    // performFocus set the map field to 0, so with 0 remembered and still current only the view
    // itself has to be moved back.
    if (m_rememberedMapField != current) {
        if (chart.setMapField)
            chart.setMapField(1);
        if (chart.updateToolBarToggles)
            chart.updateToolBarToggles();
        if (chart.setHorizonViewDirection)
            chart.setHorizonViewDirection(-1);
    }
    // The earlier size comes back, but the centre is the mount's position at the time of the
    // press.
    if (chart.setView)
        chart.setView(m_mountRa, m_mountDec, m_rememberedWidth, m_rememberedHeight);
}

void FocusCommands::skyCalibration()
{
    auto refuse = [this](int n) { m_asker.message(text(n), false); };
    // Follows the first-failure order of performFocus, with lamp 38 for a run in progress and
    // without lamp 18 or the mount's position.
    if (lamp(38) == LampRunning)
        return refuse(8162);
    if (lamp(33) != LampOn)
        return refuse(8138);
    if (lamp(29) != LampOn)
        return refuse(8139);
    if (lamp(30) != LampUnparked)
        return refuse(8140);
    if (lamp(31) != LampOn)
        return refuse(8141);
    if (lamp(32) != LampOn && !yes(8155, 8156))
        return;
    // Tested before the last question, so the user isn't asked to confirm a command that can't be
    // sent.
    if (!m_console.available(Capability::camera))
        return;
    if (!yes(8155, 8154))
        return;
    const core::ParamStore &params = m_console.params();
    if (m_console.sendChecked(Capability::camera, FrameBuilder(QStringLiteral("mount_sky_calibrate"))
                                                      .integer(params.get(IntKey::Tarv_skycalibr_mode))
                                                      .number(double(params.get(SngKey::Tarv_skycalibr_exposure)))
                                                      .integer(params.get(IntKey::Tarv_skycalibr_filter))
                                                      .frame())) {
        m_console.link().setExposureButtons(-1);
        m_console.link().enableJog(false);
    }
}

} // namespace qor::observatory

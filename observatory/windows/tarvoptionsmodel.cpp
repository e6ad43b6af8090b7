/*
 * Moves the TARV settings between the parameter store and a TarvOptionsFields value, and holds the
 * rules that link one field to another. Fill reads the settings into the fields and remembers the
 * credentials and controller switches it found; the change methods then adjust dependent fields
 * while the user edits; Close checks the fields one by one and stores them. Fill has to run before
 * Close, because Close compares against those remembered values to decide which credentials to
 * write and whether to offer a disconnect. A field that fails its check usually gives a message
 * and leaves the stored setting as it was, and the remaining fields are still handled. Lists are
 * stored as comma-separated text with a fixed number of parts, so the table sizes and the counts
 * used in Fill must stay in step.
 */
#include "observatory/windows/tarvoptionsmodel.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "observatory/link/credentials.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

// The setting Tarv_guiding_exp_index stores a position in this list, not a time. Inserting or
// moving an entry changes the meaning of every index already stored after it.
const std::array<const char *, 24> kGuidingExposureChoices = {
    "Auto",    "0,001 s", "0,002 s", "0,005 s", "0,01 s", "0,05 s", "0,1 s",  "0,2 s",
    "0,5 s",   "1,0 s",   "1,5 s",   "2,0 s",   "2,5 s",  "3,0 s",  "3,5 s",  "4,0 s",
    "4,5 s",   "5,0 s",   "6,0 s",   "7,0 s",   "8,0 s",  "9,0 s",  "10,0 s", "15,0 s"};
// Milliseconds for the entry at the same position of kGuidingExposureChoices, with -1 for "Auto":
// index 3 is "0,005 s" and 5, index 9 is "1,0 s" and 1000. Both arrays have to be changed
// together.
const std::array<int, 24> kGuidingExposureValues = {-1,   1,    2,    5,    10,   50,   100,  200,
                                                    500,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                                    4500, 5000, 6000, 7000, 8000, 9000, 10000, 15000};
// Also stored by position, one index per filter in Tarv_focus_exp. Fill falls back to index 3,
// which is "1".
const std::array<const char *, 8> kFocusExposureChoices = {"0,1", "0,2", "0,5", "1", "1,5", "2", "3", "5"};
// The code stands first and ends at the first space, which is where PredefinedStationChosen cuts
// an entry. A code containing a space would be cut short.
const std::array<const char *, 6> kPredefinedStations = {
    "IPARIS75 Paris (Île-de-France)",        "ILYON69 Lyon (Rhône)",
    "IMARSEIL13 Marseille (Bouches-du-Rhône)", "ITOULOUS31 Toulouse (Haute-Garonne)",
    "IBORDEAU33 Bordeaux (Gironde)",          "ISTRASBO67 Strasbourg (Bas-Rhin)"};

// Gives "2 pixels" to "30 pixels". The 15 entries must match the bound 15 that Fill uses when it
// checks Tarv_dithering_box_index.
QStringList DitheringBoxChoices()
{
    QStringList l;
    for (int i = 0; i < 15; ++i)
        l << QStringLiteral("%1 pixels").arg(DitheringBoxValue(i));
    return l;
}

// Index 0 gives 2, index 4 (the fallback in Fill) gives 10 and index 14 gives 30. The index is not
// range-checked here.
int DitheringBoxValue(int index) { return 2 * (index + 1); }

// Counts in half magnitudes so that the loop stays in integers: 2 to 18 gives "1", "1,5", "2" up
// to "9", 17 entries in all. Index 3 is half = 5, which is odd and becomes "2,5". Fill checks the
// stored indexes against the same 17.
QStringList FocusMagnitudeChoices()
{
    QStringList l;
    for (int half = 2; half <= 18; ++half)
        l << (half % 2 == 0 ? QString::number(half / 2) : QStringLiteral("%1,5").arg(half / 2));
    return l;
}

namespace {

// Credential settings in the order of kCredentialKeys.
int credentialIndex(StrKey key)
{
    for (std::size_t i = 0; i < std::size(kCredentialKeys); ++i)
        if (kCredentialKeys[i] == key)
            return int(i);
    // Not a credential from the table. storeCredential then has no shown value to compare with and
    // writes every time.
    return -1;
}

// The value of a signed integer text; nullopt when the text is not one. Digits beyond the
// 64-bit range give the range's end, so every bound test below still refuses them.
std::optional<qint64> integerOf(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (ok)
        return v;
    return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Reads with the default locale, the one singleText writes with, so a number shown by Fill reads
// back as the same decimal text. IsSingle has to come first, because toFloat gives 0 for text it
// cannot read and that would pass for a real value.
std::optional<float> singleOf(const QString &text)
{
    if (!core::IsSingle(text))
        return std::nullopt;
    return QLocale().toFloat(text);
}

// Leaves out the thousands separator, so 1234.5 appears as 1234,5 in a locale with a decimal comma
// and not as 1.234,5.
QLocale shownLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Seven significant digits hide the rounding noise of a float widened to double: 0.1f is about
// 0.100000001 as a double, but is shown as 0.1 with the locale's decimal sign.
QString singleText(float v) { return shownLocale().toString(double(v), 'g', 7); }

// The parts of a comma-separated setting read as integers; empty unless there are `count`.
std::optional<std::vector<int>> intParts(const QString &text, int count)
{
    // An empty setting splits into one empty part, so for the counts of 8 and 12 used here it
    // gives nullopt and the caller takes its defaults.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    std::vector<int> v;
    for (const QString &p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        // An unreadable part keeps its place in the list, so the values after it still belong to
        // their own positions. The smallest int is outside every list, so listIndex turns it into
        // the fallback; for the alarms it is simply not 0 and counts as on.
        v.push_back(ok ? n : std::numeric_limits<int>::min());
    }
    return v;
}

// Guards a combo box index read from the settings: with count 8 and fallback 3, a stored 7 stays
// 7, while 8 or -1 becomes 3.
int listIndex(int stored, int count, int fallback) { return stored >= 0 && stored < count ? stored : fallback; }

// Position i belongs to startStop[i] in both Fill and Close. The order therefore has to follow the
// order of the check boxes, or a box would show and store another box's setting.
constexpr std::array<IntKey, 14> kStartStopKeys = {
    IntKey::Tarv_startstop_cooler,          IntKey::Tarv_startstop_cap,
    IntKey::Tarv_startstop_parking,         IntKey::Tarv_startstop_tracking,
    IntKey::Tarv_startstop_pc,              IntKey::Tarv_startstop_powerpc,
    IntKey::Tarv_startstop_powercw,         IntKey::Tarv_startstop_close_roof,
    IntKey::Tarv_startstop_poweroff_roof,   IntKey::Tarv_startstop_connect_camera,
    IntKey::Tarv_startstop_poweroff_video,  IntKey::Tarv_startstop_poweron_roof,
    IntKey::Tarv_startstop_park_after_power, IntKey::Tarv_startstop_mount_connect};
// Position i means the same controller here, in kPortKeys, in kFtpPortKeys and in the first four
// entries of kAddressKeys.
constexpr std::array<IntKey, 4> kEnabledKeys = {IntKey::Tarv_controller1_enabled, IntKey::Tarv_controller2_enabled,
                                                IntKey::Tarv_controllerpc_enabled, IntKey::Tarv_controllerser_enabled};
// The four controllers come first, which is why ApplyNetworkType can test i < kControllers. The
// last three must sit at AddressIpps, AddressIpVideo and AddressTempServer, because Fill reads
// them by position while Close names their keys one by one.
constexpr std::array<StrKey, kAddressBoxes> kAddressKeys = {
    StrKey::Tarv_ip_address1,     StrKey::Tarv_ip_address2,        StrKey::Tarv_ip_addresspc,
    StrKey::Tarv_ip_addressser,   StrKey::Tarv_ipps_ip_address,    StrKey::Tarv_ipvideo_ip_address,
    StrKey::Tarv_tempserver_ip_address};
constexpr std::array<LngKey, 4> kPortKeys = {LngKey::Tarv_port_1, LngKey::Tarv_port_2, LngKey::Tarv_port_pc,
                                             LngKey::Tarv_port_ser};
constexpr std::array<LngKey, 4> kFtpPortKeys = {LngKey::Tarv_ftp_port_ctrl1, LngKey::Tarv_ftp_port_ctrl2,
                                                LngKey::Tarv_ftp_port_pc, LngKey::Tarv_ftp_port_ser};
constexpr std::array<IntKey, 4> kOutletKeys = {IntKey::Tarv_ipps_outlet_1, IntKey::Tarv_ipps_outlet_2,
                                               IntKey::Tarv_ipps_outlet_3, IntKey::Tarv_ipps_outlet_4};
constexpr std::array<StrKey, 8> kFilterKeys = {StrKey::Tarv_filter_1, StrKey::Tarv_filter_2, StrKey::Tarv_filter_3,
                                               StrKey::Tarv_filter_4, StrKey::Tarv_filter_5, StrKey::Tarv_filter_6,
                                               StrKey::Tarv_filter_7, StrKey::Tarv_filter_8};

} // namespace

// Each function in the host may be left empty: the methods test it before calling. A missing
// reader counts as an empty text, and a missing action is skipped.
TarvOptionsModel::TarvOptionsModel(core::ParamStore &params, core::Messages &messages, TarvOptionsHost host)
    : m_params(params), m_messages(messages), m_host(std::move(host))
{
}

QString TarvOptionsModel::credential(StrKey key) const
{
    return m_host.readCredential ? m_host.readCredential(key) : QString();
}

void TarvOptionsModel::storeCredential(StrKey key, const QString &text)
{
    // Written only when it differs from what the dialog showed: the secret service is asked
    // for nothing else.
    const int i = credentialIndex(key);
    // Relies on m_shownCredentials holding what was last read or written, as set by Fill and
    // FillPasswordBoxes.
    if (i >= 0 && m_shownCredentials[std::size_t(i)] == text)
        return;
    if (m_host.writeCredential)
        m_host.writeCredential(key, text);
    // The new text becomes the value to compare with, so a second Close without edits does not
    // write it again.
    if (i >= 0)
        m_shownCredentials[std::size_t(i)] = text;
}

// Parses by hand so that trailing characters do not spoil the number: " 1.5 s" gives 1.5, "1.2.3"
// gives 1.2, and "abc" or a lone "." gives 0. An exponent is not read, so "1e3" gives 1. The
// result is shown in the user's locale, for example 1,5.
QString TarvOptionsModel::FlatExposureText(const QString &part)
{
    // The leading decimal number of the part, "." as the point (a part written by Close).
    int end = 0;
    const int n = int(part.size());
    while (end < n && part[end] == QLatin1Char(' '))
        ++end;
    const int start = end;
    if (end < n && (part[end] == QLatin1Char('-') || part[end] == QLatin1Char('+')))
        ++end;
    bool digits = false, point = false;
    while (end < n) {
        const QChar c = part[end];
        // isDigit also accepts digits of other scripts; the test below 128 keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    const double v = digits ? part.mid(start, end - start).toDouble() : 0.0;
    return shownLocale().toString(v, 'g', 15);
}

// Reads every setting again on each call, so edits not yet stored by Close are not part of the
// result. The order matters in places: the DNS name, network type and controller switches must be
// known before ApplyNetworkType works out the address boxes.
TarvOptionsFields TarvOptionsModel::Fill()
{
    TarvOptionsFields f;
    const auto &p = m_params;
    f.dnsName = p.get(StrKey::Tarv_dns_name);
    // The setting and the field count the other way round: a stored 1 (local network) is choice 0,
    // and any other stored value is choice 1 (Internet). Close turns it back.
    f.networkType = p.get(IntKey::Tarv_local_network) == 1 ? 0 : 1;
    for (int i = 0; i < kControllers; ++i) {
        // Kept as the stored number, because disconnectOffer later compares it with the stored
        // number after Close has written the switches.
        m_initialEnabled[std::size_t(i)] = p.get(kEnabledKeys[std::size_t(i)]);
        f.controllerEnabled[std::size_t(i)] = m_initialEnabled[std::size_t(i)] != 0;
        f.port[std::size_t(i)] = QString::number(p.get(kPortKeys[std::size_t(i)]));
        f.ftpPort[std::size_t(i)] = QString::number(p.get(kFtpPortKeys[std::size_t(i)]));
    }
    ApplyNetworkType(f, f.networkType);
    for (int i = 0; i < kControllers; ++i)
        ControllerEnabledChanged(f, i);

    f.poll = QString::number(p.get(IntKey::Tarv_poll_interval));
    f.timeOut = QString::number(p.get(IntKey::Tarv_time_out));
    f.confirmCritical = p.get(IntKey::Tarv_confirm_critical_actions) != 0;
    f.ippsType = p.get(IntKey::Tarv_ipps_type) == 1 ? 1 : 0;
    f.ippsPort = QString::number(p.get(LngKey::Tarv_ipps_port));
    f.ippsTimeOut = QString::number(p.get(IntKey::Tarv_ipps_time_out));
    f.ippsPoll = QString::number(p.get(IntKey::Tarv_ipps_poll_interval));
    // A stored role outside 0 to 3 is replaced by the box's own number, so with four unusable
    // values the boxes show 0, 1, 2, 3.
    for (int i = 0; i < 4; ++i)
        f.outlet[std::size_t(i)] = listIndex(p.get(kOutletKeys[std::size_t(i)]), 4, i);
    f.displayPasswords = p.get(IntKey::Tarv_display_password) == 1;

    // These are the values storeCredential compares with. The fixed positions used below and in
    // FillPasswordBoxes depend on the order of kCredentialKeys: 2, 4 and 6 are user names, the
    // others passwords.
    for (std::size_t i = 0; i < std::size(kCredentialKeys); ++i)
        m_shownCredentials[i] = credential(kCredentialKeys[i]);
    f.ftpUser = m_shownCredentials[2];
    f.ippsUser = m_shownCredentials[4];
    f.ipVideoUser = m_shownCredentials[6];

    f.ipVideoPort = QString::number(p.get(LngKey::Tarv_ipvideo_port));
    f.ipVideoUseExtraCamera = p.get(IntKey::Tarv_ipvideo_use_extra_camera) != 0;
    f.ipVideoExtraCameraUrl = p.get(StrKey::Tarv_ipvideo_extra_camera_url);
    f.ipVideoCheckPower = p.get(IntKey::Tarv_ipvideo_check_power) != 0;
    f.ipVideoAskPowerOff = p.get(IntKey::Tarv_ipvideo_ask_power_off) != 0;
    f.webcamPolling = QString::number(p.get(LngKey::Tarv_webcam_polling));
    f.allSkyPolling = QString::number(p.get(LngKey::Tarv_allsky_polling));
    f.ipVideoPolling = QString::number(p.get(LngKey::Tarv_ipvideo_polling));
    const int allSky = p.get(IntKey::Tarv_allsky_type);
    // A negative stored value shows choice 1, and anything above 2 shows choice 2, so 7 becomes 2.
    f.allSkyCamera = allSky < 0 ? 1 : std::min(allSky, 2);
    f.soundPort = QString::number(p.get(LngKey::Tarv_sound_port));
    f.soundMountingPoint = p.get(StrKey::Tarv_sound_mounting_point);
    f.tempProcPoll = QString::number(p.get(IntKey::Tarv_temp_proc_poll_interval));
    f.tempProcLimit1 = singleText(p.get(SngKey::Tarv_temp_proc_limit1));
    f.tempProcLimit2 = singleText(p.get(SngKey::Tarv_temp_proc_limit2));
    f.location = p.get(StrKey::Tarv_location);
    for (std::size_t i = 0; i < kStartStopKeys.size(); ++i)
        f.startStop[i] = p.get(kStartStopKeys[i]) != 0;
    f.startStopTemp = QString::number(p.get(IntKey::Tarv_startstop_temp));

    for (std::size_t i = 0; i < 8; ++i)
        f.filter[i] = p.get(kFilterKeys[i]);
    f.focusMagTolerance = singleText(p.get(SngKey::Tarv_focus_mag_tolerance));
    f.starFindingTimeOut = QString::number(p.get(IntKey::Tarv_focus_find_timeout));
    f.focusTimeOut = QString::number(p.get(IntKey::Tarv_focus_timeout));
    f.focusA = singleText(p.get(SngKey::Tarv_focus_init_a));
    f.focusB = singleText(p.get(SngKey::Tarv_focus_init_b));
    f.imagePath = p.get(StrKey::Tarv_image_path);
    f.skyCalibrationExposure = singleText(p.get(SngKey::Tarv_skycalibr_exposure));
    f.skyCalibrationFilter = listIndex(p.get(IntKey::Tarv_skycalibr_filter), 8, 3);
    // Fallbacks that show when the stored index is out of range: index 0 is "Auto" here, and index
    // 4 of the next list is 10 pixels.
    f.guidingExposure = listIndex(p.get(IntKey::Tarv_guiding_exp_index), 24, 0);
    f.ditheringBox = listIndex(p.get(IntKey::Tarv_dithering_box_index), 15, 4);
    f.ditherOnlyOnRa = p.get(IntKey::Tarv_dither_only_on_ra) != 0;
    f.agLogKstFile = p.get(StrKey::Tarv_guiding_log_kst_file);
    f.resolution = singleText(p.get(SngKey::Tarv_resolution));

    f.stopCloudWatcherOnExit = p.get(IntKey::Tarv_cloudwatcher_stop_on_exit) != 0;
    f.cwLogKstFile = p.get(StrKey::Tarv_cw_log_kst_file);
    const int temps = p.get(IntKey::Tarv_temps_from_server);
    f.temperatures = temps == 0 ? 0 : temps == 1 ? 1 : 2;
    f.temperaturePlotPoll = QString::number(p.get(IntKey::Tarv_temp_plot_poll));
    f.tempServerPort = QString::number(p.get(LngKey::Tarv_tempserver_port));
    f.wusc = p.get(StrKey::Tarv_wusc);

    f.clientIp = p.get(IntKey::Tarv_client_get_ip) == 1 ? 1 : 0;
    ClientIpChanged(f);
    f.clientFixedIp = p.get(StrKey::Tarv_client_fixed_ip);

    FillPasswordBoxes(f);

    // Lists of one value per filter position or alarm: a list of another length shows the
    // defaults; a part that is no index of its list shows that list's default.
    if (const auto v = intParts(p.get(StrKey::Tarv_focus_mag), 8)) {
        // The 17 is the length of FocusMagnitudeChoices, and fallback 6 is magnitude 4.
        for (std::size_t i = 0; i < 8; ++i)
            f.focusMag[i] = listIndex((*v)[i], 17, 6);
    } else {
        f.focusMag.fill(6);
    }
    if (const auto v = intParts(p.get(StrKey::Tarv_focus_exp), 8)) {
        for (std::size_t i = 0; i < 8; ++i)
            f.focusExp[i] = listIndex((*v)[i], 8, 3);
    } else {
        f.focusExp.fill(3);
    }
    const QStringList flats = p.get(StrKey::Tarv_flat_exp).split(QLatin1Char(','));
    // Unlike the index lists, a flat exposure is stored as a number. Only a wrong count of parts
    // gives "1"; an unreadable part within eight shows 0.
    for (std::size_t i = 0; i < 8; ++i)
        f.flatExposure[i] = flats.size() == 8 ? FlatExposureText(flats[qsizetype(i)]) : QStringLiteral("1");
    if (const auto v = intParts(p.get(StrKey::Tarv_alarms_active), 12)) {
        for (std::size_t i = 0; i < 12; ++i)
            f.alarms[i] = (*v)[i] != 0;
    } else {
        // Without a usable list all alarms are shown as on, so a damaged setting does not silence
        // them.
        f.alarms.fill(true);
    }
    return f;
}

// Works out every address box from the network choice. With Internet all boxes show the DNS name
// and are locked. Going back to local reads the addresses from the settings again, because the
// boxes held the DNS name in the meantime. Ports are the same for both choices and depend only on
// the controller's switch.
void TarvOptionsModel::ApplyNetworkType(TarvOptionsFields &f, int index) const
{
    f.networkType = index == 1 ? 1 : 0;
    const bool internet = f.networkType == 1;
    for (int i = 0; i < kAddressBoxes; ++i) {
        const std::size_t k = std::size_t(i);
        if (internet) {
            f.address[k] = f.dnsName;
            f.addressEnabled[k] = false;
        } else {
            f.address[k] = m_params.get(kAddressKeys[k]);
            // The three boxes after the controllers have no switch of their own, so they are open
            // whenever the network is local.
            f.addressEnabled[k] = i < kControllers ? f.controllerEnabled[k] : true;
        }
        if (i < kControllers)
            f.portEnabled[k] = f.controllerEnabled[k];
    }
    f.dnsEnabled = internet;
}

// Copies the name into the address boxes only while they show it. With the local choice they hold
// addresses of their own, which this would overwrite.
void TarvOptionsModel::DnsNameChanged(TarvOptionsFields &f)
{
    if (f.networkType != 1)
        return;
    f.address.fill(f.dnsName);
}

// The port box follows the switch alone, while the address box also needs the local network, since
// it shows the DNS name otherwise.
void TarvOptionsModel::ControllerEnabledChanged(TarvOptionsFields &f, int controller)
{
    const std::size_t k = std::size_t(controller);
    f.portEnabled[k] = f.controllerEnabled[k];
    f.addressEnabled[k] = f.controllerEnabled[k] && f.networkType == 0;
}

void TarvOptionsModel::ClientIpChanged(TarvOptionsFields &f) { f.clientIpEnabled = f.clientIp != 0; }

// Keeps the four outlets on four different roles after the user changes one box. From 0,1,2,3 with
// box 0 set to 2 the state is 2,1,2,3: role 0 is free, box 2 still has the doubled role and
// receives 0, giving 2,1,0,3. The box the user changed keeps its choice.
void TarvOptionsModel::OutletChanged(std::array<int, 4> &outlets, int changed)
{
    std::array<bool, 4> held{};
    for (int role : outlets)
        if (role >= 0 && role < 4)
            held[std::size_t(role)] = true;
    int free = -1;
    for (int r = 0; r < 4 && free < 0; ++r)
        if (!held[std::size_t(r)])
            free = r;
    // No role is free, so the four boxes already hold four different roles. This also ends the
    // recursion.
    if (free < 0)
        return;
    for (int i = 0; i < 4; ++i) {
        if (i != changed && outlets[std::size_t(i)] == outlets[std::size_t(changed)]) {
            outlets[std::size_t(i)] = free;
            // The box just moved is now the changed one and is checked in the same way. Each step
            // hands out a role nobody held, so this stops after a few calls.
            OutletChanged(outlets, i);
            return;
        }
    }
}

// Stored at once and not on Close, and the password boxes are then loaded again from the
// credentials. Password text typed but not yet stored is replaced by that.
void TarvOptionsModel::DisplayPasswordsChanged(TarvOptionsFields &f)
{
    m_params.set(IntKey::Tarv_display_password, f.displayPasswords ? 1 : 0);
    FillPasswordBoxes(f);
}

void TarvOptionsModel::FillPasswordBoxes(TarvOptionsFields &f)
{
    // Reads the user names too, which renews their compare values, but only the password fields
    // are filled: user names being edited stay as typed.
    for (std::size_t i = 0; i < std::size(kCredentialKeys); ++i)
        m_shownCredentials[i] = credential(kCredentialKeys[i]);
    f.connectPassword = m_shownCredentials[0];
    f.roofPassword = m_shownCredentials[1];
    f.ftpPassword = m_shownCredentials[3];
    f.ippsPassword = m_shownCredentials[5];
    f.ipVideoPassword = m_shownCredentials[7];
    f.ipVideoAdminPassword = m_shownCredentials[8];
    // This password has its own host functions and its own remembered value, as it is not in
    // kCredentialKeys.
    m_shownAllSkyPassword = m_host.readAllSkyPassword ? m_host.readAllSkyPassword() : QString();
    f.allSkyHttpPassword = m_shownAllSkyPassword;
}

void TarvOptionsModel::PredefinedStationChosen(TarvOptionsFields &f, const QString &entry)
{
    const QString code = entry.split(QLatin1Char(' ')).value(0);
    // An entry starting with "Select" is a prompt and not a station, so the current code stays.
    if (code != u"Select")
        f.wusc = code;
}

// Accepts the reply when it has four parts between dots and each is an integer. An empty reply
// splits into one part and fails, which leads to the message and the loopback address, so the
// caller gets an address text either way.
QString TarvOptionsModel::DetectClientAddress()
{
    const QString reply = m_host.publicAddress ? m_host.publicAddress() : QString();
    const QStringList parts = reply.split(QLatin1Char('.'));
    bool accepted = parts.size() == 4;
    for (int i = 0; accepted && i < 4; ++i)
        accepted = core::IsSignedInteger(parts[i]);
    if (accepted)
        return reply;
    m_messages.MsgRes(8649, -1);
    return QStringLiteral("127.0.0.1");
}

void TarvOptionsModel::ResetTempServer() const
{
    if (m_host.resetTempServer)
        m_host.resetTempServer();
}

// ---- Close ---------------------------------------------------------------------------------

bool TarvOptionsModel::address(const TarvOptionsFields &f, const QString &text, StrKey key)
{
    // With the Internet choice the box shows the DNS name: nothing to check, nothing stored.
    if (f.networkType != 0)
        return false;
    if (text.isEmpty()) {
        m_messages.MsgRes(7673, -1);
        return false;
    }
    m_params.set(key, text);
    return true;
}

// Accepts 0 to 65535, both included, the range of a TCP or UDP port. Anything else gives the
// message and keeps the stored port.
void TarvOptionsModel::port(const QString &text, LngKey key)
{
    const auto v = integerOf(text);
    if (v && *v >= 0 && *v <= 65535)
        m_params.set(key, std::int32_t(*v));
    else
        m_messages.MsgRes(7674, -1);
}

// Accepts 1 to 32767. The upper bound is there because the setting is written as a 16-bit number:
// 32768 would not fit.
void TarvOptionsModel::timeOut(const QString &text, IntKey key)
{
    if (text.isEmpty()) {
        m_messages.MsgRes(7696, -1);
        return;
    }
    const auto v = integerOf(text);
    if (v && *v > 0 && *v <= std::numeric_limits<std::int16_t>::max())
        m_params.set(key, std::int16_t(*v));
    else
        m_messages.MsgRes(7697, -1);
}

// Accepts 1 to 60. Text that is no integer and a number out of range have different messages; 0
// counts as out of range here.
void TarvOptionsModel::poll60(const QString &text, IntKey key)
{
    if (text.isEmpty()) {
        m_messages.MsgRes(7698, -1);
        return;
    }
    const auto v = integerOf(text);
    if (!v)
        m_messages.MsgRes(7699, -1);
    else if (*v > 60 || *v <= 0)
        m_messages.MsgRes(8001, -1);
    else
        m_params.set(key, std::int16_t(*v));
}

// Like poll60 but with an upper bound of 32767 in place of 60, so a value such as 300 is stored,
// and one message covers all refused numbers.
void TarvOptionsModel::positivePoll(const QString &text, IntKey key)
{
    if (text.isEmpty()) {
        m_messages.MsgRes(7698, -1);
        return;
    }
    const auto v = integerOf(text);
    if (v && *v > 0 && *v <= std::numeric_limits<std::int16_t>::max())
        m_params.set(key, std::int16_t(*v));
    else
        m_messages.MsgRes(7699, -1);
}

// Accepts 1 to 60 like poll60, but 0 and negative numbers get the message for "not an integer"
// (7699); only values above 60 get 8001. The setting is 32 bits wide.
void TarvOptionsModel::imagePoll(const QString &text, LngKey key)
{
    if (text.isEmpty()) {
        m_messages.MsgRes(7698, -1);
        return;
    }
    const auto v = integerOf(text);
    if (!v || *v <= 0)
        m_messages.MsgRes(7699, -1);
    else if (*v > 60)
        m_messages.MsgRes(8001, -1);
    else
        m_params.set(key, std::int32_t(*v));
}

// Makes sure the current filter is one of the eight positions before the host is told that the
// lists changed. It has to run after Close has stored the filter names, so that the host finds the
// new ones in the settings.
void TarvOptionsModel::refreshFilterIndex()
{
    const int index = m_params.get(IntKey::Tarv_filter_index);
    if (index < 0 || index > 7)
        m_params.set(IntKey::Tarv_filter_index, 0);
    if (m_host.filterListsChanged)
        m_host.filterListsChanged();
}

// Compares the stored controller switches with those found by Fill, so it has to run after Close
// has written them. The question appears only when a switch differs and the console is connected;
// any answer but Yes leaves the connection alone.
void TarvOptionsModel::disconnectOffer()
{
    bool changed = false;
    for (std::size_t i = 0; i < kEnabledKeys.size(); ++i)
        changed = changed || m_params.get(kEnabledKeys[i]) != m_initialEnabled[i];
    if (!changed || !m_host.consoleConnected || !m_host.consoleConnected())
        return;
    const QString text = m_messages.texts().text(7707);
    const core::MessageButton answer = m_messages.sink().ask(core::MessageIcon::Warning, m_messages.texts().text(7708),
                                                             text, core::Yes | core::No, core::No);
    if (answer == core::Yes && m_host.disconnectConsole)
        m_host.disconnectConsole();
}

// Goes through the fields in a fixed order, numbered at the right. Nothing stops it early: each
// bad field gives its own message and the next one follows. The fields are taken by reference
// because two of them, the flat exposures and the resolution, are corrected in place.
void TarvOptionsModel::Close(TarvOptionsFields &f)
{
    auto &p = m_params;
    auto tick = [&p](IntKey key, bool on) { p.set(key, std::int16_t(on ? 1 : 0)); };
    auto message = [this](int text, int flag) { m_messages.MsgRes(text, flag); };

    p.set(StrKey::Tarv_dns_name, f.dnsName);                                           // 1
    p.set(IntKey::Tarv_local_network, std::int16_t(f.networkType == 0 ? 1 : 0));      // 2
    for (std::size_t i = 0; i < kEnabledKeys.size(); ++i)                              // 3
        tick(kEnabledKeys[i], f.controllerEnabled[i]);
    // Only the four controllers; the other three addresses follow later with the rest of their
    // device's settings.
    for (std::size_t i = 0; i < 4; ++i)                                                // 4
        address(f, f.address[i], kAddressKeys[i]);
    for (std::size_t i = 0; i < 4; ++i)                                                // 5
        port(f.port[i], kPortKeys[i]);
    timeOut(f.timeOut, IntKey::Tarv_time_out);                                         // 6
    poll60(f.poll, IntKey::Tarv_poll_interval);                                        // 7
    storeCredential(StrKey::Tarv_connect_password, f.connectPassword);                 // 8
    storeCredential(StrKey::Tarv_roof_password, f.roofPassword);
    storeCredential(StrKey::Tarv_ftp_user, f.ftpUser);
    storeCredential(StrKey::Tarv_ftp_password, f.ftpPassword);
    for (std::size_t i = 0; i < 4; ++i)                                                // 9
        port(f.ftpPort[i], kFtpPortKeys[i]);
    port(f.soundPort, LngKey::Tarv_sound_port);                                        // 10
    p.set(StrKey::Tarv_sound_mounting_point, f.soundMountingPoint);                    // 11
    tick(IntKey::Tarv_confirm_critical_actions, f.confirmCritical);                    // 12
    tick(IntKey::Tarv_display_password, f.displayPasswords);
    if (f.tempProcPoll.isEmpty()) {                                                    // 13
        message(7877, -1);
    } else if (const auto v = integerOf(f.tempProcPoll); v && *v > 0 && *v <= 32767) {
        p.set(IntKey::Tarv_temp_proc_poll_interval, std::int16_t(*v));
    } else {
        message(7878, -1);
    }
    // Each limit is checked on its own, so a bad first one does not keep the second from being
    // stored.
    for (const auto &[text, key] : {std::pair{f.tempProcLimit1, SngKey::Tarv_temp_proc_limit1},  // 14
                                    std::pair{f.tempProcLimit2, SngKey::Tarv_temp_proc_limit2}}) {
        if (text.isEmpty()) {
            message(7879, -1);
        } else if (const auto v = singleOf(text)) {
            p.set(key, *v);
        } else {
            message(7880, -1);
        }
    }
    tick(IntKey::Tarv_cloudwatcher_stop_on_exit, f.stopCloudWatcherOnExit);            // 15
    p.set(IntKey::Tarv_temps_from_server, std::int16_t(f.temperatures == 0 ? 0 : f.temperatures == 1 ? 1 : 2)); // 16
    storeCredential(StrKey::Tarv_ipps_user, f.ippsUser);                               // 17
    storeCredential(StrKey::Tarv_ipps_password, f.ippsPassword);
    port(f.ippsPort, LngKey::Tarv_ipps_port);                                          // 18
    address(f, f.address[AddressIpps], StrKey::Tarv_ipps_ip_address);                  // 19
    timeOut(f.ippsTimeOut, IntKey::Tarv_ipps_time_out);                                // 20
    positivePoll(f.ippsPoll, IntKey::Tarv_ipps_poll_interval);                         // 21
    for (std::size_t i = 0; i < 4; ++i)                                                // 22
        p.set(kOutletKeys[i], std::int16_t(f.outlet[i]));
    p.set(IntKey::Tarv_ipps_type, std::int16_t(f.ippsType == 1 ? 1 : 0));              // 23
    p.set(StrKey::Tarv_image_path, core::WholePath(f.imagePath));                      // 24
    p.set(StrKey::Tarv_wusc, f.wusc);
    p.set(StrKey::Tarv_cw_log_kst_file, core::WholePath(f.cwLogKstFile));
    p.set(StrKey::Tarv_guiding_log_kst_file, core::WholePath(f.agLogKstFile));
    p.set(StrKey::Tarv_location, f.location);
    // Accepts more than 0 and up to 300: 0 is refused, 0.5 and 300 are stored.
    if (const auto v = singleOf(f.skyCalibrationExposure); !v) {                       // 25
        message(8149, 0);
    } else if (*v <= 0 || *v > 300) {
        message(8150, 0);
    } else {
        p.set(SngKey::Tarv_skycalibr_exposure, *v);
    }
    // Both time-outs share the range 1 to 1800 and its message 8365; only the message for text
    // that is no integer differs, so it travels in the tuple.
    for (const auto &[text, key, notInteger] :                                         // 26, 27
         {std::tuple{f.starFindingTimeOut, IntKey::Tarv_focus_find_timeout, 8363},
          std::tuple{f.focusTimeOut, IntKey::Tarv_focus_timeout, 8364}}) {
        const auto v = integerOf(text);
        if (!v)
            message(notInteger, 0);
        else if (*v < 1 || *v > 1800)
            message(8365, 0);
        else
            p.set(key, std::int16_t(*v));
    }
    if (const auto v = singleOf(f.focusA))                                             // 28
        p.set(SngKey::Tarv_focus_init_a, *v);
    else
        message(8613, 0);
    if (const auto v = singleOf(f.focusB))
        p.set(SngKey::Tarv_focus_init_b, *v);
    else
        message(8614, 0);
    p.set(IntKey::Tarv_skycalibr_filter, std::int16_t(f.skyCalibrationFilter));       // 29
    p.set(IntKey::Tarv_guiding_exp_index, std::int16_t(f.guidingExposure));
    p.set(IntKey::Tarv_dithering_box_index, std::int16_t(f.ditheringBox));
    tick(IntKey::Tarv_dither_only_on_ra, f.ditherOnlyOnRa);                            // 30
    for (std::size_t i = 0; i < kStartStopKeys.size(); ++i)                            // 31
        tick(kStartStopKeys[i], f.startStop[i]);
    // Zero is allowed here, unlike in the polls and time-outs; negative values are refused.
    if (const auto v = integerOf(f.startStopTemp); v && *v >= 0 && *v <= 32767)        // 32
        p.set(IntKey::Tarv_startstop_temp, std::int16_t(*v));
    else
        message(8189, 0);
    p.set(IntKey::Tarv_client_get_ip, std::int16_t(f.clientIp == 1 ? 1 : 0));          // 33
    p.set(StrKey::Tarv_client_fixed_ip, f.clientFixedIp);
    if (m_host.resetPollSchedule)                                                      // 34, 35
        m_host.resetPollSchedule();
    // The dialog goes away before the disconnect question, and the steps after it can still show
    // messages. They work on f and not on the controls, so hiding does not affect them.
    if (m_host.hideDialog)                                                             // 36
        m_host.hideDialog();
    disconnectOffer();                                                                 // 37
    imagePoll(f.webcamPolling, LngKey::Tarv_webcam_polling);                           // 38
    imagePoll(f.allSkyPolling, LngKey::Tarv_allsky_polling);
    imagePoll(f.ipVideoPolling, LngKey::Tarv_ipvideo_polling);
    p.set(IntKey::Tarv_allsky_type, std::int16_t(std::clamp(f.allSkyCamera, 0, 2)));   // 39
    // The remembered value moves on only when the password was really handed to the host.
    if (f.allSkyHttpPassword != m_shownAllSkyPassword && m_host.writeAllSkyPassword) {
        m_host.writeAllSkyPassword(f.allSkyHttpPassword);
        m_shownAllSkyPassword = f.allSkyHttpPassword;
    }
    if (f.temperaturePlotPoll.isEmpty()) {                                             // 40
        message(7698, -1);
    } else if (const auto v = integerOf(f.temperaturePlotPoll); !v) {
        // Plot polling has its own limit: 1 to 3600 is stored, while 0 and 3601 give message 8040.
        message(7699, -1);
    } else if (*v > 3600 || *v <= 0) {
        message(8040, -1);
    } else {
        p.set(IntKey::Tarv_temp_plot_poll, std::int16_t(*v));
    }
    address(f, f.address[AddressTempServer], StrKey::Tarv_tempserver_ip_address);      // 41
    port(f.tempServerPort, LngKey::Tarv_tempserver_port);
    address(f, f.address[AddressIpVideo], StrKey::Tarv_ipvideo_ip_address);            // 42
    port(f.ipVideoPort, LngKey::Tarv_ipvideo_port);
    storeCredential(StrKey::Tarv_ipvideo_user, f.ipVideoUser);                         // 43
    storeCredential(StrKey::Tarv_ipvideo_password, f.ipVideoPassword);
    storeCredential(StrKey::Tarv_ipvideo_admin_password, f.ipVideoAdminPassword);
    p.set(StrKey::Tarv_ipvideo_extra_camera_url, f.ipVideoExtraCameraUrl);             // 44
    tick(IntKey::Tarv_ipvideo_use_extra_camera, f.ipVideoUseExtraCamera);
    tick(IntKey::Tarv_ipvideo_ask_power_off, f.ipVideoAskPowerOff);
    tick(IntKey::Tarv_ipvideo_check_power, f.ipVideoCheckPower);
    for (std::size_t i = 0; i < 8; ++i)                                                // 45
        p.set(kFilterKeys[i], f.filter[i]);
    refreshFilterIndex();                                                              // 46
    QStringList parts;
    // Stores list positions, not magnitudes: eight filters at magnitude 4 give "6,6,6,6,6,6,6,6".
    // Fill expects exactly eight parts.
    for (int index : f.focusMag)                                                       // 47
        parts << QString::number(index);
    p.set(StrKey::Tarv_focus_mag, parts.join(QLatin1Char(',')));
    // More than 0 and up to 3; an unreadable text ends in the same message.
    if (const auto v = singleOf(f.focusMagTolerance); v && *v > 0 && *v <= 3)          // 48
        p.set(SngKey::Tarv_focus_mag_tolerance, *v);
    else
        message(8194, 0);
    parts.clear();
    for (int index : f.focusExp)                                                       // 49
        parts << QString::number(index);
    p.set(StrKey::Tarv_focus_exp, parts.join(QLatin1Char(',')));
    parts.clear();
    // An unreadable exposure becomes 1 without a message, in the fields as well. The decimal comma
    // has to become a dot because the comma separates the parts: "0,5" left as it is would make
    // nine parts, and Fill would then drop all eight values for "1".
    for (QString &text : f.flatExposure) {                                             // 50
        if (!singleOf(text))
            text = QStringLiteral("1");
        parts << core::CommaToDot(text);
    }
    p.set(StrKey::Tarv_flat_exp, parts.join(QLatin1Char(',')));
    // The replacement has to come first, because the next statement uses the result of singleOf
    // without testing it.
    if (!singleOf(f.resolution))                                                       // 51
        f.resolution = QStringLiteral("1");
    p.set(SngKey::Tarv_resolution, *singleOf(f.resolution));
    parts.clear();
    // Twelve parts of 0 or 1, the count Fill asks for; with any other count it would turn all
    // alarms on.
    for (bool on : f.alarms)                                                           // 52
        parts << QString::number(on ? 1 : 0);
    p.set(StrKey::Tarv_alarms_active, parts.join(QLatin1Char(',')));
    // Runs last, when all settings of this Close have been stored.
    if (m_host.powerSwitchTick)                                                        // 53
        m_host.powerSwitchTick();
}

} // namespace qor::observatory

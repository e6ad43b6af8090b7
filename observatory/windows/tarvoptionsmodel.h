#pragma once
// The observatory options ("Options TARV") without widgets: the values of the dialog's
// controls, their fill from the settings, the rules that tie the controls together (network
// type, controller enable boxes, outlet roles, passwords) and Close, which checks every field
// in a fixed order, writes the accepted ones and reports each refused one with its message.
// Credentials never reach the settings: they go to the desktop's secret service through the
// host's two credential functions.
#include "core/settings/paramkeys.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::observatory {

// Lists shared with the console: the guiding exposures (texts and milliseconds) and the
// dithering boxes (texts and pixels), indexed by Tarv_guiding_exp_index and
// Tarv_dithering_box_index.
extern const std::array<const char *, 24> kGuidingExposureChoices;
extern const std::array<int, 24> kGuidingExposureValues;
QStringList DitheringBoxChoices();
int DitheringBoxValue(int index);
// Exposures of the focusing lists in seconds, as the lists show them; Tarv_focus_exp holds
// indexes into this list.
extern const std::array<const char *, 8> kFocusExposureChoices;
// Focusing magnitudes 1 to 9 by halves ("1", "1,5", … "9"); Tarv_focus_mag holds indexes.
QStringList FocusMagnitudeChoices();
// Entries of the predefined weather-station list after its prompt: a code, a blank, a place.
extern const std::array<const char *, 6> kPredefinedStations;

// The seven address boxes, in the order the DNS name is copied into them.
enum AddressBox { Address1, Address2, AddressPC, AddressSer, AddressIpps, AddressIpVideo, AddressTempServer };
inline constexpr int kAddressBoxes = 7;
inline constexpr int kControllers = 4; // controller 1, 2, PC, service

struct TarvOptionsFields {
    // Page "Système".
    int networkType = 1; // 0 local network, 1 Internet
    QString dnsName;
    bool dnsEnabled = true;
    std::array<bool, kControllers> controllerEnabled{};
    std::array<QString, kAddressBoxes> address;
    std::array<bool, kAddressBoxes> addressEnabled{};
    std::array<QString, kControllers> port;
    std::array<bool, kControllers> portEnabled{};
    QString connectPassword, poll, timeOut;
    bool confirmCritical = true;
    int ippsType = 1; // 0 Netio-230C, 1 Aviosys 9258S
    QString ippsUser, ippsPassword, ippsPort, ippsTimeOut, ippsPoll;
    std::array<int, 4> outlet{0, 1, 2, 3}; // role of each outlet (0 video, 1 controllers, 2 instruments, 3 roof)
    int clientIp = 0;                      // 0 detected, 1 fixed
    QString clientFixedIp;
    bool clientIpEnabled = false;
    QString ftpUser, ftpPassword;
    std::array<QString, kControllers> ftpPort;
    bool displayPasswords = false;
    // Page "Observatoire".
    QString roofPassword, ipVideoPort, ipVideoUser, ipVideoPassword, ipVideoAdminPassword;
    bool ipVideoUseExtraCamera = false;
    QString ipVideoExtraCameraUrl;
    bool ipVideoCheckPower = true, ipVideoAskPowerOff = false;
    QString webcamPolling, allSkyPolling, ipVideoPolling;
    int allSkyCamera = 1; // 0, 1, 2
    QString allSkyHttpPassword; // the service platform's web server; empty: its factory password
    QString soundPort, soundMountingPoint;
    QString tempProcPoll, tempProcLimit1, tempProcLimit2;
    QString location;
    std::array<bool, 14> startStop{};
    QString startStopTemp;
    // Page "Télescope".
    std::array<QString, 8> filter;
    std::array<int, 8> focusMag{};
    QString focusMagTolerance;
    std::array<int, 8> focusExp{};
    QString starFindingTimeOut, focusTimeOut, focusA, focusB, imagePath, skyCalibrationExposure;
    int skyCalibrationFilter = 3, guidingExposure = 0, ditheringBox = 4;
    bool ditherOnlyOnRa = false;
    QString agLogKstFile;
    std::array<QString, 8> flatExposure;
    QString resolution;
    // Page "Alarmes".
    std::array<bool, 12> alarms{};
    // Page "Météo".
    bool stopCloudWatcherOnExit = false;
    QString cwLogKstFile;
    int temperatures = 1; // 0 CloudWatcher board, 1 TARV_TEMP, 2 TARV_HWG
    QString temperaturePlotPoll, tempServerPort, wusc;
};

// What Close and the handlers need of the program around the dialog. Every member may be left
// empty: it then does nothing (a question answers No, a credential reads empty).
struct TarvOptionsHost {
    std::function<QString(core::StrKey)> readCredential;
    std::function<void(core::StrKey, const QString &)> writeCredential;
    std::function<void()> hideDialog;
    std::function<bool()> consoleConnected;
    std::function<void()> disconnectConsole;
    // The next poll asks again for processor temperatures, forecast and inside climate; the
    // two processor-temperature cells show "---".
    std::function<void()> resetPollSchedule;
    // Tarv_filter_1..8 or Tarv_filter_index changed: the console's two filter lists refill.
    std::function<void()> filterListsChanged;
    // The power switch's timer takes Tarv_ipps_poll_interval and the outlets are read.
    std::function<void()> powerSwitchTick;
    // The public address of this computer as the what-is-my-address services answer it.
    std::function<QString()> publicAddress;
    // Sends the reset datagram to the temperature server of the stored settings.
    std::function<void()> resetTempServer;
    // The all-sky web server's password in the secret service (never in the settings); an
    // empty one removes the entry, so that the camera's factory password is used again.
    std::function<QString()> readAllSkyPassword;
    std::function<void(const QString &)> writeAllSkyPassword;
};

class TarvOptionsModel {
public:
    TarvOptionsModel(core::ParamStore &params, core::Messages &messages, TarvOptionsHost host = {});
    // The dialog hides itself at its place in Close.
    void setHideDialog(std::function<void()> hide) { m_host.hideDialog = std::move(hide); }

    // The controls as the settings stand (the dialog's fill); records the controller enable
    // values and the credentials shown, for Close.
    TarvOptionsFields Fill();
    // Close: every field checked and written in order; a refused field shows its message and
    // keeps its setting. `f` is repaired where Close repairs a box (flat exposures, resolution).
    void Close(TarvOptionsFields &f);

    // Network choice 0 local, anything else Internet: the address boxes show their settings or
    // the DNS name, and the address, port and DNS boxes are enabled accordingly.
    void ApplyNetworkType(TarvOptionsFields &f, int index) const;
    // The DNS name was edited: with the Internet choice it goes into the seven address boxes.
    static void DnsNameChanged(TarvOptionsFields &f);
    // A controller enable box (0..3) was clicked.
    static void ControllerEnabledChanged(TarvOptionsFields &f, int controller);
    static void ClientIpChanged(TarvOptionsFields &f);
    // Outlet `changed` (0..3) took a new role: the outlet that held that role takes the one
    // left free, so the four outlets always hold the four roles.
    static void OutletChanged(std::array<int, 4> &outlets, int changed);
    // The display-passwords box was clicked: the setting changes at once and the six password
    // boxes are refilled from the stored credentials (typed text is dropped).
    void DisplayPasswordsChanged(TarvOptionsFields &f);
    void FillPasswordBoxes(TarvOptionsFields &f);
    // A predefined station was chosen: its code goes into the station box (not the prompt).
    static void PredefinedStationChosen(TarvOptionsFields &f, const QString &entry);
    // The detected public address for the client box; a refused reply shows its message and
    // gives "127.0.0.1".
    QString DetectClientAddress();
    void ResetTempServer() const;

    // The flat-exposure text of one stored part: its leading decimal number ("." as the
    // point), 0 when none, shown with the locale's separator.
    static QString FlatExposureText(const QString &part);

private:
    QString credential(core::StrKey key) const;
    void storeCredential(core::StrKey key, const QString &text);
    bool address(const TarvOptionsFields &f, const QString &text, core::StrKey key);
    void port(const QString &text, core::LngKey key);
    void timeOut(const QString &text, core::IntKey key);
    void poll60(const QString &text, core::IntKey key);
    void positivePoll(const QString &text, core::IntKey key);
    void imagePoll(const QString &text, core::LngKey key);
    void refreshFilterIndex();
    void disconnectOffer();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    TarvOptionsHost m_host;
    std::array<std::int16_t, kControllers> m_initialEnabled{};
    std::array<QString, 9> m_shownCredentials;
    QString m_shownAllSkyPassword;
};

} // namespace qor::observatory

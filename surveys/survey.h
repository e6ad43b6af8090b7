#pragma once
// Sky-survey requests: one field of a digitized sky survey asked of the ESO archive (an
// HTML form sent by POST) or of the STScI archive (a GET query), the reply written to a
// temporary file of the work folder, checked to be the image asked for, converted from FITS
// to PIC with the image's own rotation, and handed to the picture window or laid under the
// chart. The request is read from the ODSS_ settings that the survey window writes.
#include "core/transfer.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::surveys {

struct SurveyRequest {
    int server = 0;      // 0 ESO, 1 STScI
    int esoSurvey = 0;   // 0..3
    int stsciSurvey = 0; // 0..8
    int format = 1;      // 0 GIF, 1 FITS
    int raH = 0, raM = 0, raS = 0;
    int deD = 0, deM = 0, deS = 0;
    int deNegZero = 0;   // 1: negative with 0 degrees
    int fieldXm = 5, fieldXs = 0, fieldYm = 5, fieldYs = 0;
    int coosys = 0;      // 0 J2000, 1 B1950
    int imageBack = 0;   // 1: under the chart

    static SurveyRequest fromSettings(const core::ParamStore &params);
};

// The surveys of each server as the window lists them.
QStringList EsoSurveyNames();
QStringList StscISurveyNames();

// "05", "-05", "00".
QString TwoDigits(int value);
// Arcminutes with two decimals and a point, no digit before it below one arcminute: the
// archives read a point whatever the user's number settings ("15.00", ".50").
QString SurveySize(int minutes, int seconds);
QByteArray EsoFormBody(const SurveyRequest &r);
QString StscIQuery(const SurveyRequest &r);
QString SurveyTitle(const SurveyRequest &r);

// Whether the requested image may lie under the chart: 0 yes; 1 the field differs from the
// chart's; 2 the chart is not a field view; 3 GIF on a turned chart; 4 GIF on a mirrored one.
int BackgroundFitCode(const core::ParamStore &params, const SurveyRequest &r);

enum class ReplyKind { Fits, Gif, Other };
// The first bytes of the reply: "SIM" (SIMPLE, a FITS file), "GIF", or anything else (an
// error page, an empty answer).
ReplyKind CheckReply(const QString &path);

// What the request needs of the program; every member may be left unset.
struct SurveyHooks {
    std::function<bool()> connectionAvailable;
    std::function<void(const QString &)> legend;
    std::function<void(bool)> busy; // Send disabled, hourglass
    // A Yes/No question titled "DSS" (exclamation icon); true for Yes.
    std::function<bool(int text)> askYesNo;
    // The transfer, while the window's events run.
    std::function<core::TransferResult(const core::TransferRequest &, std::atomic<bool> &cancel,
                                       const std::function<void(std::int64_t)> &progress)>
        transfer;
    // The picture loader with the fit code: type (1 PIC, 2 GIF), file, title, destination
    // (-1 chart background, 0 window).
    std::function<void(int type, const QString &path, const QString &title, int destination, int fitCode)> load;
};

class SurveyDownload {
public:
    SurveyDownload(core::ParamStore &params, core::Messages &messages, QString workFolder, SurveyHooks hooks);

    // Sends the request of the settings and shows its outcome; returns when it has ended.
    void Send();
    // The Stop button: legend 5040 during a transfer, 5041 otherwise.
    void Stop();
    bool running() const { return m_running; }
    // Replies larger than this are refused (bytes).
    std::int64_t maxBytes = std::int64_t(200) << 20;
    int stallSeconds = 60;
    int limitSeconds = 600;
    int lastFitCode() const { return m_fitCode; }

private:
    void say(int text, const QString &more = QString());
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    SurveyHooks m_hooks;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    bool m_stopped = false;
    int m_fitCode = 0;
};

} // namespace qor::surveys

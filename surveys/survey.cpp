/*
 * Builds the request for one field of a digitized sky survey, fetches it and hands the picture to
 * the loader. Send takes a snapshot of the settings, from which the helpers make the title and
 * either a form body for ESO or a query string for STScI. The transfer hook blocks while window
 * events run, so Stop can be called in the middle of Send; m_running, m_stopped and m_cancel carry
 * the news between the two. The reply must then pass a chain of checks, and a FITS reply a
 * conversion to PIC, before the load hook sees it.
 */
#include "surveys/survey.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/picturefiles.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/fitsheader.h"
#include "voz/voz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace qor::surveys {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// "The archive's address is not valid (setting %1 of qor.ini): « %2 »."
constexpr int kTextBadArchiveAddress = 11124;

// A survey's place in kEso is the code kept in ESODSS_survey and its row in the window's list, so
// inserting or moving an entry changes what stored settings select. `form` is a finished field of
// the POST body, and `suffix` ends the title.
struct EsoSurvey {
    const char *name, *form, *suffix;
};
constexpr EsoSurvey kEso[] = {{"DSS-1", "Sky-Survey=DSS1", "/DSS1"},
                              {"DSS-2-red", "Sky-Survey=DSS2-red", "/DSS2-red"},
                              {"DSS-2-blue", "Sky-Survey=DSS2-blue", "/DSS2-blue"},
                              {"DSS-2-infrared", "Sky-Survey=DSS2-infrared", "/DSS2-infrared"}};
// Indexed like kEso, by STScIDSS_survey. `query` is sent as it stands, while `title` is used for
// the picture's title alone, so the two may be worded apart from `name`.
struct StscISurvey {
    const char *name, *query, *title;
};
constexpr StscISurvey kStscI[] = {{"POSS2/UKSTU", "v=poss2ukstu", "POSS2-UKSTU"},
                                  {"POSS2/UKSTU Red", "v=poss2ukstu_red", "POSS2-UKSTU Red"},
                                  {"POSS2/UKSTU Blue", "v=poss2ukstu_blue", "POSS2-UKSTU Blue"},
                                  {"POSS2/UKSTU IR", "v=poss2ukstu_ir", "POSS2-UKSTU IR"},
                                  {"DSS1", "v=dss1", "DSS1"},
                                  {"POSS1 Red", "v=poss1_red", "PSS1 Red"},
                                  {"POSS1 Blue", "v=poss1_blue", "POSS1 Blue"},
                                  {"Quick-V", "v=quickv", "Quick-v"},
                                  {"HST Phase 2", "v=phase2", "HST Phase 2"}};

// A code outside 0..3 gives the first survey, so a damaged setting still makes a request: 7 is
// read as DSS-1.
const EsoSurvey &eso(int code)
{
    return kEso[code >= 0 && code < 4 ? code : 0];
}
// The bound 9 is the number of rows in kStscI and has to follow it. A code outside gives
// POSS2/UKSTU.
const StscISurvey &stsci(int code)
{
    return kStscI[code >= 0 && code < 9 ? code : 0];
}

QString esoRa(const SurveyRequest &r)
{
    return TwoDigits(r.raH) + QLatin1Char(' ') + TwoDigits(r.raM) + QLatin1Char(' ') + TwoDigits(r.raS);
}
// Whole degrees cannot hold the sign of a declination between 0 and -1 degree, so deNegZero
// supplies it: 0, 30, 0 with the flag gives "-00 30 00". For -5 degrees TwoDigits writes the
// minus, and the flag must then be 0 or the sign would come twice.
QString esoDe(const SurveyRequest &r)
{
    return (r.deNegZero == 1 ? QStringLiteral("-") : QString()) + TwoDigits(r.deD) + QLatin1Char(' ') +
           TwoDigits(r.deM) + QLatin1Char(' ') + TwoDigits(r.deS);
}
// The plus signs stand for spaces, as is usual in a query string: 5 h 30 m 0 s gives "05+30+00".
QString stsciRa(const SurveyRequest &r)
{
    return TwoDigits(r.raH) + QLatin1Char('+') + TwoDigits(r.raM) + QLatin1Char('+') + TwoDigits(r.raS);
}
QString stsciDe(const SurveyRequest &r)
{
    // The flag gives "-", degrees from 1 up give "+", and the rest get nothing here because
    // TwoDigits signs negative degrees itself. So 12 starts with "+12", -5 with "-05" and an
    // unflagged 0 with "00".
    const QString sign = r.deNegZero == 1 ? QStringLiteral("-") : r.deD >= 1 ? QStringLiteral("+") : QString();
    return sign + TwoDigits(r.deD) + QLatin1Char('+') + TwoDigits(r.deM) + QLatin1Char('+') + TwoDigits(r.deS);
}
QString equinox(const SurveyRequest &r)
{
    return r.coosys == 1 ? QStringLiteral("B1950") : QStringLiteral("J2000");
}

// The voz functions take byte strings, so the path is put into the encoding of the system's file
// names; a plain Latin-1 conversion could lose letters of the folder name.
std::string local(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

} // namespace

// Copies the settings once, so what the user changes during a transfer does not alter the request
// under way. Nothing is range-checked here: eso() and stsci() bound the survey codes later, and
// the numbers go on as stored.
SurveyRequest SurveyRequest::fromSettings(const core::ParamStore &p)
{
    SurveyRequest r;
    r.server = p.get(IntKey::ODSS_server);
    r.esoSurvey = p.get(IntKey::ESODSS_survey);
    r.stsciSurvey = p.get(IntKey::STScIDSS_survey);
    r.format = p.get(IntKey::ODSS_format);
    r.raH = p.get(IntKey::ODSS_ra_h);
    r.raM = p.get(IntKey::ODSS_ra_m);
    r.raS = p.get(IntKey::ODSS_ra_s);
    r.deD = p.get(IntKey::ODSS_de_d);
    r.deM = p.get(IntKey::ODSS_de_m);
    r.deS = p.get(IntKey::ODSS_de_s);
    r.deNegZero = p.get(IntKey::ODSS_de_negzero);
    r.fieldXm = p.get(IntKey::ODSS_fv_x_m);
    r.fieldXs = p.get(IntKey::ODSS_fv_x_s);
    r.fieldYm = p.get(IntKey::ODSS_fv_y_m);
    r.fieldYs = p.get(IntKey::ODSS_fv_y_s);
    r.coosys = p.get(IntKey::ODSS_coosys);
    r.imageBack = p.get(IntKey::ODSS_image_back);
    return r;
}

// Keeps the order of kEso, because the window stores the chosen row as the survey code.
QStringList EsoSurveyNames()
{
    QStringList out;
    for (const EsoSurvey &s : kEso)
        out << QString::fromLatin1(s.name);
    return out;
}

QStringList StscISurveyNames()
{
    QStringList out;
    for (const StscISurvey &s : kStscI)
        out << QString::fromLatin1(s.name);
    return out;
}

QString TwoDigits(int value)
{
    // The absolute value is padded and the sign put in front afterwards; padding -5 itself to
    // width 2 would give "-5" instead of "-05". Longer numbers are not cut.
    const QString digits = QStringLiteral("%1").arg(std::abs(value), 2, 10, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString SurveySize(int minutes, int seconds)
{
    // Both parts become one decimal number: 12 and 30 give "12.50", while 0 and 30 give "0.50",
    // shortened below to ".50". With a minus the zero is the second character, hence the removal
    // at index 1.
    const double arcmin = minutes + seconds / 60.0;
    QString text = QString::number(arcmin, 'f', 2);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

// The fields are joined without further encoding. The GIF or FITS choice must agree with the test
// in Send, which refuses a reply of the other kind.
QByteArray EsoFormBody(const SurveyRequest &r)
{
    const QStringList fields{QStringLiteral("ra=") + esoRa(r),
                             QStringLiteral("dec=") + esoDe(r),
                             QStringLiteral("equinox=") + equinox(r),
                             QStringLiteral("x=") + SurveySize(r.fieldXm, r.fieldXs),
                             QStringLiteral("y=") + SurveySize(r.fieldYm, r.fieldYs),
                             r.format == 0 ? QStringLiteral("mime-type=download-gif")
                                           : QStringLiteral("mime-type=download-fits"),
                             QString::fromLatin1(eso(r.esoSurvey).form)};
    return fields.join(QLatin1Char('&')).toLatin1();
}

// h takes the Y side and w the X side, the reverse of the order in the ESO form. The "?" is not
// included; Send puts it between the address and this text.
QString StscIQuery(const SurveyRequest &r)
{
    return QStringList{QString::fromLatin1(stsci(r.stsciSurvey).query),
                       QStringLiteral("r=") + stsciRa(r),
                       QStringLiteral("d=") + stsciDe(r),
                       QStringLiteral("e=") + equinox(r),
                       QStringLiteral("h=") + SurveySize(r.fieldYm, r.fieldYs),
                       QStringLiteral("w=") + SurveySize(r.fieldXm, r.fieldXs),
                       r.format == 0 ? QStringLiteral("f=gif") : QStringLiteral("f=fits&c=none")}
        .join(QLatin1Char('&'));
}

// Built from the same strings as the request, so it shows exactly what was asked, down to the plus
// signs of the STScI form. As in Send, a server other than 0 means STScI.
QString SurveyTitle(const SurveyRequest &r)
{
    if (r.server == 0)
        return QStringLiteral("ESO DSS [ra=") + esoRa(r) + QStringLiteral("/de=") + esoDe(r) + QLatin1Char('/') +
               equinox(r) + QStringLiteral("/x=") + SurveySize(r.fieldXm, r.fieldXs) + QStringLiteral("/y=") +
               SurveySize(r.fieldYm, r.fieldYs) + QString::fromLatin1(eso(r.esoSurvey).suffix) + QLatin1Char(']');
    return QStringLiteral("STScI DSS [") + QString::fromLatin1(stsci(r.stsciSurvey).title) + QStringLiteral("/ra=") +
           stsciRa(r) + QStringLiteral("/de=") + stsciDe(r) + QLatin1Char('/') + equinox(r) + QStringLiteral("/h=") +
           SurveySize(r.fieldYm, r.fieldYs) + QStringLiteral("/w=") + SurveySize(r.fieldXm, r.fieldXs) +
           QLatin1Char(']');
}

int BackgroundFitCode(const core::ParamStore &p, const SurveyRequest &r)
{
    // Without a field view there is no position to compare, so this answer comes first.
    if (p.get(IntKey::Map_field) == 0)
        return 2;
    int code = 0;
    // The match is exact. The chart's sides have a degrees part that the request lacks, so degrees
    // are folded into minutes: a side of 1° 20' matches fieldXm 80. A chart larger than the
    // window's limit is requested at that limit and therefore gives 1.
    if (r.raH != p.get(IntKey::Ra_h) || r.raM != p.get(IntKey::Ra_m) || r.raS != p.get(IntKey::Ra_s) ||
        r.deNegZero != p.get(IntKey::De_negzero) || r.deD != p.get(IntKey::De_d) || r.deM != p.get(IntKey::De_m) ||
        r.deS != p.get(IntKey::De_s) || r.fieldXm != p.get(IntKey::Field_x_d) * 60 + p.get(IntKey::Field_x_m) ||
        r.fieldXs != p.get(IntKey::Field_x_s) || r.fieldYm != p.get(IntKey::Field_y_d) * 60 + p.get(IntKey::Field_y_m) ||
        r.fieldYs != p.get(IntKey::Field_y_s))
        code = 1;
    // Orientation matters here for GIF alone. Each test needs code 0, so a differing field hides
    // both, and mirroring is reported ahead of rotation.
    if (r.format == 0) {
        if (code == 0 && (p.get(IntKey::Map_symmetry_V) != 0 || p.get(IntKey::Map_symmetry_H) == 1))
            code = 4;
        if (code == 0 && p.get(SngKey::Map_field_rotation) != 0)
            code = 3;
    }
    return code;
}

// Judges by content, not by file name. A file that cannot be opened or holds fewer than three
// bytes is Other.
ReplyKind CheckReply(const QString &path)
{
    QFile f;
    if (!core::OpenRegularFile(f, path))
        return ReplyKind::Other;
    const QByteArray head = f.read(3);
    if (head == "SIM")
        return ReplyKind::Fits;
    if (head == "GIF")
        return ReplyKind::Gif;
    return ReplyKind::Other;
}

SurveyDownload::SurveyDownload(core::ParamStore &params, core::Messages &messages, QString workFolder,
                               SurveyHooks hooks)
    : m_params(params), m_messages(messages), m_workFolder(std::move(workFolder)), m_hooks(std::move(hooks))
{
}

void SurveyDownload::say(int text, const QString &more)
{
    if (m_hooks.legend)
        m_hooks.legend(m_messages.texts().text(text) + more);
}

// During a transfer this runs inside Send's call, so it leaves flags for Send to read when the
// transfer returns. Busy goes off at once, before the transfer has really ended; until then
// m_running still turns away another Send.
void SurveyDownload::Stop()
{
    if (m_hooks.busy)
        m_hooks.busy(false);
    if (m_running) {
        m_cancel = true;
        say(5040);
    } else {
        say(5041);
    }
    m_stopped = true;
}

void SurveyDownload::Send()
{
    // Events run during the transfer, so a second request can arrive while the first is still on
    // the stack.
    if (m_running)
        return;
    if (m_hooks.connectionAvailable && !m_hooks.connectionAvailable()) {
        m_messages.MsgRes(6637, 1);
        return;
    }
    const SurveyRequest r = SurveyRequest::fromSettings(m_params);
    const bool stsciServer = r.server != 0;
    const bool fits = r.format != 0;
    m_fitCode = BackgroundFitCode(m_params, r);
    // 0 means the picture window and -1 the chart background, which needs fit code 0. Code 2 is
    // announced and the request goes on to the window; codes 1, 3 and 4 ask first, and Yes also
    // goes on with 0. Without the question hook the answer counts as No.
    int destination = 0;
    if (r.imageBack == 1) {
        if (m_fitCode == 0) {
            destination = -1;
        } else if (m_fitCode == 2) {
            m_messages.MsgRes(5052, 1);
        } else {
            const int question = m_fitCode == 1 ? 5065 : m_fitCode == 3 ? 5066 : 5067;
            if (!m_hooks.askYesNo || !m_hooks.askYesNo(question))
                return;
        }
    }
    const QString title = SurveyTitle(r);
    core::TransferRequest request(core::Durability::Scratch);
    if (stsciServer) {
        request.url = m_params.get(StrKey::Dss_stsci_url) + QLatin1Char('?') + StscIQuery(r);
    } else {
        request.url = m_params.get(StrKey::Dss_eso_url);
        request.postData = EsoFormBody(r);
    }
    // An archive address that the transfer does not take is the setting's fault, not the
    // connection's: it is said with the setting that holds it.
    const QString address = m_params.get(stsciServer ? StrKey::Dss_stsci_url : StrKey::Dss_eso_url);
    // The whole URL is tested, but the message quotes the bare setting, since that is the text the
    // user can correct.
    if (!core::IsTransferAddress(request.url)) {
        m_messages.MsgText(m_messages.texts()
                               .text(kTextBadArchiveAddress)
                               .arg(QLatin1String(stsciServer ? "Dss_stsci_url" : "Dss_eso_url"), address),
                           -1);
        return;
    }
    say(stsciServer ? 5259 : 5034);
    // Either flag may be left from an earlier Stop; without the reset this request would be
    // cancelled or its reply dropped.
    m_stopped = false;
    m_cancel = false;
    if (!m_hooks.transfer) {
        m_messages.sink().show(core::MessageIcon::Error, m_messages.texts().text(632),
                               m_messages.texts().text(stsciServer ? 5260 : 5060));
        return;
    }
    const QDir work(m_workFolder);
    // The reply and its conversion go to files of the request's own, never to the shown
    // image's: a request that fails leaves the shown image's files as they were, and the
    // picture window takes a field in as its own only when it shows it.
    const QString imageFile =
        work.filePath(QString::fromLatin1(fits ? images::kSurveyFits : images::kSurveyGif));
    // The field's header is read here for its rotation only: it never takes the place of the
    // shown image's header text, whether the field is then shown, laid under the chart or
    // refused.
    const QString headerFile = work.filePath(QString::fromLatin1(images::kSurveyHeaderText));
    const QString picFile = work.filePath(QString::fromLatin1(images::kSurveyPic));
    request.target = imageFile;
    request.proxy = core::ProxyFromSettings(m_params);
    request.maxBytes = maxBytes;
    request.stallSeconds = stallSeconds;
    request.limitSeconds = limitSeconds;
    // Only a complete reply replaces the temporary file: an old image is never shown as new.
    QFile::remove(imageFile);
    if (m_hooks.busy)
        m_hooks.busy(true);
    // From here until the transfer returns, Stop takes its cancelling branch.
    m_running = true;
    // Once Stop has written 5040, a block still arriving does not write over it.
    const auto progress = [this](std::int64_t bytes) {
        if (!m_stopped)
            say(5038, QStringLiteral("%1 ").arg(bytes / 1024) + m_messages.texts().text(5039));
    };
    say(5038, QStringLiteral("0 ") + m_messages.texts().text(5039));
    // m_cancel goes in by reference so that a Stop during the call can reach the transfer. The
    // progress callback holds `this`, so the object must outlive the call.
    const core::TransferResult result = m_hooks.transfer(request, m_cancel, progress);
    m_running = false;
    if (m_hooks.busy)
        m_hooks.busy(false);
    // A reply that was completed just as Stop was pressed is dropped too, and the legend written
    // by Stop remains.
    if (m_stopped || result.state == core::TransferState::Cancelled)
        return;
    if (result.state != core::TransferState::Complete) {
        QString why;
        switch (result.state) {
        case core::TransferState::BadStatus: why = QString::number(result.status); break;
        case core::TransferState::TimedOut: why = m_messages.texts().text(10303); break;
        case core::TransferState::Truncated: why = m_messages.texts().text(10304); break;
        default: why = QString::number(result.status); break;
        }
        if (!result.error.isEmpty())
            why += QStringLiteral(": ") + result.error;
        m_messages.MsgResText(5031, why, -1);
        say(5035);
        return;
    }
    // A check added below has to write 5035 on refusal as the others do, or this legend stays.
    say(5037);
    // A reply refused below leaves "La requête a échoué", never "Image transférée".
    if (!QFileInfo::exists(imageFile)) {
        say(5035);
        m_messages.MsgResText(5071, QDir::toNativeSeparators(imageFile), -1);
        return;
    }
    const ReplyKind kind = CheckReply(imageFile);
    if (!fits) {
        if (kind != ReplyKind::Gif) {
            say(5035);
            m_messages.MsgRes(stsciServer ? 5261 : 5072, 1);
            return;
        }
        if (m_hooks.load)
            m_hooks.load(2, imageFile, title, destination, m_fitCode);
        return;
    }
    if (kind != ReplyKind::Fits) {
        say(5035);
        m_messages.MsgRes(stsciServer ? 5262 : 5073, 1);
        return;
    }
    // Must precede the CROTA1 lookup, which reads the header text written here.
    if (voz::FitsInfo(local(imageFile), local(headerFile), voz::Durability::Scratch) != 0) {
        say(5035);
        m_messages.MsgRes(5061, -1);
        return;
    }
    double angle = 0;
    if (!images::GetFitsNumericKeyword(headerFile, QStringLiteral("CROTA1"), angle, nullptr))
        angle = 0;
    // A conversion that fails leaves no PIC of an earlier field behind.
    QFile::remove(picFile);
    // The rotation in degrees is passed on as radians with the sign turned: a CROTA1 of 90 becomes
    // about -1.571. A header without the keyword gives 0.
    if (voz::Fits2pic(local(imageFile), local(picFile), -(angle * M_PI / 180.0), 0, 0, voz::Durability::Scratch) != 0) {
        say(5035);
        // A reply cut short, or whose header declares more than it holds, is said with its file.
        const QString cut = core::PictureCutReason(m_messages.texts(), 4, imageFile);
        if (cut.isEmpty())
            m_messages.MsgRes(5062, -1);
        else
            m_messages.MsgText(core::CutPictureText(m_messages.texts().text(5062), imageFile, cut), -1);
        return;
    }
    if (m_hooks.load)
        m_hooks.load(1, picFile, title, destination, m_fitCode);
}

} // namespace qor::surveys

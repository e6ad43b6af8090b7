#include "catalogues/dynamiccatalogues.h"

#include "catalogues/transitpages.h"
#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/settings/paramstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cmath>

#include "vur/dynamiclists.h"
#include "vur/vur.h"

namespace qor::catalogues {

using core::StrKey;

namespace {

QStringList parts(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

bool signedInteger(const QString &t, int &value)
{
    bool ok = false;
    value = t.trimmed().toInt(&ok);
    return ok;
}

bool signedDecimal(const QString &t, double &value)
{
    bool ok = false;
    value = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

DynamicCatalogueTable ReadDynamicCatalogueTable(const core::ParamStore &params)
{
    DynamicCatalogueTable t;
    const QStringList display = parts(params.get(StrKey::Dc_display));
    const QStringList highlight = parts(params.get(StrKey::Dc_highlight));
    const QStringList ignore = parts(params.get(StrKey::Dc_ignoremag));
    const QStringList hours = parts(params.get(StrKey::Dc_autoupdate));
    const QStringList last = parts(params.get(StrKey::Dc_lastupdate));
    for (int i = 0; i < 3; ++i) {
        DynamicCatalogueEntry &e = t[std::size_t(i)];
        int v = 0;
        double d = 0.0;
        e.Displayed = signedInteger(display.value(i), v) && v == 1 ? -1 : 0;
        e.Highlighted = signedInteger(highlight.value(i), v) && v == 1 ? -1 : 0;
        e.IgnoreMagnitudeFilter = signedInteger(ignore.value(i), v) && v == 0 ? 0 : -1;
        e.AutoUpdateHours = signedInteger(hours.value(i), v) && v >= 1 && v <= 99 ? std::int16_t(v) : 0;
        e.LastUpdate = signedDecimal(last.value(i), d) && d > 0 ? d : 0.0;
    }
    return t;
}

void WriteDynamicCatalogueTable(core::ParamStore &params, const DynamicCatalogueTable &t)
{
    QStringList display, highlight, ignore, hours, last;
    for (const DynamicCatalogueEntry &e : t) {
        display << QString::number(e.Displayed == -1 ? 1 : 0);
        highlight << QString::number(e.Highlighted == -1 ? 1 : 0);
        ignore << QString::number(e.IgnoreMagnitudeFilter == -1 ? 1 : 0);
        hours << QString::number(e.AutoUpdateHours);
        last << (e.LastUpdate > 0 ? QString::number(e.LastUpdate, 'g', 15) : QStringLiteral("0"));
    }
    const QString comma = QStringLiteral(",");
    params.set(StrKey::Dc_display, display.join(comma));
    params.set(StrKey::Dc_highlight, highlight.join(comma));
    params.set(StrKey::Dc_ignoremag, ignore.join(comma));
    params.set(StrKey::Dc_autoupdate, hours.join(comma));
    params.set(StrKey::Dc_lastupdate, last.join(comma));
}

bool IsRefreshDue(const DynamicCatalogueEntry &e, double nowJd)
{
    return e.Displayed == -1 && e.AutoUpdateHours > 0 && nowJd > e.LastUpdate + e.AutoUpdateHours / 24.0;
}

double LocalJulianDay(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    vur::DateRecord r;
    r.Day = std::int16_t(d.day());
    r.Month = std::int16_t(d.month());
    r.Year = std::int16_t(d.year());
    r.Hour = std::int16_t(t.hour());
    r.Minute = std::int16_t(t.minute());
    r.Second = t.second();
    return vur::Date2JulianDay(r);
}

QString LastUpdateLine(double lastUpdate, std::int16_t dateFormat)
{
    if (!(lastUpdate > 0))
        return {};
    vur::DateRecord r;
    vur::JulianDay2Date(lastUpdate, 1, r);
    // Seconds rounded once (halves to even) and carried into the minutes, hours and calendar.
    r.Second = std::nearbyint(r.Second);
    r = core::RoundDateTimeSeconds(r, 0);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Dernière mise à jour : ") + core::FormatDate(r.Day, r.Month, r.Year, dateFormat)
           + QLatin1Char(' ') + two(r.Hour) + QLatin1Char(':') + two(r.Minute) + QLatin1Char(':')
           + two(int(r.Second));
}

namespace {
QString hostOf(const QString &setting)
{
    QString h = setting.trimmed();
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h;
}
} // namespace

DynamicCatalogueHosts DynamicCatalogueHostsFromSettings(const core::ParamStore &params)
{
    DynamicCatalogueHosts h;
    h.beStars = hostOf(params.get(core::StrKey::Dc_host_arasbeam));
    h.beStarsSecond = hostOf(params.get(core::StrKey::Dc_host_arasbeam2));
    h.exoplanetTransits = hostOf(params.get(core::StrKey::Dc_host_exoplanet));
    h.meteorShowers = hostOf(params.get(core::StrKey::Dc_host_meteor));
    return h;
}

QString VizierServerFromSettings(const core::ParamStore &params)
{
    const QString server = hostOf(params.get(core::StrKey::Vizier_server_url));
    return server.isEmpty() ? QStringLiteral("https://vizier.cds.unistra.fr") : server;
}

DynamicCatalogueAddresses BuildDynamicCatalogueAddresses(const DynamicCatalogueHosts &hosts,
                                                         const std::array<QString, 3> &userAddresses)
{
    DynamicCatalogueAddresses a;
    const QString be1 = hosts.beStars.trimmed();
    const QString be2 = hosts.beStarsSecond.trimmed();
    a.lists[0] = {be1.isEmpty() ? QString() : be1 + QStringLiteral("/robot/ObsQorFull.txt"),
                  be1.isEmpty() ? QString() : be1 + QStringLiteral("/robot/ObsQor.txt"),
                  be2.isEmpty() ? QString() : be2 + QStringLiteral("/robot/ObsQor.txt")};
    const QString etd = hosts.exoplanetTransits.trimmed(), meteors = hosts.meteorShowers.trimmed();
    a.lists[1] = {etd.isEmpty() ? QString() : etd + QStringLiteral("/ETD")};
    a.lists[2] = {meteors.isEmpty() ? QString() : meteors + QStringLiteral("/IAUC22DB/MDC2007/Etc/streamfulldata.txt")};
    for (int i = 0; i < 3; ++i) {
        a.builtIn[std::size_t(i)] = int(a.lists[std::size_t(i)].size());
        const QString user = userAddresses[std::size_t(i)].trimmed();
        a.user[std::size_t(i)] = user;
        if (!user.isEmpty() && !a.lists[std::size_t(i)].contains(user))
            a.lists[std::size_t(i)] << user;
    }
    return a;
}

QString DynamicCatalogueAddressInUse(const DynamicCatalogueAddresses &a, int index, int &choice)
{
    const QStringList &list = a.lists[std::size_t(index)];
    const int builtIn = a.builtIn[std::size_t(index)];
    if (choice >= 0 && choice < builtIn && (index != 0 || choice <= 2))
        return list.at(choice);
    if (choice != 0 && !a.user[std::size_t(index)].isEmpty())
        return a.user[std::size_t(index)];
    choice = 0;
    return list.value(0);
}

DynamicCatalogueUpdater::DynamicCatalogueUpdater(QString workFolder, DynamicCatalogueHooks hooks)
    : m_workFolder(std::move(workFolder)), m_hooks(std::move(hooks))
{
}

void DynamicCatalogueUpdater::say(const QString &line)
{
    if (m_hooks.log)
        m_hooks.log(line);
}

core::TransferResult DynamicCatalogueUpdater::fetch(const QString &url, const QString &target, std::int64_t cap)
{
    core::TransferRequest r(core::Durability::Scratch);
    r.url = url;
    r.target = target;
    r.connectSeconds = 20;
    r.stallSeconds = 30;
    r.limitSeconds = 120;
    // The transfer itself stops at the cap: a host that streams without end fills nothing
    // beyond it.
    r.maxBytes = cap;
    core::TransferResult result = m_hooks.transfer ? m_hooks.transfer(r) : core::TransferResult{};
    if (result.state == core::TransferState::Complete && QFileInfo(target).size() > cap) {
        QFile::remove(target);
        result.state = core::TransferState::Truncated;
    }
    return result;
}

namespace {

// A Be-star list is text: no NUL or other control byte but tab, line ends and form feed.
bool readsAsText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != '\f') || b == 0x7F)
            return false;
    }
    return true;
}

// Whether the whole reply reads as the list of catalogue `number`: the meteor-shower stream
// file through the library's own reader (its column header and at least one shower); the
// Be-star list, whose layout the program does not read, as a text.
bool readsAsList(int number, const QByteArray &bytes)
{
    if (number == 1)
        return readsAsText(bytes);
    std::vector<vur::MeteorRadiant> radiants;
    std::int32_t error = 0;
    return vur::ReadMeteorRadiantsText(std::string_view(bytes.constData(), std::size_t(bytes.size())), radiants,
                                       error) == 0
           && !radiants.empty();
}

} // namespace

// The reply goes to a temporary name of the work folder; it replaces the catalogue only when
// it begins with the prefix the server's file always has and the whole of it reads as the
// list.
bool DynamicCatalogueUpdater::downloadChecked(int number, const QString &address, const QByteArray &prefix)
{
    const QString name = kDynamicCatalogueFiles[std::size_t(number - 1)];
    const QString target = QDir(m_workFolder).filePath(name);
    const QString temporary = target + QStringLiteral(".download");
    say(QStringLiteral("URL ") + address);
    const core::TransferResult r = fetch(address, temporary, kMaxCatalogueBytes);
    const QString tag = number == 1 ? QStringLiteral(" [1]") : QStringLiteral(" [4]");
    if (r.state != core::TransferState::Complete) {
        QFile::remove(temporary);
        m_hooks.status(m_nameText, 23);
        say(QStringLiteral("Accès impossible à ") + m_name + tag);
        return false;
    }
    QByteArray reply;
    core::ReadRegularFile(temporary, reply, kMaxCatalogueBytes);
    if (!reply.startsWith(prefix) || !readsAsList(number, reply)) {
        QFile::remove(temporary);
        m_hooks.status(m_nameText, 25);
        say(QStringLiteral("Erreur dans fichier ") + m_name);
        return false;
    }
    // The catalogue is replaced through the one writer: a temporary file beside it, flushed
    // and renamed over it, never over a FIFO, a device, a folder or a file the user made
    // read-only (a link is followed to the file it names).
    QFile::remove(temporary);
    core::SaveFile out(target, core::Durability::Kept);
    if (!out.open() || out.write(reply) != reply.size() || !out.commit()) {
        m_hooks.status(m_nameText, 25);
        say(QStringLiteral("Erreur dans fichier ") + m_name + QStringLiteral(" : ") + out.errorString());
        return false;
    }
    return true;
}

bool DynamicCatalogueUpdater::UpdateDynamicCatalogue(int number, const QString &address)
{
    if (number < 1 || number > 3)
        return false;
    if (m_running) {
        say(QStringLiteral("Mise à jour déjà en cours : demande ignorée"));
        return false;
    }
    m_running = true;
    m_nameText = kDynamicCatalogueNames[std::size_t(number - 1)];
    m_name = m_hooks.text ? m_hooks.text(m_nameText) : QString();
    m_hooks.status(m_nameText, 21);
    if (m_hooks.busyCursor)
        m_hooks.busyCursor(true);
    say(QStringLiteral("Téléchargement du catalogue dynamique ") + m_name);
    bool done = false;
    if (number == 2)
        done = buildTransitCatalogue(address);
    else
        done = downloadChecked(number, address, number == 1 ? QByteArrayLiteral("File created")
                                                            : QByteArrayLiteral(":==========="));
    if (done) {
        m_hooks.status(m_nameText, 24);
        say(m_name + QStringLiteral(" téléchargé"));
    }
    if (m_hooks.busyCursor)
        m_hooks.busyCursor(false);
    m_running = false;
    if (done && m_hooks.succeeded)
        m_hooks.succeeded(number);
    if (done && m_hooks.refreshChart)
        m_hooks.refreshChart();
    return true;
}

void DynamicCatalogueUpdater::Tick(DynamicCatalogueTable &table, double nowJd, const std::array<QString, 3> &addresses)
{
    if (m_running) {
        say(QStringLiteral("Mise à jour déjà en cours : échéance reportée"));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        DynamicCatalogueEntry &e = table[std::size_t(i)];
        if (!IsRefreshDue(e, nowJd))
            continue;
        e.LastUpdate = nowJd;
        UpdateDynamicCatalogue(i + 1, addresses[std::size_t(i)]);
    }
}

bool DynamicCatalogueUpdater::buildTransitCatalogue(const QString &base)
{
    const QDir work(m_workFolder);
    const QString page = work.filePath(QStringLiteral("vur.et1"));
    const QString index = base + QStringLiteral("/index.php");
    say(QStringLiteral("URL ") + index);
    if (fetch(index, page, kMaxPageBytes).state != core::TransferState::Complete) {
        QFile::remove(page);
        m_hooks.status(m_nameText, 23);
        say(QStringLiteral("Accès impossible à ") + m_name + QStringLiteral(" [1]"));
        return false;
    }
    // The work page goes whatever becomes of the build.
    struct RemovedAtTheEnd {
        QString path;
        ~RemovedAtTheEnd() { QFile::remove(path); }
    } removed{page};
    std::vector<TransitStarRecord> stars;
    {
        QByteArray html;
        core::ReadRegularFile(page, html, kMaxPageBytes);
        if (!ReadTransitIndex(TransitIndexLines(html), stars) || stars.empty()) {
            m_hooks.status(m_nameText, 25);
            say(QStringLiteral("Erreur dans fichier ") + m_name);
            return false;
        }
    }
    for (TransitStarRecord &star : stars) {
        say(QStringLiteral("Chargement des données pour l'objet ") + star.name);
        bool fetched = false;
        for (int attempt = 0; attempt < kTransitPageAttempts && !fetched; ++attempt) {
            fetched = fetch(base + QLatin1Char('/') + TransitPageRequest(star.page), page, kMaxPageBytes).state
                      == core::TransferState::Complete;
            if (!fetched)
                say(QStringLiteral("Accès impossible à ") + m_name + QStringLiteral(" (") + star.page + QLatin1Char(')'));
        }
        if (!fetched) {
            QFile::remove(page);
            m_hooks.status(m_nameText, 23);
            say(QStringLiteral("Accès impossible à ") + m_name + QStringLiteral(" [1]"));
            return false;
        }
        say(QStringLiteral("Traitement de l'objet ") + star.name);
        QByteArray html;
        if (core::ReadRegularFile(page, html, kMaxPageBytes) != core::FileReadStatus::Read) {
            m_hooks.status(m_nameText, 25);
            say(QStringLiteral("Erreur dans fichier ") + m_name);
            return false;
        }
        ReadTransitStarPage(html, star);
    }
    QFile::remove(page);
    int missing = 0;
    const QByteArray text = TransitCatalogueText(stars, missing);
    core::SaveFile out(work.filePath(kDynamicCatalogueFiles[1]), core::Durability::Kept);
    if (!out.open() || out.write(text) != text.size() || !out.commit()) {
        m_hooks.status(m_nameText, 25);
        say(QStringLiteral("Erreur dans fichier ") + m_name + QStringLiteral(" : ") + out.errorString());
        return false;
    }
    if (missing > 0)
        say(QString::number(missing) + QStringLiteral(" objets ignorés du fait de données manquantes"));
    say(QString::number(stars.size()) + QStringLiteral(" étoiles avec des transits d'exoplanètes"));
    return true;
}

} // namespace qor::catalogues

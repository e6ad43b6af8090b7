#include "catalogues/wiring/cataloguesservice.h"
#include "core/folders.h"

#include "catalogues/usercataloguelist.h"
#include "catalogues/windows/dynamiccataloguesdialog.h"
#include "catalogues/windows/remotecatalogwindow.h"
#include "catalogues/windows/usercataloguedialog.h"
#include "chart/compute/chartengine.h"
#include "chart/compute/referencelists.h"
#include "chart/interaction/chartgeometry.h"
#include "chart/interaction/tiptext.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "elements/elementtransfer.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <cmath>

namespace qor::catalogues {

using core::IntKey;

namespace {

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string &text)
{
    return core::decodeCatalogueText(QByteArray::fromStdString(text));
}

} // namespace

CataloguesService::CataloguesService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
}

CataloguesService::~CataloguesService() = default;

DynamicCataloguesDialog *CataloguesService::dynamicCatalogues() const
{
    return m_dynamic;
}

void CataloguesService::wire(const Entries &entries)
{
    const QString work = m_ctx.workFolder;
    entries.userCatalogueList.assign([work](QStringList &paths) {
        std::vector<UserCatalogueEntry> list;
        const bool read = LoadUserCatalogueEntries(work, list);
        paths.clear();
        for (const UserCatalogueEntry &e : list)
            paths << e.path;
        return read;
    });
    entries.userCatalogueInfo.assign([](const QString &path, QString &description) {
        std::string d;
        std::int16_t kind = 0;
        std::int32_t count = 0;
        const std::int16_t r = vur::GetUserCatalogueInfo(encoded(path), d, kind, count);
        description = decoded(d);
        return r;
    });
    entries.compiledObject.assign(
        [](const QString &path, std::int32_t index, QString &text, QString &name) -> std::int16_t {
            vur::UserCatalogueRecord r;
            if (vur::InfoUserCatalogueObject(encoded(path), index, r) != 0)
                return -1;
            text = decoded(r.text);
            name = decoded(r.name);
            return 0;
        });
    entries.textObject.assign(
        [](const QString &path, float ra, float de, std::int16_t kind, QString &text) -> std::int16_t {
            vur::UserCatalogueRecord r;
            if (vur::InfoTextCatalogueObject(encoded(path), ra, de, kind, r) != 0)
                return -1;
            text = decoded(r.name);
            return 0;
        });
    entries.userCatalogueObject.assign(
        [work](int place, std::int32_t index) -> std::optional<chart::UserCatalogueObject> {
            std::vector<UserCatalogueEntry> list;
            if (!LoadUserCatalogueEntries(work, list) || place < 0 || place >= int(list.size()))
                return std::nullopt;
            chart::UserCatalogueObject found;
            std::string description;
            std::int16_t kind = 0;
            std::int32_t count = 0;
            const std::string path = encoded(list[std::size_t(place)].path);
            if (vur::GetUserCatalogueInfo(path, description, kind, count) == 0)
                found.description = decoded(description);
            vur::UserCatalogueRecord r;
            if (vur::InfoUserCatalogueObject(path, index, r) == 0)
                found.name = decoded(r.name);
            return found;
        });

    m_loadStep = entries.loadDynamicCatalogues;
    entries.loadDynamicCatalogues.answer([this] { loadDynamicCatalogues(); });
    entries.dynamicCatalogueList.answer([this] {
        if (!m_dynamic)
            if (const std::function<void()> load = m_loadStep.current())
                load();
        if (!m_dynamic)
            return;
        m_dynamic->activate();
        m_dynamic->exec();
    });
    entries.remoteCatalogue.answer([this](int mode) { ShowRemoteCatalogue(mode); });
    entries.userCatalogues.answer([this] { ShowUserCatalogues(); });
}

void CataloguesService::loadDynamicCatalogues()
{
    if (m_dynamic)
        return;
    chart::DynamicCatalogueAddresses &user = m_engine.dynamicCatalogueAddresses();
    chart::LoadDynamicCatalogueList(user, QDir(m_ctx.workFolder).filePath(QStringLiteral("dynamic_catalogues.txt")));
    DynamicCataloguesWindowHooks h;
    h.now = [] { return QDateTime::currentDateTime(); };
    h.transfer = [](const core::TransferRequest &r) {
        std::atomic<bool> cancel{false};
        return elements::RunTransferWhileEventsRun(r, cancel);
    };
    h.status = [&windows = m_ctx.windows](int name, int code) {
        if (core::StatusText *status = windows.status()) {
            status->DynamicCatalogueNameText = name;
            status->SetStatusText(code);
        }
    };
    h.refreshChart = [this] { m_engine.RefreshChart(-1, 0); };
    h.tableChanged = [this](const DynamicCatalogueTable &t) {
        chart::DynamicCatalogueFlags &f = m_engine.dynamicCatalogues();
        chart::DynamicCatalogueFlags::Entry *entries[3] = {&f.beStars, &f.exoplanetTransits, &f.meteorShowers};
        for (int i = 0; i < 3; ++i) {
            entries[i]->displayed = t[std::size_t(i)].Displayed;
            entries[i]->ignoreMagnitudeFilter = t[std::size_t(i)].IgnoreMagnitudeFilter;
            entries[i]->highlighted = t[std::size_t(i)].Highlighted;
        }
    };
    // The View menu's entry (a toggle, off at that moment) switches the display on.
    h.switchDisplayOn = [&commands = m_ctx.commands] { commands.run(QStringLiteral("DynamicCataloguesMenuItem")); };
    h.chartJulianDay = [&instant = m_ctx.instant] { return vur::Date2JulianDay(instant.Date); };
    h.pickDate = [this](double &julianDay) {
        const std::optional<double> picked = m_links.pickDate ? m_links.pickDate(julianDay) : std::nullopt;
        if (picked)
            julianDay = *picked;
        return picked.has_value();
    };
    const DynamicCatalogueHosts hosts = DynamicCatalogueHostsFromSettings(m_ctx.params);
    m_dynamic = new DynamicCataloguesDialog(m_ctx.params, m_ctx.messages, m_ctx.workFolder, hosts,
                                            {user.beStars, user.exoplanetTransits, user.meteorShowers}, std::move(h),
                                            m_ctx.windows.mainWindow());
    m_ctx.windows.dress(m_dynamic);
    m_dynamic->load();
}

void CataloguesService::ShowRemoteCatalogue(int mode)
{
    if (!m_remote) {
        RemoteCatalogueHooks h;
        h.server = [&params = m_ctx.params] { return VizierServerFromSettings(params); };
        h.transfer = [](const core::TransferRequest &r, std::atomic<bool> &cancel,
                        const std::function<void(std::int64_t)> &progress) {
            return elements::RunTransferWhileEventsRun(r, cancel, progress);
        };
        h.view = [this](double &ra, double &de, double &width, double &height) {
            const chart::ChartView &v = m_engine.view();
            ra = v.CentreRA;
            de = v.CentreDE;
            width = v.FieldWidth;
            height = v.FieldHeight;
        };
        h.setView = [this](float ra, float de, float width, float height) { m_engine.SetView(ra, de, width, height); };
        h.picturePlace = [this](double fx, double fy, double &ra, double &de) {
            const chart::ChartView &v = m_engine.view();
            const chart::PointerPlane plane =
                chart::PlaneOfPointer(v, fx * 2.0 * v.ScreenCentreX, fy * 2.0 * v.ScreenCentreY);
            const chart::PointerSky sky = chart::TrueSkyOfPlane(plane, v, m_engine.drawnRefraction());
            ra = double(sky.ra) * 180.0 / M_PI;
            de = double(sky.de) * 180.0 / M_PI;
            return true;
        };
        h.refreshChart = [this] { m_engine.RefreshChart(-1, 0); };
        h.starsButtonPressed = [&commands = m_ctx.commands] { commands.setChecked(QStringLiteral("stars"), true); };
        m_remote = new RemoteCatalogWindow(m_ctx.params, m_ctx.messages, m_ctx.workFolder, std::move(h),
                                           m_ctx.windows.mainWindow());
        m_ctx.windows.dress(m_remote);
        // The exit unloads it as its close box does (its place stored); its parent deletes it.
        m_ctx.windows.registerToolWindow(QStringLiteral("fmRemoteCatalog"), m_remote, [this] { m_remote->close(); });
    }
    if (mode != -1) {
        m_remote->show();
        m_remote->raise();
    }
    m_remote->activate(mode == -1);
}

void CataloguesService::ShowUserCatalogues()
{
    if (!m_user) {
        UserCatalogueDialogHooks h;
        QWidget *parent = m_ctx.windows.mainWindow();
        core::CommandTable &commands = m_ctx.commands;
        h.openFile = [parent, documents = m_ctx.documentsFolder](const QString &filter, int &index, const QString &folder) {
            const QStringList filters = filter.split(QStringLiteral(";;"));
            QString selected = filters.value(index - 1);
            const QString path =
                QFileDialog::getOpenFileName(parent, QString(), core::FileDialogStart(folder, documents), filter, &selected,
                                             QFileDialog::ReadOnly);
            if (!path.isEmpty() && filters.contains(selected))
                index = int(filters.indexOf(selected)) + 1;
            return path;
        };
        h.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
        h.refreshChart = [this] { m_engine.RefreshChart(-1, 0); };
        h.tagObjectsChecked = [&commands](bool checked) {
            commands.setChecked(QStringLiteral("TagUserObjectsMenuItem"), checked);
        };
        h.displaySwitchedOn = [&commands] {
            commands.setChecked(QStringLiteral("UserCataloguesMenuItem"), true);
            commands.setChecked(QStringLiteral("usercat"), true);
        };
        // The field's objects are those the chart shows, the user catalogues' ones as the user
        // left their display at the question (a refresh since may have switched it off for
        // another catalogue's fault, which takes nothing from this one).
        h.chartObjects = [this](std::int16_t fieldOnly, std::int16_t row, bool displayed) {
            if (fieldOnly != 0)
                return m_links.shownObjects ? m_links.shownObjects(displayed) : std::vector<vur::ChartObject>();
            m_engine.ComputeUserCatalogueListing(row, displayed);
            const chart::ChartObjectList &list = m_engine.buffers().ChartObjects;
            return std::vector<vur::ChartObject>(list.records.begin(), list.records.begin() + list.count);
        };
        h.restoreField = [this] { m_engine.ComputeChart(0, 1); };
        h.addToObservationList = [this](const std::vector<ObservationListObject> &objects) {
            return m_links.addToObservationList ? m_links.addToObservationList(objects) : 0;
        };
        h.observationListFill = m_links.observationListFill;
        h.chartSecondsOfDay = [&instant = m_ctx.instant] {
            const vur::DateRecord &d = instant.Date;
            return d.Hour * 3600.0 + d.Minute * 60.0 + d.Second;
        };
        m_user = new UserCatalogueDialog(m_ctx.params, m_ctx.messages, m_ctx.workFolder, std::move(h), parent);
        m_ctx.windows.dress(m_user);
    }
    m_user->activate();
    m_user->exec();
}

} // namespace qor::catalogues

#include "app/logbookservice.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

#include "app/application.h"
#include "app/elementdatabase.h"
#include "app/telescopewindows.h"
#include "app/windoworder.h"
#include "elements/windows/elementwindow.h"
#include "app/mainwindow.h"
#include "app/objectinformation.h"
#include "app/pictureservice.h"
#include "app/services.h"
#include "app/solarsystem.h"
#include "chart/compute/chartengine.h"
#include "chart/compute/referencelists.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "images/imagetypes.h"
#include "images/picturemodel.h"
#include "info/datetimeexchange.h"
#include "info/deepskynames.h"
#include "logbook/logbookpdf.h"
#include "output/pdf/pdfdocument.h"
#include "vur/findsearch.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

namespace qor::app {

using core::IntKey;
using core::StrKey;

namespace {

// The report's pages through the libharu writer.
class PdfReportSink : public logbook::ReportSink {
public:
    PdfReportSink(output::PdfDocument &doc, bool letter) : m_doc(doc), m_letter(letter)
    {
        m_fonts[0] = doc.standardFont("Helvetica");
        m_fonts[1] = doc.standardFont("Helvetica-Bold");
        m_fonts[2] = doc.standardFont("Helvetica-Oblique");
    }
    void newPage() override { m_page = m_doc.addPage(m_letter ? output::PdfPaper::Letter : output::PdfPaper::A4); }
    float textWidth(logbook::PdfFont font, float size, const QString &text) override
    {
        m_page.setFont(m_fonts[int(font)], size);
        return m_page.textWidth(text);
    }
    void text(logbook::PdfFont font, float size, float x, float y, const QString &text) override
    {
        m_page.setFont(m_fonts[int(font)], size);
        m_page.text(x, y, text);
    }
    void headerBox(float x, float y, float width, float height) override
    {
        m_page.setLineWidth(1);
        m_page.setGrayStroke(0.5f);
        m_page.setRgbFill(0.9f, 0.9f, 0.9f);
        m_page.rectangle(x, y, width, height);
        m_page.fillStroke();
        m_page.setRgbFill(0, 0, 0);
    }

private:
    output::PdfDocument &m_doc;
    bool m_letter;
    output::PdfPage m_page;
    void *m_fonts[3] = {};
};

} // namespace

LogbookPdfResult WriteLogbookPdf(const logbook::LogbookPdfInput &input, const core::UiTexts &texts, const QString &path,
                                 bool compress)
{
    LogbookPdfResult r;
    output::PdfDocument doc(compress);
    if (!doc.valid())
        return r;
    r.created = true;
    PdfReportSink sink(doc, input.letter);
    const logbook::ReportOutcome o = logbook::LayOutLogbookReport(input, texts, sink);
    r.lookupError = o.lookupError;
    r.pages = o.pages;
    // The document replaces the chosen file only once it is whole.
    r.saved = doc.save(path);
    return r;
}

LogbookService::LogbookService(Application &app, ProgramServices &services) : m_app(app), m_services(services)
{
    logbook::LogbookServices s;
    s.chartInstantUt = [&app] { return vur::Date2JulianDay(app.instant().Date); };
    s.siteTimeZone = [&app] { return app.site().TimeZone; };
    s.moonIllumination = [&services](double jdUt) {
        float percentage = 0;
        std::int16_t waxing = 0;
        services.solarSystem().solsys().GetMoonIllumination(jdUt, percentage, waxing);
        return double(percentage);
    };
    s.horizontal = [&app](double ra, double de, double &az, double &alt) {
        const double jd = vur::Date2JulianDay(app.instant().Date);
        double raDate = 0, deDate = 0;
        vur::Precession(jd, 1, ra, de, raDate, deDate);
        vur::Equa2Horiz(app.params().get(IntKey::South_origin_az), raDate, deDate, app.instant().SiderealTime,
                        app.site(), az, alt);
        return true;
    };
    m_session = std::make_unique<logbook::LogbookSession>(app.params(), app.messages(), app.texts(), std::move(s));
    m_window = std::make_unique<logbook::LogbookWindow>(*m_session, app.params(), app.messages(), app.texts(),
                                                        app.mainWindow());
    logbook::LogbookWindowHooks &h = m_window->hooks;
    auto table = [&services]() -> const chart::ConstellationNameTable & { return services.engine().constellationNames(); };
    h.constellationNames = [table] {
        QStringList names;
        for (int i = 2; i <= chart::kConstellationCount + 1; ++i)
            names << table().ActiveNames[std::size_t(i)];
        return names;
    };
    h.constellationCodeOfRow = [table](int row) {
        return row >= 1 && row <= chart::kConstellationCount ? int(table().ActiveCodes[std::size_t(row + 1)]) : -1;
    };
    h.constellationRowOfCode = [table](int code) {
        return code >= 0 && code < chart::kConstellationCount ? int(table().ActivePositions[std::size_t(code)]) - 1 : 0;
    };
    m_window->refillConstellations();
    h.pickDate = [&services](double jd, double &chosen) {
        info::DateTimeExchange x;
        x.FromJulianDay = -1;
        x.DateOnly = 0;
        x.PcClockAsIs = -1;
        x.JulianDay = jd;
        if (!services.objectInformation().EditDateTime(x) || x.Cancelled == -1)
            return false;
        chosen = vur::Date2JulianDay(x.Date);
        return true;
    };
    h.fillFromTarget = [&app](const logbook::TargetDesignation &d, vur::LogbookEntry &e) {
        double ra = 0, de = 0;
        std::int32_t error = 0;
        if (d.catalogue == 4) {
            if (vur::SearchPgc(d.pgc, ra, de, error) != 0)
                return false;
            e.ra = ra;
            e.de = de;
            return true;
        }
        std::int16_t number = 0, component = 0;
        QString suffix;
        if (!info::ParseCatalogueDesignation(d.rest, number, suffix, component))
            return false;
        const QByteArray s = core::encodeWindows1252(suffix == QString(QChar(0)) ? QString() : suffix);
        if (vur::SearchRngcicObject(std::uint8_t(d.catalogue), number, s.constData(), component, ra, de, error) != 0)
            return false;
        vur::RngcIcRecord r;
        if (vur::InfoRngcic(float(ra), float(de), 1, r, error) != 0)
            return false;
        if (r.type >= 0)
            e.objectType = std::int16_t(r.type + 1);
        e.ra = ra;
        e.de = de;
        const bool v = r.vMagnitude > -1000, b = r.bMagnitude > -1000;
        if (v || b) {
            const double m = v && b ? (app.params().get(IntKey::Dsadv_visual_magnitude) == 0 ? r.vMagnitude : r.bMagnitude)
                                    : (v ? r.vMagnitude : r.bMagnitude);
            e.magnitude = vur::NearestInt(m * 100) / 100;
        }
        const QString size = logbook::FillSizeText(std::round(r.major * 10) / 10, std::round(r.minor * 10) / 10);
        if (!size.isEmpty())
            logbook::SetFieldText(e.objectSize, size);
        if (r.constellation >= 0)
            e.constellation = r.constellation;
        return true;
    };
    h.viewImage = [&app, &services](const QString &path, const QString &title) {
        const std::int16_t type = images::ImageTypeFromExtension(title.right(3).toLower());
        if (type < 0) {
            app.messages().MsgResText(5079, title, -1);
            return;
        }
        services.picture().OpenImage(path);
    };
    auto parent = [this] { return static_cast<QWidget *>(m_window.get()); };
    h.chooseExportFile = [&app, parent](const QString &folder) {
        return QFileDialog::getSaveFileName(parent(), QString(), folder, QStringLiteral("Journal (*.lgb)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    h.chooseImportFile = [parent](const QString &folder) {
        return QFileDialog::getOpenFileName(parent(), QString(), folder, QStringLiteral("Journal (*.lgb)"));
    };
    h.chooseImage = [&app, parent](const QString &folder, int &filterIndex) {
        QStringList filters;
        for (int t : {5074, 5891, 5075, 5076, 5720, 5077, 5892, 5893, 5078}) {
            const QStringList parts = app.texts().text(t).split(QLatin1Char('|'));
            filters << parts.value(0);
        }
        QString selected = filters.value(filterIndex - 1);
        const QString path =
            QFileDialog::getOpenFileName(parent(), QString(), folder, filters.join(QStringLiteral(";;")), &selected);
        if (!path.isEmpty())
            filterIndex = int(filters.indexOf(selected)) + 1;
        return path;
    };
    h.exportPdf = [this](std::int32_t id) { exportPdf(id); };
    h.mainWindowVisible = [&app] { return app.mainWindow() && app.mainWindow()->isVisible(); };
    h.toggleMainWindow = [&app] {
        if (MainWindow *w = app.mainWindow())
            w->setVisible(!w->isVisible());
    };
    // Closing the logbook brings the main window back unless another stand-alone window is
    // still shown (the main window may have been hidden by the window-alone switch).
    h.closed = [&app, &services] {
        MainWindow *main = app.mainWindow();
        if (!main)
            return;
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        const elements::ElementWindow *elementWindow = services.elementDatabase().window();
        shown[7] = elementWindow && elementWindow->isVisible();
        shown[TelescopeWindows::kHandControllerWindow] = services.telescopeWindows().handControllerShown();
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(-1, 5, app.state().StartMode, shown, main->isVisible());
        if (r.change)
            main->setVisible(r.visible);
    };
    h.notAvailable = [&app](const QString &what) {
        app.messages().MsgInfoText(QStringLiteral("« %1 » : pas encore disponible").arg(what));
    };
}

LogbookService::~LogbookService() = default;

namespace {

// The default logbook folder, "Journal utilisateur" in the program's documents folder, is
// made on first use so that a new user's logbook opens; a folder the user chose that is
// missing (a drive not mounted) is left alone and the open says so.
void MakeDefaultLogbookFolder(Application &app)
{
    const QString folder = app.params().get(core::StrKey::Logbook_path);
    const QString standard = QDir(app.state().DocumentsFolder).filePath(QStringLiteral("Journal utilisateur"));
    if (!QFileInfo::exists(folder) && QDir::cleanPath(folder) == QDir::cleanPath(standard))
        QDir().mkpath(standard);
}

} // namespace

bool LogbookService::OpenLogbook()
{
    MakeDefaultLogbookFolder(m_app);
    return m_session->OpenLogbook();
}

void LogbookService::ShowWindow()
{
    // The constellation names follow the naming mode of the options, which may have
    // changed since the window was made; the shown entry's choice is kept by its code.
    MakeDefaultLogbookFolder(m_app);
    m_window->refillConstellations();
    m_window->showLogbook();
}

void LogbookService::AddEntryForObject(const QString &designation, const QString &name, int kind, double ra, double de,
                                       double magnitude, const QString &size, int constellation)
{
    logbook::EntryTarget t;
    t.object = designation;
    t.name = name;
    t.kind = std::int16_t(kind);
    t.ra = ra;
    t.de = de;
    t.magnitude = magnitude;
    t.size = size;
    t.constellation = std::int16_t(constellation);
    m_session->AddLogbookEntry(0, t);
}

void LogbookService::ShowEntriesForTarget(const QString &target) { m_session->ShowLogbookEntriesForTarget(target); }

void LogbookService::exportPdf(std::int32_t id)
{
    core::ParamStore &p = m_app.params();
    const QString folder = p.get(StrKey::Logbook_pdf_path);
    const QString file = QFileDialog::getSaveFileName(m_window.get(), QString(), QFileInfo(folder).isDir() ? folder : QString(),
                                                      m_app.texts().text(6626).split(QLatin1Char('|')).value(0));
    if (file.isEmpty())
        return;
    p.set(StrKey::Logbook_pdf_path, QFileInfo(file).absolutePath());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    logbook::LogbookPdfInput in;
    in.ids = m_session->listedIds();
    in.only = id;
    in.lookup = [this](std::int32_t entryId, vur::LogbookEntry &e, logbook::LogbookNotes &notes) {
        e.entryId = entryId;
        return m_session->store().LogbookLookupEntry(e, notes.data());
    };
    in.typeNames = [this](int row) { return m_window->typeCombo()->itemText(row); };
    in.seeingNames = [this](int row) { return m_window->seeingCombo()->itemText(row); };
    in.constellationName = [this](int code) {
        return m_services.engine().constellationNames().activeName(code);
    };
    in.letter = p.get(IntKey::Paper_size) == 1;
    in.dateFormat = p.get(IntKey::Date_format);
    in.nowLocal = m_session->JulianDayNowLocal();
    const LogbookPdfResult r = WriteLogbookPdf(in, m_app.texts(), file);
    QApplication::restoreOverrideCursor();
    if (r.lookupError)
        m_app.messages().MsgRes(r.lookupError, -1);
    if (!r.saved)
        m_app.messages().MsgRes(r.created ? 9753 : 6629, -1);
}

} // namespace qor::app

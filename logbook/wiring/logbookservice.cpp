#include "logbook/wiring/logbookservice.h"
#include "core/folders.h"

#include "chart/compute/referencelists.h"
#include "chart/solarsystem/solsys.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "images/imagetypes.h"
#include "images/picturedisplay.h"
#include "info/datetimeexchange.h"
#include "info/deepskynames.h"
#include "logbook/logbooksession.h"
#include "logbook/windows/logbookwindow.h"
#include "output/pdf/pdfdocument.h"
#include "vur/chartrecords.h"
#include "vur/findsearch.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

namespace qor::logbook {

using core::IntKey;
using core::StrKey;

namespace {

// The report's pages through the libharu writer.
class PdfReportSink : public ReportSink {
public:
    PdfReportSink(output::PdfDocument &doc, bool letter) : m_doc(doc), m_letter(letter)
    {
        m_fonts[0] = doc.standardFont("Helvetica");
        m_fonts[1] = doc.standardFont("Helvetica-Bold");
        m_fonts[2] = doc.standardFont("Helvetica-Oblique");
    }
    void newPage() override { m_page = m_doc.addPage(m_letter ? output::PdfPaper::Letter : output::PdfPaper::A4); }
    float textWidth(PdfFont font, float size, const QString &text) override
    {
        m_page.setFont(m_fonts[int(font)], size);
        return m_page.textWidth(text);
    }
    void text(PdfFont font, float size, float x, float y, const QString &text) override
    {
        m_page.setFont(m_fonts[int(font)], size);
        m_page.text(x, y, text);
        // The standard fonts write Windows-1252: what they cannot show is told afterwards.
        bool lossless = true;
        core::encodeWindows1252(text, &lossless);
        if (!lossless && !unshown.contains(text))
            unshown << text;
    }
    QStringList unshown;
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

LogbookPdfResult WriteLogbookPdf(const LogbookPdfInput &input, const core::UiTexts &texts, const QString &path,
                                 bool compress)
{
    LogbookPdfResult r;
    output::PdfDocument doc(compress);
    if (!doc.valid())
        return r;
    r.created = true;
    PdfReportSink sink(doc, input.letter);
    const ReportOutcome o = LayOutLogbookReport(input, texts, sink);
    r.lookupError = o.lookupError;
    r.pages = o.pages;
    r.unshown = sink.unshown;
    // The document replaces the chosen file only once it is whole.
    r.saved = doc.save(path, &r.saveError);
    return r;
}

LogbookService::LogbookService(const core::ServiceContext &context, const chart::Solsys &solarSystem,
                               chart::ConstellationNameTable &constellations, Links links)
    : m_ctx(context), m_solarSystem(solarSystem), m_constellations(constellations), m_links(std::move(links))
{
}

LogbookService::~LogbookService() = default;

LogbookSession &LogbookService::session()
{
    make();
    return *m_session;
}

LogbookWindow &LogbookService::window()
{
    make();
    return *m_window;
}

void LogbookService::make()
{
    if (m_session)
        return;
    const vur::ChartInstant &instant = m_ctx.instant;
    const vur::ObserverSite &site = m_ctx.site;
    const core::ParamStore &params = m_ctx.params;
    LogbookServices s;
    s.chartInstantUt = [&instant] { return vur::Date2JulianDay(instant.Date); };
    s.siteTimeZone = [&site] { return site.TimeZone; };
    s.moonIllumination = [this](double jdUt) {
        float percentage = 0;
        std::int16_t waxing = 0;
        m_solarSystem.GetMoonIllumination(jdUt, percentage, waxing);
        return double(percentage);
    };
    s.horizontal = [&instant, &site, &params](double ra, double de, double &az, double &alt) {
        const double jd = vur::Date2JulianDay(instant.Date);
        double raDate = 0, deDate = 0;
        vur::Precession(jd, 1, ra, de, raDate, deDate);
        vur::Equa2Horiz(params.get(IntKey::South_origin_az), raDate, deDate, instant.SiderealTime, site, az, alt);
        return true;
    };
    m_session = std::make_unique<LogbookSession>(m_ctx.params, m_ctx.messages, m_ctx.texts, std::move(s));
    m_window = std::make_unique<LogbookWindow>(*m_session, m_ctx.params, m_ctx.messages, m_ctx.texts,
                                               m_ctx.windows.mainWindow());
    LogbookWindowHooks &h = m_window->hooks;
    const chart::ConstellationNameTable &table = m_constellations;
    h.constellationNames = [&table] {
        QStringList names;
        for (int i = 2; i <= chart::kConstellationCount + 1; ++i)
            names << table.ActiveNames[std::size_t(i)];
        return names;
    };
    h.constellationCodeOfRow = [&table](int row) {
        return row >= 1 && row <= chart::kConstellationCount ? int(table.ActiveCodes[std::size_t(row + 1)]) : -1;
    };
    h.constellationRowOfCode = [&table](int code) {
        return code >= 0 && code < chart::kConstellationCount ? int(table.ActivePositions[std::size_t(code)]) - 1 : 0;
    };
    m_window->refillConstellations();
    h.pickDate = [this](double jd, double &chosen) {
        info::DateTimeExchange x;
        x.FromJulianDay = -1;
        x.DateOnly = 0;
        x.PcClockAsIs = -1;
        x.JulianDay = jd;
        if (!m_links.editDateTime || !m_links.editDateTime(x) || x.Cancelled == -1)
            return false;
        chosen = vur::Date2JulianDay(x.Date);
        return true;
    };
    h.fillFromTarget = [&params](const TargetDesignation &d, vur::LogbookEntry &e) {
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
            const double m = v && b ? (params.get(IntKey::Dsadv_visual_magnitude) == 0 ? r.vMagnitude : r.bMagnitude)
                                    : (v ? r.vMagnitude : r.bMagnitude);
            e.magnitude = vur::NearestInt(m * 100) / 100;
        }
        const QString size = FillSizeText(std::round(r.major * 10) / 10, std::round(r.minor * 10) / 10);
        if (!size.isEmpty())
            SetFieldText(e.objectSize, size);
        if (r.constellation >= 0)
            e.constellation = r.constellation;
        return true;
    };
    h.viewImage = [this](const QString &path, const QString &title) {
        const std::int16_t type = images::ImageTypeOfFile(title);
        if (type < 0) {
            m_ctx.messages.MsgResText(5079, title, -1);
            return;
        }
        m_links.pictures.OpenImage(path);
    };
    auto parent = [this] { return static_cast<QWidget *>(m_window.get()); };
    const QString documents = m_ctx.documentsFolder;
    h.chooseExportFile = [parent, documents](const QString &folder) {
        return QFileDialog::getSaveFileName(parent(), QString(), core::FileDialogStart(folder, documents), QStringLiteral("Journal (*.lgb)"),
                                            nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    h.chooseImportFile = [parent, documents](const QString &folder) {
        return QFileDialog::getOpenFileName(parent(), QString(), core::FileDialogStart(folder, documents), QStringLiteral("Journal (*.lgb)"));
    };
    h.chooseImage = [this, parent, documents](const QString &folder, int &filterIndex) {
        QStringList filters;
        for (int t : {5074, 5891, 5075, 5076, 5720, 5077, 5892, 5893, 5078}) {
            const QStringList parts = m_ctx.texts.text(t).split(QLatin1Char('|'));
            filters << parts.value(0);
        }
        QString selected = filters.value(filterIndex - 1);
        const QString path =
            QFileDialog::getOpenFileName(parent(), QString(), core::FileDialogStart(folder, documents), filters.join(QStringLiteral(";;")),
                                         &selected);
        if (!path.isEmpty())
            filterIndex = int(filters.indexOf(selected)) + 1;
        return path;
    };
    h.exportPdf = [this](std::int32_t id) { exportPdf(id); };
    core::ProgramWindows &windows = m_ctx.windows;
    h.mainWindowVisible = [&windows] { return windows.mainWindowVisible(); };
    h.toggleMainWindow = [&windows] { windows.toggleMainWindow(); };
    // Closing the logbook brings the main window back unless another stand-alone window is
    // still shown (the main window may have been hidden by the window-alone switch).
    h.closed = [&windows] { windows.standAloneWindowChanged(5, -1); };
}

// The default logbook folder, "Journal utilisateur" in the program's documents folder, is
// made on first use so that a new user's logbook opens; a folder the user chose that is
// missing (a drive not mounted) is left alone and the open says so.
void LogbookService::makeDefaultFolder()
{
    const QString folder = m_ctx.params.get(core::StrKey::Logbook_path);
    const QString standard = QDir(m_ctx.documentsFolder).filePath(QStringLiteral("Journal utilisateur"));
    if (!QFileInfo::exists(folder) && QDir::cleanPath(folder) == QDir::cleanPath(standard))
        QDir().mkpath(standard);
}

bool LogbookService::OpenLogbook()
{
    make();
    makeDefaultFolder();
    return m_session->OpenLogbook();
}

void LogbookService::ShowWindow()
{
    make();
    // The constellation names follow the naming mode of the options, which may have
    // changed since the window was made; the shown entry's choice is kept by its code.
    makeDefaultFolder();
    m_window->refillConstellations();
    m_window->showLogbook();
}

void LogbookService::AddEntryForObject(const QString &designation, const QString &name, int kind, double ra, double de,
                                       double magnitude, const QString &size, int constellation)
{
    make();
    EntryTarget t;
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

void LogbookService::ShowEntriesForTarget(const QString &target)
{
    make();
    m_session->ShowLogbookEntriesForTarget(target);
}

void LogbookService::exportPdf(std::int32_t id)
{
    core::ParamStore &p = m_ctx.params;
    const QString folder = p.get(StrKey::Logbook_pdf_path);
    const QString file = QFileDialog::getSaveFileName(m_window.get(), QString(), core::FileDialogStart(folder, m_ctx.documentsFolder),
                                                      m_ctx.texts.text(6626).split(QLatin1Char('|')).value(0));
    if (file.isEmpty())
        return;
    p.set(StrKey::Logbook_pdf_path, QFileInfo(file).absolutePath());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LogbookPdfInput in;
    in.ids = m_session->listedIds();
    in.only = id;
    in.lookup = [this](std::int32_t entryId, vur::LogbookEntry &e, LogbookNotes &notes) {
        e.entryId = entryId;
        return m_session->store().LogbookLookupEntry(e, notes.data());
    };
    in.typeNames = [this](int row) { return m_window->typeCombo()->itemText(row); };
    in.seeingNames = [this](int row) { return m_window->seeingCombo()->itemText(row); };
    in.constellationName = [this](int code) { return m_constellations.activeName(code); };
    in.letter = p.get(IntKey::Paper_size) == 1;
    in.dateFormat = p.get(IntKey::Date_format);
    in.nowLocal = m_session->JulianDayNowLocal();
    const LogbookPdfResult r = WriteLogbookPdf(in, m_ctx.texts, file);
    QApplication::restoreOverrideCursor();
    if (r.lookupError)
        m_ctx.messages.MsgRes(r.lookupError, -1);
    if (!r.saved && r.created)
        m_ctx.messages.MsgFileError(9753, file, r.saveError, -1);
    else if (!r.saved)
        m_ctx.messages.MsgRes(6629, -1);
    if (r.saved && !r.unshown.isEmpty())
        m_ctx.messages.MsgText(QStringLiteral("Les polices du fichier PDF n'ont pas tous les caractères de ces "
                                              "textes : ceux qui manquent y sont remplacés par « ? ».")
                                   + core::kCrLf + core::kCrLf + r.unshown.mid(0, 10).join(core::kCrLf)
                                   + (r.unshown.size() > 10 ? core::kCrLf + QStringLiteral("…") : QString()),
                               0);
}

void LogbookService::wire(const Entries &entries)
{
    entries.openLogbook.answer([this] { return OpenLogbook(); });
    entries.logbookWindow.answer([this] { ShowWindow(); });
    entries.chartOpenLogbook.answer([this] { return OpenLogbook(); });
    entries.addLogbookEntry.answer([this](const QString &name, const QString &second, const vur::ChartObject &o,
                                          const QString &size, int constellation) {
        ShowWindow();
        AddEntryForObject(name, second, o.Kind, o.RightAscension, o.Declination, o.Magnitude, size, constellation);
    });
    entries.showLogbookEntries.answer([this](const QString &name) {
        ShowWindow();
        ShowEntriesForTarget(name);
    });
}

} // namespace qor::logbook

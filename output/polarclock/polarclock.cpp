/*
 * Makes a two-page PDF that shows how the listed stars stand around the pole at twelve successive
 * hours. CreatePolarClockPdf runs the steps in order: read the star list, ask for the file,
 * compute the views, build the heading, write the pages. ReadPolarClockList resolves the lines
 * through a catalogue, and ComputePolarClock turns the stars into a model with a position per star
 * and view. The drawing takes its positions from that model and does no astronomy of its own.
 */
#include "output/polarclock/polarclock.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/numbertext.h"
#include "core/settings/locationlist.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "output/filedialogfilter.h"
#include "telescope/mount/referencestars.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qor::output {

using core::IntKey;
using core::StrKey;
using core::DblKey;

namespace {

// The twelve-digit constants of the polar distance and the hour of sunset.
constexpr double kHalfPi = 1.570796326795;
constexpr double kTwoPi = 6.28318530718;

constexpr int kTextListMissing = 6586;
constexpr int kTextCheckPaths = 429;
constexpr int kTextReadError = 5675;
constexpr int kTextStarNotFound = 5674;
constexpr int kTextTooManyStars = 6625;
constexpr int kTextNoStars = 6628;
constexpr int kTextCannotCreate = 6629;
// The polar-clock star list holds a few hundred lines.
constexpr qint64 kMaxPolarClockListBytes = 16 << 20;

// Distance to the pole of the star's own hemisphere: +80 degrees gives 10, and so does -80. At a
// pole the rounded constant leaves about 1e-13 instead of 0.
double polarDistance(double de)
{
    return de >= 0 ? kHalfPi - de : de + kHalfPi;
}

} // namespace

// Passes the search on to the star library. ReadPolarClockList takes a status of 0 or more as
// found, -1 as not found and -2 or less as a failed read.
std::int16_t LibraryPolarClockCatalogue::searchName(const QByteArray &name, double &ra, double &de, std::int32_t &sao)
{
    return vur::SearchSaoName(name.constData(), ra, de, sao);
}

std::int16_t LibraryPolarClockCatalogue::searchNumber(std::int32_t sao, double &ra, double &de)
{
    return vur::SearchSaoNum(sao, ra, de);
}

float LibraryPolarClockCatalogue::magnitude(std::int32_t sao)
{
    vur::SaoStarRecord record;
    char name[32] = {};
    std::int32_t hd = 0, error = 0;
    vur::InfoSao(sao, record, name, hd, error);
    return record.StarMagnitude;
}

PolarClockList ReadPolarClockList(const QString &path, double latitude, PolarClockCatalogue &catalogue,
                                  core::Messages &messages)
{
    // A list of a few hundred stars; a regular file only (a FIFO would hold the window).
    QByteArray bytes;
    const core::FileReadStatus read = core::ReadRegularFile(path, bytes, kMaxPolarClockListBytes);
    if (read == core::FileReadStatus::Missing || read == core::FileReadStatus::NotRegular) {
        messages.MsgRes2Text(kTextListMissing, QDir::toNativeSeparators(path), kTextCheckPaths, -1);
        return {{}, PolarClockListOutcome::CannotOpen};
    }
    // No line has been read yet, so the message that normally carries a line number gets 1.
    if (read != core::FileReadStatus::Read) {
        messages.MsgResText(kTextReadError, QStringLiteral("1"), -1);
        return {{}, PolarClockListOutcome::ReadError};
    }
    return ReadPolarClockList(bytes, latitude, catalogue, messages);
}

// Turns the lines into stars, in list order. A name the catalogue does not know costs that line
// alone, while a catalogue failure discards the whole list, stars already found included.
PolarClockList ReadPolarClockList(const QByteArray &bytes, double latitude, PolarClockCatalogue &catalogue,
                                  core::Messages &messages)
{
    PolarClockList out;
    QStringList lines = core::decodeAnsiText(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int lineNumber = 0;
    for (QString line : lines) {
        // Counted before the skips, so that a reported number matches the line in the file.
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Tested before the look-up: once the list is full, the next line that is neither blank
        // nor a comment ends the reading, and the stars found so far are kept.
        if (int(out.stars.size()) >= kPolarClockMaxStars) {
            messages.MsgRes(kTextTooManyStars, -1);
            break;
        }
        PolarClockStar star;
        star.text = line;
        std::int16_t status = catalogue.searchName(core::encodeWindows1252(line), star.ra, star.de, star.sao);
        // A line of digits is tried as a name first. For "2937" a status of -1 leads to
        // searchNumber(2937), whose status replaces the first and goes through the same tests
        // below.
        if (status == -1 && core::IsSignedInteger(line)) {
            star.sao = line.toInt();
            status = catalogue.searchNumber(star.sao, star.ra, star.de);
        }
        if (status <= -2) {
            messages.MsgResText(kTextReadError, QString::number(lineNumber), -1);
            return {{}, PolarClockListOutcome::ReadError};
        }
        if (status < 0) {
            messages.MsgResText(kTextStarNotFound, line, 0);
            continue;
        }
        // Latitude 0 counts as north here and in ComputePolarClock, so the list and the views
        // agree on the pole. A star exactly on the equator is kept for both hemispheres.
        if (latitude >= 0 ? star.de < 0 : star.de > 0)
            continue;
        star.mag = catalogue.magnitude(star.sao);
        out.stars.push_back(std::move(star));
    }
    return out;
}

// Turns the stars and the chart's instant into the model the pages are drawn from. Each step needs
// the one before: the first hour fixes the starting instant, that instant fixes the precession,
// and the precessed places fix the field that scales the views. The stars come by value because
// their places are overwritten, and they move into the model at the end, so work on `stars` must
// stay above that move.
PolarClockModel ComputePolarClock(std::vector<PolarClockStar> stars, const vur::ChartInstant &instant,
                                  const vur::ObserverSite &site, const PolarClockNight &night, std::int16_t alignH,
                                  std::int16_t alignV)
{
    PolarClockModel m;
    m.southern = site.Latitude < 0;
    // The chart instant in local time: its date heads the page; its hour starts the views
    // when the Sun does not set.
    vur::DateRecord ut = instant.Date;
    vur::Legal2UT(m.localDate, ut, site.TimeZone, 0, 0);
    // Status 0 means there is a sunset. Its angle in radians becomes an hour, rounded down: 4.9
    // gives 18.7 and so 18. An angle of -0.5 gives -1.9, floored to -2, which the correction below
    // makes 22.
    if (night.status == 0)
        m.firstHour = int(std::floor(night.set * 24.0 / kTwoPi)) % 24;
    else
        m.firstHour = m.localDate.Hour;
    if (m.firstHour < 0)
        m.firstHour += 24;
    // The local date is kept and just the time replaced, so the first view may lie before or after
    // the chart's instant. The flag 1 converts local time to UT, the reverse of the call above.
    vur::DateRecord first = m.localDate;
    first.Hour = std::int16_t(m.firstHour);
    first.Minute = 0;
    first.Second = 0.0;
    vur::DateRecord firstUt;
    vur::Legal2UT(first, firstUt, site.TimeZone, 1, 0);
    m.firstJulianDay = vur::Date2JulianDay(firstUt);
    m.mirrorBits = std::int16_t((alignH == 1 ? 1 : 0) + (alignV == 1 ? 2 : 0));

    // The catalogue places are J2000; the views turn by the apparent sidereal time, which
    // measures hour angles on the true equator of the date: the places are carried there
    // (Polaris' right ascension moves by about 6 degrees in 25 years).
    for (PolarClockStar &s : stars)
        vur::Precession(m.firstJulianDay, 1, s.ra, s.de, s.ra, s.de);

    double largest = 0.0;
    float magMin = 0.0f, magMax = 0.0f;
    // The first star starts both limits: starting from 0, the minimum would stay 0 for magnitudes
    // from 2 to 5.
    for (std::size_t i = 0; i < stars.size(); ++i) {
        largest = std::max(largest, polarDistance(stars[i].de));
        magMin = i == 0 ? stars[i].mag : std::min(magMin, stars[i].mag);
        magMax = i == 0 ? stars[i].mag : std::max(magMax, stars[i].mag);
    }
    m.field = 1.05 * largest;
    // A list of stars exactly at the pole would give a field of nothing: keep a tiny one.
    const double field = m.field > 1e-9 ? m.field : 1e-9;
    // The brightest star weighs 1 and the faintest 0: between magnitudes 2 and 5, magnitude 3
    // gives 1 - 1/3 = 0.67. Equal magnitudes would divide by zero, so those stars weigh 1.
    for (PolarClockStar &s : stars)
        s.weight = magMax > magMin ? 1.0f - (s.mag - magMin) / (magMax - magMin) : 1.0f;

    // Each view is the sky seen facing the pole, zenith up: a star of hour angle H stands at
    // (-sin H, cos H) times its polar distance about the north pole, at (sin H, cos H) about
    // the south pole (the sky turns the other way there). Equa2XY centred on a pole and turned
    // by the sidereal time T gives the north's; centred on the south pole it needs the turn
    // pi - T for the south's.
    const double centreDE = vur::D2R(m.southern ? -90.0 : 90.0);
    double jd = m.firstJulianDay;
    for (int k = 0; k < kPolarClockViews; ++k) {
        vur::DateRecord date;
        vur::JulianDay2Date(jd, 1, date);
        // Taken afresh for each view: an hour of clock time turns the sky by about 15.04 degrees,
        // not 15, so view 11 stands about 165.5 degrees on from view 0.
        const double st = vur::SideralTime(date, site);
        const double turn = m.southern ? M_PI - st : st;
        for (PolarClockStar &s : stars) {
            double x = 0, y = 0;
            vur::Equa2XY(s.ra, s.de, 0.0, centreDE, field, turn, m.mirrorBits, x, y);
            s.x[std::size_t(k)] = float(-x);
            s.y[std::size_t(k)] = float(-y);
        }
        jd += 1.0 / 24.0;
    }
    m.stars = std::move(stars);
    return m;
}

float PolarClockMargin(float pageWidth)
{
    return pageWidth / 20.0f;
}

// Fills two columns and three rows from left to right and top to bottom; y counts upwards, so
// lower rows subtract. On a page of 600 by 900 the margin is 30 and a box 255 by 250: view 0 has
// its lower left corner at (30, 590), view 5 at (315, 30).
PolarClockViewBox PolarClockView(float w, float h, int index)
{
    const float m = PolarClockMargin(w);
    const float cw = (w - 3 * m) / 2;
    const float ch = (h - 5 * m) / 3;
    const int row = index / 2, column = index % 2;
    PolarClockViewBox b;
    b.x = m + (m + cw) * float(column);
    b.y = h - 2 * m - (m + ch) * float(row) - ch;
    b.width = cw;
    b.height = ch;
    return b;
}

// Puts a dot after each of the first two digits: 123 gives 1.2.3 and 1234 gives 1.2.34. A number
// of fewer than three digits is returned as it stands.
QString ProgramVersionText(int version)
{
    const QString digits = QString::number(version);
    if (digits.size() < 3)
        return digits;
    return digits.left(1) + QLatin1Char('.') + digits.mid(1, 1) + QLatin1Char('.') +
           (digits.size() == 3 ? digits.right(1) : digits.right(2));
}

PolarClockHeading MakePolarClockHeading(const PolarClockModel &model, const core::ParamStore &p,
                                        const core::LocationList &locations, int programVersion,
                                        const std::function<QString(int)> &text, QChar decimalSeparator)
{
    PolarClockHeading h;
    h.title = text(6630);
    h.version = text(6631) + ProgramVersionText(programVersion);
    // CreatePolarClockPdf gives these same settings to ComputePolarClock, so the text names the
    // symmetry the views are drawn with. With neither set it stays empty and drawHeading leaves it
    // out.
    const bool hSym = p.get(IntKey::Thc_polar_align_h) == 1, vSym = p.get(IntKey::Thc_polar_align_v) == 1;
    if (hSym && vSym)
        h.symmetry = text(6634);
    else if (hSym)
        h.symmetry = text(6632);
    else if (vSym)
        h.symmetry = text(6633);
    h.date = QStringLiteral("Date: %1/%2/%3").arg(model.localDate.Day).arg(model.localDate.Month).arg(model.localDate.Year);
    const int predefined = p.get(IntKey::Predef_loc);
    if (predefined != 0) {
        // Predef_loc counts from 1. A number outside the list leaves the place empty, and the
        // heading then has no place line.
        if (predefined >= 1 && predefined <= locations.count()) {
            const core::LocationEntry &e = locations.entries[std::size_t(predefined - 1)];
            h.place = text(6635) + e.name + QStringLiteral(" (") + e.country + QLatin1Char(')');
        }
    } else {
        // East longitudes and south latitudes get the minus sign: 2 degrees east, 48 degrees north
        // starts with -2 and +48.
        h.place = text(6635) + (p.get(IntKey::Longitude_east) > 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                  QString::number(p.get(IntKey::Longitude_d)) + QChar(0xB0) + QString::number(p.get(IntKey::Longitude_m)) +
                  QLatin1Char('\'') + core::NumberText(p.get(DblKey::Longitude_s), decimalSeparator) +
                  QStringLiteral("\" / ") + (p.get(IntKey::Latitude_south) > 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                  QString::number(p.get(IntKey::Latitude_d)) + QChar(0xB0) + QString::number(p.get(IntKey::Latitude_m)) +
                  QLatin1Char('\'') + core::NumberText(p.get(DblKey::Latitude_s), decimalSeparator) +
                  QLatin1Char('"');
    }
    return h;
}

namespace {

// Draws one view of the model. Later marks cover earlier ones, so the order counts: the dots lie
// over the grey lines, and the names over the dots. `view` picks the stars' positions, while
// `hour` is just the text in the corner.
void drawView(PdfPage &page, const PolarClockViewBox &b, const PolarClockModel &model, int view, int hour, bool labels)
{
    const float cw = b.width, ch = b.height, cx = b.centreX(), cy = b.centreY();
    page.setLineWidth(1);
    page.setGrayStroke(0.5f);
    page.rectangle(b.x, b.y, cw, ch);
    page.stroke();

    page.setLineWidth(1);
    page.setGrayStroke(0.7f);
    const float dx = 0.4f * cw, dy = 0.4f * ch;
    const float lines[4][4] = {{cx - dx, cy, cx + dx, cy},
                               {cx, cy - dy, cx, cy + dy},
                               {cx - dx, cy - dy, cx + dx, cy + dy},
                               {cx + dx, cy - dy, cx - dx, cy + dy}};
    for (const auto &l : lines) {
        page.moveTo(l[0], l[1]);
        page.lineTo(l[2], l[3]);
        page.stroke();
    }

    page.setGrayFill(0);
    page.setFontSize(12);
    // fontSize() returns the 12 set just above. The baseline sits that far and a small gap below
    // the top edge, which keeps the text inside the frame; hour 7 reads 07:00.
    page.text(b.x + cw / 50, b.y + ch - page.fontSize() - ch / 60, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));

    page.setLineWidth(0.8f);
    page.setRgbStroke(0, 0, 0);
    // Each dot is the unit circle scaled to its radius and moved to its place (its outline
    // 0.8 pt wide on the page): every dot then repeats the same curve numbers, which the
    // page's compression takes in long runs instead of every dot's own; the fill is set only
    // when it changes.
    int fill = -1;
    for (const PolarClockStar &s : model.stars) {
        // The colour follows the text exactly as the star list has it: "polaris" in lower case
        // would be drawn like the other stars.
        const int f = s.text == QLatin1String("Polaris") ? 0
                      : s.text == QLatin1String("1168")  ? 1
                      : s.text == QLatin1String("2937")  ? 2
                                                         : 3;
        // The fill is set outside saveState, so restoreState does not undo it and `fill` stays
        // true to the page.
        if (f != fill) {
            static constexpr float rgb[4][3] = {{1, 1, 0}, {1, 0, 0}, {0.9f, 0.9f, 0.9f}, {0.7f, 0.7f, 0.7f}};
            page.setRgbFill(rgb[f][0], rgb[f][1], rgb[f][2]);
            fill = f;
        }
        // Both offsets are scaled by the view's width.
        const float x = cx + s.x[std::size_t(view)] * 0.2f * cw, y = cy + s.y[std::size_t(view)] * 0.2f * cw;
        const float radius = 4 + 2 * s.weight;
        // Without the restore, each transform would add to the last and the dots would drift and
        // grow. The line width is scaled too: at weight 0.5 the radius is 5, and a width of 0.16
        // draws as 0.8.
        page.saveState();
        page.scaleAndMove(radius, x, y);
        page.setLineWidth(0.8f / radius);
        page.circle(0, 0, 1);
        page.fillStroke();
        page.restoreState();
    }
    if (!labels)
        return;
    page.setGrayFill(0.5f);
    page.setFontSize(8);
    // A second pass, so that no dot covers a name. A baseline 15 points below the centre keeps the
    // 8-point text clear of the largest dot, whose radius is 6.
    for (const PolarClockStar &s : model.stars) {
        const float x = cx + s.x[std::size_t(view)] * 0.2f * cw, y = cy + s.y[std::size_t(view)] * 0.2f * cw;
        page.text(x - page.textWidth(s.text) / 2, y - 15, s.text);
    }
}

// textWidth measures in the current font, so each size is set before the texts that are centred or
// set flush right. The lines at 30 and 44 points below the top fit above the first row of views,
// which starts two margins down, about 59 points on A4.
void drawHeading(PdfPage &page, const PolarClockHeading &h)
{
    const float w = page.width(), top = page.height(), m = PolarClockMargin(w);
    page.setGrayFill(0);
    page.setFontSize(16);
    page.text((w - page.textWidth(h.title)) / 2, top - 30, h.title);
    page.setFontSize(10);
    page.text(m, top - 30, h.version);
    if (!h.symmetry.isEmpty())
        page.text(m, top - 44, h.symmetry);
    page.text(w - m - page.textWidth(h.date), top - 30, h.date);
    if (!h.place.isEmpty())
        page.text(w - m - page.textWidth(h.place), top - 44, h.place);
}

} // namespace

// Draws both pages and saves them. The result tells whether the file was written; libharu's
// drawing errors do not make it false but are left in `errors`, which is filled in either case.
bool WritePolarClockPdf(const PolarClockModel &model, const PolarClockHeading &heading, PdfPaper paper,
                        const QString &path, bool compress, PolarClockPdfErrors &errors)
{
    PdfDocument doc(compress);
    errors = {};
    if (!doc.valid()) {
        errors.documentCreated = false;
        return false;
    }
    int hour = model.firstHour;
    for (int pageIndex = 0; pageIndex < 2; ++pageIndex) {
        PdfPage page = doc.addPage(paper);
        if (!page.valid())
            break;
        for (int i = 0; i < 6; ++i) {
            const PolarClockViewBox b = PolarClockView(page.width(), page.height(), i);
            drawView(page, b, model, pageIndex * 6 + i, hour, i == 0);
            // The hour runs on from page to page: from 20, the first page shows 20 to 1 and the
            // second 2 to 7.
            hour = (hour + 1) % 24;
        }
        drawHeading(page, heading);
    }
    const bool saved = doc.save(path, &errors.saveError);
    errors.count = doc.errorCount();
    errors.first = doc.firstError();
    errors.detail = doc.firstDetail();
    return saved;
}

// Runs the whole command and returns the path written, or an empty text when a step failed or the
// user declined. The list is read before the dialog opens, so an unusable list is reported before
// a file is chosen.
QString CreatePolarClockPdf(PolarClockContext &c)
{
    auto busy = [&c](bool on) {
        if (c.busy)
            c.busy(on);
    };
    auto text = [&c](int n) { return c.messages.texts().text(n); };
    const QString listPath = telescope::ReferenceStarFilePath(true, c.documentsFolder, c.workFolder,
                                                              c.params.get(StrKey::Catalog_path));
    PolarClockList list = ReadPolarClockList(listPath, c.site.Latitude, c.catalogue, c.messages);
    if (list.outcome != PolarClockListOutcome::Read)
        return {};
    if (list.stars.empty()) {
        c.messages.MsgRes(kTextNoStars, 0);
        return {};
    }

    QString folder = c.params.get(StrKey::Thc_polar_pdf_path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder.clear();
    const QString path = c.saveFileName ? c.saveFileName(QtFileDialogFilter(text(6626)), folder) : QString();
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path)) {
        const core::MessageButton answer =
            c.messages.sink().ask(core::MessageIcon::Warning, text(6627), path + text(679),
                                  core::Yes | core::No, core::No);
        if (answer != core::Yes)
            return {};
    }
    // Stored before the file is written, so the folder is remembered even if the writing fails.
    c.params.set(StrKey::Thc_polar_pdf_path, QFileInfo(path).absolutePath());

    // A return between here and busy(false) would leave the caller busy; the messages about the
    // result wait until after it.
    busy(true);
    const PolarClockNight night = c.nightTimes ? c.nightTimes(vur::Date2JulianDay(c.instant.Date)) : PolarClockNight{};
    const PolarClockModel model = ComputePolarClock(std::move(list.stars), c.instant, c.site, night,
                                                    c.params.get(IntKey::Thc_polar_align_h),
                                                    c.params.get(IntKey::Thc_polar_align_v));
    const PolarClockHeading heading =
        MakePolarClockHeading(model, c.params, c.locations, c.programVersion, text, c.decimalSeparator);
    PolarClockPdfErrors errors;
    // Paper code 1 is Letter; other codes, and 0 for no paper, give A4.
    const bool saved = WritePolarClockPdf(model, heading, c.params.get(IntKey::Paper_size) == 1 ? PdfPaper::Letter
                                                                                                 : PdfPaper::A4,
                                          path, c.compress, errors);
    busy(false);
    // One box per document: the file could not be made, or the first error libharu
    // reported while drawing (the document was saved all the same).
    if (!saved) {
        if (errors.documentCreated)
            c.messages.MsgFileError(kTextCannotCreate, path, errors.saveError, -1);
        else
            c.messages.MsgRes(kTextCannotCreate, -1);
        return {};
    }
    if (errors.count > 0)
        c.messages.sink().show(core::MessageIcon::Warning, QStringLiteral("PDF Error Handling"),
                               QStringLiteral("ERROR: error_no=%1, detail_no=%2").arg(errors.first).arg(errors.detail));
    return path;
}

} // namespace qor::output

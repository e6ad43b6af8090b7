#pragma once
// The polar clock: a two-page PDF document of twelve views, one for each full hour from
// the local hour of sunset, each showing the polar-alignment reference stars (vur.prs)
// around the celestial pole turned by the local sidereal time of that hour, mirrored as
// the polar-alignment symmetry settings ask.
//
// The pure parts (reading the list, the model, the page layout and texts) are separate
// from the drawing (WritePolarClockPdf) and from the run with its boxes
// (CreatePolarClockPdf), so that each can be tested alone.
#include "output/pdf/pdfdocument.h"
#include "vur/vurtypes.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
class ParamStore;
struct LocationList;
} // namespace qor::core

namespace qor::output {

inline constexpr int kPolarClockMaxStars = 512;
inline constexpr int kPolarClockViews = 12;

struct PolarClockStar {
    QString text;            // the list line; also the dot's label
    std::int32_t sao = 0;
    double ra = 0.0, de = 0.0; // radians (J2000 as read, of date once the model is made)
    float mag = 0.0f;
    std::array<float, kPolarClockViews> x{}, y{}; // chart plane, signs reversed
    float weight = 0.0f;     // 1 for the brightest star of the table, 0 for the faintest
};

// The look-ups of the computation library the list needs.
class PolarClockCatalogue {
public:
    virtual ~PolarClockCatalogue() = default;
    // SearchSaoName and SearchSaoNum: 0 or more found, -1 not found, -2 and below a
    // catalogue that cannot be read.
    virtual std::int16_t searchName(const QByteArray &name, double &ra, double &de, std::int32_t &sao) = 0;
    virtual std::int16_t searchNumber(std::int32_t sao, double &ra, double &de) = 0;
    // The magnitude of the SAO star record (InfoSao).
    virtual float magnitude(std::int32_t sao) = 0;
};

// The computation library's catalogue (the SAO files of the data folder).
class LibraryPolarClockCatalogue : public PolarClockCatalogue {
public:
    std::int16_t searchName(const QByteArray &name, double &ra, double &de, std::int32_t &sao) override;
    std::int16_t searchNumber(std::int32_t sao, double &ra, double &de) override;
    float magnitude(std::int32_t sao) override;
};

enum class PolarClockListOutcome {
    Read,        // the stars read (maybe none)
    CannotOpen,  // 6586 shown
    ReadError,   // 5675 shown with the line number
};

struct PolarClockList {
    std::vector<PolarClockStar> stars;
    PolarClockListOutcome outcome = PolarClockListOutcome::Read;
};

// Reads the list: empty lines and lines beginning with "#" are skipped; every line read
// counts. Each star is looked up by name, then, when the line is a signed integer, by SAO
// number; not found: 5674 with the line, skipped. Only stars of the site's hemisphere are
// kept (declination >= 0 for a latitude >= 0, <= 0 otherwise). Beyond 512 stars: 6625 once
// and the 512 first. A catalogue that cannot be read stops with 5675 and the line number.
PolarClockList ReadPolarClockList(const QString &path, double latitude, PolarClockCatalogue &catalogue,
                                  core::Messages &messages);
// The same over the list's bytes (`path` names it in the messages).
PolarClockList ReadPolarClockList(const QByteArray &bytes, double latitude, PolarClockCatalogue &catalogue,
                                  core::Messages &messages);

// The Sun's night times the first hour comes from (ComputeNightTimes with local times).
struct PolarClockNight {
    std::int16_t status = -1; // 0 when the Sun rises and sets
    double set = 0.0;         // local time of sunset as an angle (2 pi = 24 h)
};

struct PolarClockModel {
    std::vector<PolarClockStar> stars;
    double field = 0.0;          // R, radians
    int firstHour = 0;           // local hour of the first view
    vur::DateRecord localDate;   // the chart instant in local time (its date heads the page)
    double firstJulianDay = 0.0; // UT of the first view
    std::int16_t mirrorBits = 0;
    bool southern = false;       // views about the south celestial pole
};

// The model: the stars' places carried from J2000 to the equator and equinox of the night
// (the views turn by the apparent sidereal time of their hour), R = 1.05 times the
// largest polar distance, the weights (1 for every star when all magnitudes are equal),
// the first hour (the local hour of sunset, rounded down; the local hour of the chart
// instant when the Sun does not set), the mirror bits (1 horizontal, 2 vertical) and each
// star's place in the twelve views, one hour apart. Each view is the sky seen facing the
// pole with the eye, zenith up (before the mirrors): a star at its upper culmination stands
// above the pole, and the stars turn counter-clockwise about the north pole, clockwise about
// the south pole, where a southern site's views are centred.
PolarClockModel ComputePolarClock(std::vector<PolarClockStar> stars, const vur::ChartInstant &instant,
                                  const vur::ObserverSite &site, const PolarClockNight &night,
                                  std::int16_t alignH, std::int16_t alignV);

// Page geometry of a view (points, origin at the bottom left): m = W/20, cw = (W - 3m)/2,
// ch = (H - 5m)/3; view `index` 0..5 of a page in reading order (row 0 left, row 0 right,
// row 1 left, ...).
struct PolarClockViewBox {
    float x = 0, y = 0, width = 0, height = 0;
    float centreX() const { return x + width / 2; }
    float centreY() const { return y + height / 2; }
};
float PolarClockMargin(float pageWidth);
PolarClockViewBox PolarClockView(float pageWidth, float pageHeight, int index);

// The page heading's texts.
struct PolarClockHeading {
    QString title;    // UI text 6630
    QString version;  // UI text 6631 and the version "2.1.15"
    QString symmetry; // 6634, 6632, 6633 or empty
    QString date;     // "Date: d/m/y"
    QString place;    // UI text 6635 and the place, or empty
};
// "2.1.15" of 2115: first digit, ".", second digit, ".", the last two digits (the last
// digit of a three-digit number).
QString ProgramVersionText(int version);
PolarClockHeading MakePolarClockHeading(const PolarClockModel &model, const core::ParamStore &params,
                                        const core::LocationList &locations, int programVersion,
                                        const std::function<QString(int)> &text, QChar decimalSeparator);

// Draws the two pages (Letter when Paper_size is 1, else A4) and saves them to `path`.
// False when nothing could be saved (no file is left). `errors` receives the document's
// libharu errors.
struct PolarClockPdfErrors {
    int count = 0;
    unsigned long first = 0, detail = 0;
    bool documentCreated = true;
    int saveError = 0; // the system's error number when the file could not be written
};
bool WritePolarClockPdf(const PolarClockModel &model, const PolarClockHeading &heading, PdfPaper paper,
                        const QString &path, bool compress, PolarClockPdfErrors &errors);

// What a run asks of the program.
struct PolarClockContext {
    core::ParamStore &params;
    core::Messages &messages;
    const vur::ChartInstant &instant;
    const vur::ObserverSite &site;
    const core::LocationList &locations;
    QString documentsFolder, workFolder;
    int programVersion = 0;
    QChar decimalSeparator = QLatin1Char(',');
    PolarClockCatalogue &catalogue;
    // ComputeNightTimes(-1, Julian day of the chart instant).
    std::function<PolarClockNight(double julianDay)> nightTimes = {};
    // The save box: title, filter (Qt form), initial folder; the chosen path or empty.
    std::function<QString(const QString &filter, const QString &initialFolder)> saveFileName = {};
    // The hourglass on (true) and off.
    std::function<void(bool)> busy = {};
    bool compress = true;
};

// CreatePolarClockPdf: the whole run, every report by message box. Returns the path
// written, or an empty text (cancelled or failed).
QString CreatePolarClockPdf(PolarClockContext &context);

} // namespace qor::output

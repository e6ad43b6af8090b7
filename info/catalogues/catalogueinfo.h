#pragma once
// The result of a catalogue information builder, and the services it takes from the
// object-information build (formatted positions, constellation names, dates) so that
// the builders stay pure: a builder reads the chart object and the catalogue record it
// asks for, and returns what the detail box, the other-information text and the side
// panel receive. One writer (ApplyCatalogueInfo) hands it to the windows.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/unwired.h"
#include "core/textcodec.h"
#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/deepskyinfo.h"
#include "vur/gcvsinfo.h"
#include "vur/objectinfo.h"
#include "vur/publishedstars.h"
#include "vur/tycho2text.h"

namespace qor::core {
class UiTexts;
}

namespace qor::info {

// One write of a panel cell (rows 0..33). A caption left unset keeps the row's default.
struct InfoCell {
    int row = 0;
    bool setCaption = false;
    QString caption;
    QString text;
    QString tip;
};

// What a builder produces, in the order it was written.
struct CatalogueInfo {
    QStringList detailLines;        // appended to the detail text, one line each
    QStringList otherItems;         // appended to the other-information text
    std::vector<InfoCell> cells;    // later writes of a row replace earlier ones
    std::vector<std::pair<int, std::int16_t>> colourGroups; // (row, InfoCellColourGroup)
    std::vector<std::pair<int, std::int16_t>> textStyles;   // (row, InfoCellTextStyle)
    // MsgRes2(first, second, error icon) when the look-up failed; 0 = none.
    int messageFirst = 0;
    std::int32_t messageSecond = 0;
    // A magnitude for the window's magnitude box (enabled), empty = leave it.
    QString magnitudeBox;
    // Shows the side panel's "+" beside the distance cell (cmdMoreDistanceInfo).
    bool moreDistanceButton = false;

    void line(const QString &text) { detailLines << text; }
    // A look-up the program's wiring always connects, found unconnected: said in the detail
    // text as a fault of the program, nothing invented.
    void unwired(const core::UiTexts &texts, const QString &catalogue)
    {
        line(core::UnwiredText(texts, catalogue, QStringLiteral(" : ")));
    }
    void other(const QString &text) { otherItems << text; }
    void cell(int row, const QString &text, const QString &tip) { cells.push_back({row, false, {}, text, tip}); }
    void cell(int row, const QString &caption, const QString &text, const QString &tip)
    {
        cells.push_back({row, true, caption, text, tip});
    }
};

// The chart object a builder reads: its designation bytes (Windows-1252), place and
// the catalogue's extra bytes.
struct InfoObject {
    char designation[24] = {};
    double rightAscension = 0.0;    // radians, J2000
    double declination = 0.0;
    std::uint8_t flags = 0;
    std::int32_t number = 0;
    std::int16_t attribute1 = 0;    // the first 16-bit value (a table index for 26 and 35)
    std::int16_t attribute2 = 0, attribute3 = 0, attribute4 = 0;
    float magnitude = -1000.0f;
    double thirdValue = 0.0;        // the 8-byte value after the second single

    static InfoObject from(const vur::ChartObject &o);
};

// The record of a Gliese (CNS3) star; texts without their NUL, -1000 = missing.
struct GlieseRecord {
    QString distanceReliability;
    float ra1950 = 0.0f, de1950 = 0.0f; // radians
    float properMotion = -1000.0f;      // mas/yr
    QString properMotionNote;
    float properMotionAngle = -1000.0f; // degrees
    float radialVelocity = -1000.0f;    // km/s
    QString radialVelocityNote;
    QString spectralType;
    float bv = -1000.0f, ub = -1000.0f, ri = -1000.0f;
    QString bvFlags[2], ubFlags[2], riFlags[2];
    float trigParallax = -1000.0f, trigParallaxError = 0.0f; // mas
    float parallax = -1000.0f, parallaxError = 0.0f;         // resultant, mas
    float absoluteMagnitude = 0.0f;
    QString absoluteMagnitudeNote, absoluteMagnitudeQuality;
    std::int16_t u = -1000, v = -1000, w = -1000; // km/s
    std::int32_t hd = -1000;
    QString dm, giclas, lhs;
};

// An asterism-list entry; sizes in radians, sizeB -1 for a single size, page -1 = none.
struct AsterismEntry {
    QString discoverer;
    double sizeA = 0.0, sizeB = -1.0;
    QString source;
    std::int16_t page = -1;
    QString comment;
};

// The outputs of InfoPpmxl (magnitudes -1000 or less = missing).
struct PpmxlRecord {
    float pmRa = 0, pmDec = 0, epochRa = 0, epochDec = 0; // mas/yr, years
    std::int16_t raError = 0, decError = 0;               // mas
    float pmRaError = 0, pmDecError = 0;
    float j = 0, jError = 0, h = 0, hError = 0, k = 0, kError = 0;
    float b1 = 0, b2 = 0, r1 = 0, r2 = 0, i = 0;
    QString surveys;
    std::int16_t observations = 0, flags = 0;
    std::int16_t recordKind = 0; // 1 full record, else short (blue, red, visual)
};

// The outputs of InfoCmc15 (deviations 0 or less and magnitudes -1000 or less = missing).
struct Cmc15Record {
    float raDeviation = 0, decDeviation = 0, magDeviation = 0;
    float r = 0, j = 0, h = 0, k = 0;
    std::int16_t epochDays = 0; // days after Julian day 2451264.0
    std::int16_t observations = 0, astrometric = 0, photometric = 0, photometricFlag = 0;
};

// The outputs of InfoLoneos read by its builder (magnitudes -1000 or less = missing).
struct LoneosRecord {
    QString coordinateSource, gsc;
    float v = 0, bv = 0, ub = 0, vr = 0, vi = 0;
    QString publication, comment;
};

// The outputs of InfoUcac1; no value is ever missing.
struct Ucac1Record {
    double ra = 0.0, dec = 0.0; // radians, J2000
    std::int16_t raError = 0, decError = 0, observations = 0; // mas, mas, count
    float epoch = 0.0f;
    float pmRa = 0, pmDec = 0, pmRaError = 0, pmDecError = 0; // mas/yr
    std::int16_t positions = 0;
};

// The outputs of InfoWDS read by its builder; texts without their NUL.
struct WdsRecord {
    QString discoverer, components, spectralType, notes, durchmusterung;
    std::int16_t firstYear = 0, lastYear = 0, measures = 0;       // 0 or below = none
    std::int16_t firstAngle = -1, lastAngle = -1;                 // degrees, below 0 = none
    float firstSeparation = -1.0f, lastSeparation = -1.0f;        // below 0 = none
    float secondaryMagnitude = -10.0f;                            // -10 or below = none
    std::int16_t pmRaPrimary = -1000, pmDecPrimary = -1000;       // mas/yr, -1000 or below = none
    std::int16_t pmRaSecondary = -1000, pmDecSecondary = -1000;
    std::int16_t pairs = 0;                                       // pairs with the same primary
};

// What InfoIAUMetorShower gives of a shower; its initial values stay when it finds none.
struct MeteorShowerRecord {
    QString name;
    double raMotion = 0.0, deMotion = 0.0; // degrees per day, -1000 or less = none
    double velocity = 0.0;                 // km/s, same sentinel
    QString parentBody;
};

// What SearchETDbyNum gives of an exoplanet-transit entry.
struct EtdRecord {
    QString constellation, firstMeasure, lastMeasure, lastChange;
    double epoch = 0.0;    // Julian day
    double duration = 0.0; // minutes
};

// The image-atlas entry the common section fetched for a catalogue-5 object (AtlasEntry):
// the Messier number (0 none) and the four texts.
struct AtlasEntryView {
    std::int16_t number = 0;
    QString name, otherName, comment, image;
};

// Library look-ups and formatting services; an unset look-up reports the catalogue's
// failure with the "not available yet" text.
struct CatalogueInfoServices {
    const core::UiTexts *texts = nullptr;
    QLocale locale;
    std::function<std::int16_t(std::int16_t, std::int32_t, float, float, vur::catalog::Ucac4Star &,
                               std::int32_t &)>
        infoUcac4 = vur::InfoUcac4;
    std::function<std::int16_t(std::int16_t, std::int16_t, std::int16_t, float, float, vur::Tycho2Record &,
                               std::int32_t &)>
        infoTycho2 = [](std::int16_t a, std::int16_t b, std::int16_t c, float ra, float de, vur::Tycho2Record &r,
                        std::int32_t &e) { return vur::InfoTycho2(a, b, c, ra, de, r, e); };
    // InfoUrat1 and InfoUcac3 (zone, running number), InfoUcac2 (catalogue number); place
    // in radians; 0 when found, else the error text number.
    std::function<std::int16_t(std::int16_t, std::int32_t, float, float, vur::catalog::Urat1Star &,
                               std::int32_t &)>
        infoUrat1 = vur::InfoUrat1;
    std::function<std::int16_t(std::int16_t, std::int32_t, float, float, vur::catalog::Ucac3Star &,
                               std::int32_t &)>
        infoUcac3 = vur::InfoUcac3;
    std::function<std::int16_t(std::int32_t, float, float, vur::catalog::Ucac2Star &, std::int32_t &)> infoUcac2 =
        vur::InfoUcac2;
    // NOMADcatalogType of the NOMAD folder (2 = short edition) and InfoNOMAD (zone,
    // running number, place); InfoUsnoB (place, source index, extraction folder: the
    // library's last chart folder when empty).
    QString nomadFolder, usnobFolder;
    std::function<std::int16_t(const QString &)> nomadCatalogType = [](const QString &folder) {
        return vur::NOMADcatalogType(folder.toUtf8().constData());
    };
    std::function<std::int16_t(std::int16_t, std::int32_t, float, float, vur::catalog::NomadStar &,
                               std::int32_t &)>
        infoNomad = vur::InfoNOMAD;
    std::function<std::int16_t(float, float, std::int32_t, const QString &, vur::catalog::UsnoBStar &,
                               std::int32_t &)>
        infoUsnoB = [](float ra, float de, std::int32_t index, const QString &folder, vur::catalog::UsnoBStar &s,
                       std::int32_t &e) { return vur::InfoUsnoB(ra, de, index, folder.toStdString(), s, e); };
    // InfoSac and InfoPgc by place (radians); the common name of a designation
    // (GetDeepSkyName) and a constellation's name in the form the settings choose (empty
    // when ConstellationName fails); unset: none.
    std::function<std::int16_t(float, float, vur::SacRecord &, std::int32_t &)> infoSac = vur::InfoSac;
    // InfoRngcic by place (radians, mode 0).
    std::function<std::int16_t(float, float, vur::RngcIcRecord &, std::int32_t &)> infoRngcic =
        [](float ra, float de, vur::RngcIcRecord &r, std::int32_t &e) { return vur::InfoRngcic(ra, de, 0, r, e); };
    // What the common section wrote before the builder runs: the text of cell 2 (the
    // designation) and, for catalogue 5, the atlas entry.
    QString designationCell;
    AtlasEntryView atlasEntry;
    std::function<std::int16_t(float, float, vur::PgcRecord &, std::int32_t &)> infoPgc = vur::InfoPgc;
    std::function<QString(const QString &)> deepSkyName;
    std::function<QString(std::int16_t)> constellationText;
    // The sexagesimal splits of the object information (ComputeRADetailsHp,
    // ComputeDEDetailsHp): hours, minutes, seconds of a right ascension; sign flag (1 =
    // negative), degrees, minutes, seconds of a declination. Unset (a fault of the
    // program's wiring): the value reads "Erreur interne : « … » n'est relié …".
    std::function<void(double, std::int16_t &, std::int16_t &, double &)> raDetailsHp;
    std::function<void(double, std::int16_t &, std::int16_t &, std::int16_t &, double &)> deDetailsHp;
    // InfoGliese: designation, place (radians); 0 when found, else the error text number.
    std::function<std::int16_t(const QString &, float, float, GlieseRecord &, std::int32_t &)> infoGliese;
    // The 1-based entries of the asterism table and the element-file names of the
    // artificial satellites; false when the index names no entry.
    std::function<bool(int, AsterismEntry &)> asterismEntry;
    std::function<bool(int, QString &)> satelliteFileName;
    // InfoIAUMetorShower over vur.met: the shower of the two reference values.
    std::function<void(int, int, MeteorShowerRecord &)> infoMeteorShower;
    // SearchETDbyNum over vur.etd: 0 when the entry was found.
    std::function<std::int16_t(int, EtdRecord &)> searchEtd;
    std::int16_t dateFormat = 0; // Date_format
    // InfoPpmxl: identifier text, place (radians); 0 when found, else the error text.
    std::function<std::int16_t(const QString &, float, float, PpmxlRecord &, std::int32_t &)> infoPpmxl;
    std::function<std::int16_t(const QString &, float, float, Cmc15Record &, std::int32_t &)> infoCmc15;
    std::function<std::int16_t(std::int32_t, float, float, Ucac1Record &, std::int32_t &)> infoUcac1;
    std::function<std::int16_t(const QString &, float, float, WdsRecord &, std::int32_t &)> infoWds;
    std::function<std::int16_t(const QString &, float, float, LoneosRecord &, std::int32_t &)> infoLoneos;
    // Gaia: the edition of the files (GetGaiaCatalogueType: 1 DR2, 2 EDR3), the source by
    // identifier and place (radians; InfoTrovik2 and InfoTrovik3e read the same record),
    // its variability (InfoTrovikVar: 1 listed, 0 not, negative a failure) and the
    // setting Staradv_trovikvar.
    std::function<std::int16_t()> gaiaCatalogueType;
    std::function<std::int16_t(const QString &, double, double, vur::catalog::GaiaStar &, std::int32_t &)> infoGaia;
    std::function<std::int16_t(const QString &, vur::catalog::GaiaVariability &, std::int32_t &)> infoTrovikVar;
    bool trovikVar = false;
    // InfoGCVS: designation (Windows-1252), place (radians); 0 when found.
    std::function<std::int16_t(const QString &, float, float, vur::GcvsRecord &, std::int32_t &)> infoGcvs =
        [](const QString &name, float ra, float de, vur::GcvsRecord &r, std::int32_t &e) {
            return vur::InfoGCVS(core::encodeWindows1252(name).constData(), ra, de, r, e);
        };
};

// A scaled integer of a catalogue record (millimagnitudes, 0.1 mas/yr...) as the text of
// the single nearest its decimal value: 9511 mmag reads "9,511" in French.
QString ScaledNumberText(std::int64_t value, double unitsPerOne, const QLocale &locale);

// The identifier of step 2: the 24 designation bytes read as Windows-1252, cut at the
// first NUL, nothing trimmed.
QString IdentifierText(const InfoObject &object);

// A position as "00h 00m 00.00s" and "+00° 00' 00.00\"" from the services' sexagesimal
// splits; the sign is "-" when negative, "+" from one degree north, none below one degree
// north. Unset splits (a fault of the program's wiring) read as one (core::UnwiredText).
QString CatalogueHms(const CatalogueInfoServices &services, double rightAscension);
QString CatalogueDms(const CatalogueInfoServices &services, double declination);

// Hands a result to the windows: lines to the detail text, items to the other
// information, cells in order, colours, then the message.
struct CatalogueInfoSink {
    std::function<void(const QString &)> appendLine;
    std::function<void(const QString &)> appendOther;
    std::function<void(const InfoCell &)> writeCell;
    std::function<void(int, std::int16_t)> setColourGroup;
    std::function<void(int, std::int16_t)> setTextStyle;
    std::function<void(int, std::int32_t)> showMessage;
};
void ApplyCatalogueInfo(const CatalogueInfo &info, const CatalogueInfoSink &sink);

// Catalogue 4; reads the object's flags byte as the entry kind.
CatalogueInfo BuildTycho2Information(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogues 33 (URAT1), 22 (UCAC3) and 15 (UCAC2 and its bright-star supplement).
CatalogueInfo BuildUrat1Information(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildUcac3Information(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildUcac2Information(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogues 18 (NOMAD) and 16 (USNO-B1.0; reads the object's flags byte and source
// index).
CatalogueInfo BuildNomadInformation(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildUsnoBInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogues 34 (SAC) and 21 (PGC): the record found by the object's place.
CatalogueInfo BuildSacInformation(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildPgcInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 28.
CatalogueInfo BuildUcac4Information(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogues 32 (CMC15) and 20 (Loneos): the identifier text passed whole.
CatalogueInfo BuildCmc15Information(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildLoneosInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 12; a failed look-up is silent.
CatalogueInfo BuildUcac1Information(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 11 (RNGC/IC): the record found by the object's place, the object's distance
// (its number, light-years) and the "+" beside the distance cell.
CatalogueInfo BuildRngcIcInformation(const InfoObject &object, const CatalogueInfoServices &services);
// Catalogue 5 (the image atlas): the services' atlas entry and the object's sizes.
CatalogueInfo BuildDEZuzivObjectInformation(const InfoObject &object, const CatalogueInfoServices &services);
// A distance in light-years as the deep-sky information writes it: " al" below 9,999,
// thousands (" kal") below a million, millions (" mal") above.
QString DistanceText(std::int32_t lightYears, const core::UiTexts &texts, const QLocale &locale);

// Catalogue 36 (Gaia DR2 or EDR3, with the EDR3 variability).
CatalogueInfo BuildGaiaInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 27.
CatalogueInfo BuildPpmxlInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 23 (double stars).
CatalogueInfo BuildWdsInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 19 (GCVS variable stars).
CatalogueInfo BuildGcvsInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 31 (nearby stars).
CatalogueInfo BuildGlieseInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogues 26 (asterisms) and 35 (artificial satellites): the entry whose 1-based
// index is the object's first 16-bit value.
CatalogueInfo BuildAsterismInformation(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildArtificialSatelliteInformation(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 30 (meteor-shower radiants), 24 (Be stars) and 25 (exoplanet transits): most
// values travel in the chart object's fields.
CatalogueInfo BuildMeteorShowerInformation(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildBeStarInformation(const InfoObject &object, const CatalogueInfoServices &services);
CatalogueInfo BuildExoplanetTransitInformation(const InfoObject &object, const CatalogueInfoServices &services);

} // namespace qor::info

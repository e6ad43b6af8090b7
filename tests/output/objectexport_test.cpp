// The object export's file: byte-exact against files written from the format's rules
// (tests/output/data, Windows-1252, CR LF, the French decimal comma), the band columns
// through a recording look-up, and the writing through a temporary file.
#include "core/messages.h"
#include "core/uitexts.h"
#include "output/export/objectexport.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace {

using namespace qor;
using output::BandKey;
using output::ExportInputs;

// An unreadable or empty file is reported by name here; otherwise it would appear as a long text
// difference, or even match an empty export.
QByteArray golden(const char *name)
{
    const QByteArray bytes = test::readFile(test::sourceDir() + QStringLiteral("/tests/output/data/") + QLatin1String(name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

vur::ChartObject object(std::int16_t kind, std::int16_t catalogue, double ra, double de, float magnitude,
                        const char *designation, std::int16_t attribute1 = 0, std::int16_t attribute2 = 0)
{
    vur::ChartObject o;
    o.Kind = kind;
    o.Catalogue = catalogue;
    o.RightAscension = ra;
    o.Declination = de;
    o.Magnitude = magnitude;
    o.Attribute1 = attribute1;
    o.Attribute2 = attribute2;
    // The copy stops at the size of the field, so a designation of 24 characters fills it without
    // a terminating zero. Code that reads the field cannot rely on finding one.
    std::memcpy(o.Designation, designation, std::min(std::strlen(designation), sizeof o.Designation));
    return o;
}

double hms(int h, int m, double s) { return vur::Hms2R(std::int16_t(h), std::int16_t(m), s); }
// The sign is passed on its own because a negative zero of degrees would be lost in an integer:
// dms(true, 0, 30, 0) is half a degree south.
double dms(bool negative, int d, int m, double s) { return vur::Dms2R(negative ? 1 : 0, std::int16_t(d), std::int16_t(m), s); }

core::OrbitalElementRecord element(const char *name, bool asteroid, bool shown, float x, float y, float ra, float de,
                                   float magnitude)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.ShowPosition = shown ? 1 : 0;
    // strncpy fills the rest of the field with zeros, but writes no terminator when the name takes
    // up the whole field.
    std::strncpy(r.Name.Bytes, name, sizeof r.Name.Bytes);
    r.X = x;
    r.Y = y;
    r.RA = ra;
    r.DE = de;
    r.Magnitude = magnitude;
    return r;
}

// Records every key asked for and answers the UCAC4 star 450-123456.
class RecordingBands : public output::BandLookup {
public:
    struct Call {
        std::int16_t catalogue;
        BandKey key;
        float ra, de;
    };
    std::vector<Call> calls;
    // True means that values has been filled; on false it is left untouched, and the export must
    // write its filler cells instead.
    bool lookUp(std::int16_t catalogue, const BandKey &key, float ra, float de, float *values) override
    {
        // Recorded before the star is checked, so refused keys can be examined too.
        calls.push_back({catalogue, key, ra, de});
        if (catalogue != 28 || key.zone != 450 || key.number != 123456)
            return false;
        const float v[10] = {12.5f, 12.75f, 11.002f, 10.9f, 10.85f, 20.0f, 13.1f, 12.9f, 12.7f, 12.6f};
        std::copy(v, v + 10, values);
        return true;
    }
};

// Holds the lists next to the inputs that use them. in.bands points at the bands member of this
// very object, so a copied Fixture would still refer to the look-up of the one it was copied from.
struct Fixture {
    std::vector<vur::ChartObject> objects;
    std::vector<core::OrbitalElementRecord> elements;
    ExportInputs in;
    RecordingBands bands;

    Fixture()
    {
        // Several rows sit on an edge: 23 h 59 m 59.6 s and 10° 59' 59.7" lie just below the next
        // unit, -0° 30' has its sign in no other part than the minutes, and one designation is
        // empty. The order counts as well, since it sets the order of the rows.
        objects = {
            object(0, 1, hms(5, 34, 31.94), dms(false, 22, 0, 52.1), 8.4f, "SAO 77168"),
            object(0, 2, hms(6, 1, 2.4), dms(true, 0, 30, 0), 12.5f, "    1234"),
            object(0, 2, hms(6, 10, 0), dms(false, 5, 0, 0), 14.25f, "1234500789", 0, 1),
            object(0, 28, hms(6, 0, 0.123), dms(false, 0, 0, 1.004), 13.37f, "450-123456"),
            object(0, 36, hms(12, 0, 1.2345678), dms(true, 0, 30, 15.7654321), 21.5f, "123456789012345678"),
            object(8, 11, hms(0, 42, 44.3), dms(false, 41, 16, 9), -1000.0f, "NGC 224"),
            object(24, 30, hms(3, 12, 0), dms(false, 57, 36, 0), 3.0f, "Pers\xe9ides"),
            object(25, 14, hms(23, 59, 59.6), dms(false, 10, 59, 59.7), 5.0f, ""),
            object(40, 99, hms(1, 0, 0), 0.0, 0.5f, "X-1"),
            object(22, 7, hms(2, 0, 0), dms(false, 12, 0, 0), -2.2f, "J", 4),
            object(22, 7, hms(2, 10, 0), dms(false, 12, 0, 0), -1000.0f, "Body12", 12),
            object(7, 13, hms(2, 0, 10), dms(false, 12, 0, 0), -1000.0f, "Sat1", 1),
            object(7, 13, hms(2, 0, 20), dms(false, 12, 0, 0), -1000.0f, "Sat7", 7),
            object(0, 3, hms(7, 0, 0.25), dms(false, 1, 2, 3.75), 15.1f, "0750-1234"),
        };
        in.objects = objects;
        // The field is centred on 6 h on the equator and is 60 degrees wide; the positions below
        // are chosen inside or far outside it.
        in.view.centreRA = hms(6, 0, 0);
        in.view.centreDE = 0.0;
        in.view.largerField = vur::D2R(60.0);
        // The frame a picture of the plane's units shows of a field 1 wide and 0.75 high.
        in.view.frame.top = -0.75f;
        // Just the top and bottom are set, and the sides keep the defaults of the structure. Top
        // is the smaller value.
        in.view.frame.bottom = 0.75f;
        const char *names[10] = {"Soleil", "Mercure", "Vénus", "Mars", "Jupiter", "Saturne", "Uranus", "Neptune",
                                 "Pluton", "Lune"};
        // At 12 h a body is 6 x 15 = 90 degrees from the centre at 6 h, and body 5 at 18 h is 180
        // degrees away. The Sun and the Moon are moved into the field after the loop, so these
        // lines must come first.
        for (int b = 0; b < 10; ++b) {
            in.bodyName[std::size_t(b)] = QString::fromUtf8(names[b]);
            // Every planet far from the field; body 5 opposite its centre.
            in.bodyRA[std::size_t(b)] = hms(b == 5 ? 18 : 12, 0, 0);
            in.bodyDE[std::size_t(b)] = 0.0;
            in.bodyMagnitude[std::size_t(b)] = 1.0;
        }
        in.bodyRA[0] = hms(6, 0, 0);
        // Half an hour is 7.5 degrees; with 10 degrees of declination the Moon stands about 12.5
        // degrees from the centre.
        in.bodyRA[9] = hms(6, 30, 0);
        in.bodyDE[9] = dms(false, 10, 0, 0);
        in.bodyMagnitude[9] = -12.7;
        // Ceres lies inside the frame but has ShowPosition 0. C/2020 F3 is one single-precision
        // step past the edge at 1, and Halley lies exactly on the top edge at -0.75 with no
        // magnitude.
        elements = {
            // On the frame's right edge (|x| = its half-width): written.
            element("(433) Eros", true, true, 1.0f, 0.0f, float(hms(6, 20, 0)), float(dms(false, 3, 0, 0)), 11.234f),
            element("(1) Ceres", true, false, 0.1f, 0.1f, float(hms(6, 2, 0)), 0.0f, 8.0f),
            element("C/2020 F3", false, true, 1.0000001f, 0.0f, float(hms(6, 20, 0)), 0.0f, 7.0f),
            element("1P/Halley", false, true, 0.2f, -0.75f, float(hms(5, 40, 0)), float(dms(true, 2, 0, 0)), -1000.0f),
        };
        in.elements = elements;
        // Kemble is near the centre in right ascension, while Cintre at 12 h is 90 degrees away.
        // The satellites follow the same pattern, with HST at 14 h being 120 degrees off.
        in.asterisms = {{QStringLiteral("Étoiles de Kemble"), hms(5, 50, 0), dms(false, 20, 0, 0)},
                        {QStringLiteral("Cintre"), hms(12, 0, 0), 0.0}};
        in.satellites = {{QStringLiteral("ISS (ZARYA)"), hms(6, 5, 0), 0.0},
                         {QStringLiteral("HST"), hms(14, 0, 0), 0.0}};
        // Two names only, so Sat7, whose index is 7, points past the table.
        in.naturalSatelliteNames = {QStringLiteral("Io"), QStringLiteral("Europe")};
        in.settings.displayAsterisms = 1;
        in.settings.displayArtificialSatellites = 1;
        in.settings.decimalSeparator = ',';
        in.bands = &bands;
    }
};

// The size is passed along, so a zero byte would not cut the text short before the comparison.
std::string text(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }

TEST(ObjectExport, GoldenFilesOfEachSeparatorHeaderAndBands)
{
    const core::UiTexts texts;
    const struct {
        const char *file;
        std::int16_t separator, header, bands;
    } rows[] = {
        {"export_blank_header.txt", 0, 1, 0},        {"export_comma_header_bands.txt", 1, 1, 1},
        {"export_tab.txt", 2, 0, 0},                 {"export_semicolon_bands.txt", 3, 0, 1},
        {"export_none_header_bands.txt", 7, 1, 1},
    };
    for (const auto &r : rows) {
        // A new Fixture for each row keeps settings and recorded calls from carrying over to the
        // next one.
        Fixture f;
        f.in.settings.separator = r.separator;
        f.in.settings.header = r.header;
        f.in.settings.magBands = r.bands;
        EXPECT_EQ(output::FormatFieldObjects(f.in, texts), text(golden(r.file))) << r.file;
    }
}

// The header setting is not touched before the first check, which therefore also shows that the
// header is on by default. With it off, the result is an empty string, without a stray line end.
TEST(ObjectExport, EmptyListWithEveryLayerOffIsTheHeaderAlone)
{
    const core::UiTexts texts;
    ExportInputs in;
    in.settings.solsysDisplay = 0;
    in.settings.solsysAc = 0;
    EXPECT_EQ(output::FormatFieldObjects(in, texts), "AD DE Type Mag Nom\r\n");
    in.settings.header = 0;
    EXPECT_EQ(output::FormatFieldObjects(in, texts), "");
}

TEST(ObjectExport, LayersOffLeaveTheirRowsOut)
{
    const core::UiTexts texts;
    Fixture f;
    f.in.settings.header = 0;
    f.in.settings.magBands = 0;
    f.in.settings.solsysDisplay = 0;
    f.in.settings.solsysAc = 2; // only 1 shows the asteroids and comets
    f.in.settings.displayAsterisms = 0;
    f.in.settings.displayArtificialSatellites = 0;
    const std::string out = output::FormatFieldObjects(f.in, texts);
    // The header is off, so the line count must equal the 14 chart objects. Planets and satellites
    // that are themselves in the chart list still get their rows; the switch acts on the bodies
    // supplied separately.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), long(f.objects.size()));
    for (const char *absent : {"Soleil", "Eros", "Halley", "Kemble", "ISS"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
}

// Checks how a designation becomes a look-up key. "123-004567" gives zone 123 and number 4567,
// "0845-0000002" is cut at its dash into 845 and 2, and PPMXL and CMC15 carry text instead of
// numbers. A designation that does not fit causes no call at all.
TEST(ObjectExport, BandKeysByCatalogue)
{
    struct Row {
        const char *name;
        std::int16_t catalogue;
        const char *designation;
        bool called;
        std::int16_t zone;
        std::int32_t number;
        const char *identifier;
    };
    const Row rows[] = {
        {"UCAC4 zone and number", 28, "450-123456", true, 450, 123456, ""},
        {"UCAC3 first 3 and last 6", 22, "123-004567", true, 123, 4567, ""},
        {"URAT1 as UCAC3", 33, "900-000001", true, 900, 1, ""},
        {"NOMAD split at the dash", 18, "0845-0000002", true, 845, 2, ""},
        {"NOMAD without a dash: filler, no call", 18, "08450000002", false, 0, 0, ""},
        {"NOMAD with two dashes", 18, "0845-00-02", false, 0, 0, ""},
        {"UCAC4 not numeric", 28, "4a0-123456", false, 0, 0, ""},
        {"UCAC4 too short", 28, "12345", false, 0, 0, ""},
        {"PPMXL second part", 27, "PPMXL-123456789", true, 0, 0, "123456789"},
        {"PPMXL whole", 27, "4056789012345", true, 0, 0, "4056789012345"},
        {"CMC15 whole", 32, "J000000.26+000015.1", true, 0, 0, "J000000.26+000015.1"},
    };
    const core::UiTexts texts;
    for (const Row &r : rows) {
        RecordingBands bands;
        // With a single object in the list, its catalogue is necessarily the one that selects the
        // band columns.
        const std::vector<vur::ChartObject> objects = {object(0, r.catalogue, 1.0, 0.5, 10.0f, r.designation)};
        ExportInputs in;
        in.objects = objects;
        in.bands = &bands;
        in.settings.header = 0;
        in.settings.solsysDisplay = 0;
        const std::string out = output::FormatFieldObjects(in, texts);
        // A fatal check, because calls.front() below needs at least one entry.
        ASSERT_EQ(bands.calls.size(), r.called ? 1u : 0u) << r.name;
        if (r.called) {
            const RecordingBands::Call &c = bands.calls.front();
            EXPECT_EQ(c.catalogue, r.catalogue) << r.name;
            EXPECT_EQ(c.key.zone, r.zone) << r.name;
            EXPECT_EQ(c.key.number, r.number) << r.name;
            EXPECT_EQ(c.key.identifier, r.identifier) << r.name;
            // Positions are stored as doubles but handed to the look-up as singles, hence the
            // single-precision comparison.
            EXPECT_FLOAT_EQ(c.ra, 1.0f) << r.name;
            EXPECT_FLOAT_EQ(c.de, 0.5f) << r.name;
        }
        if (r.catalogue == 28 && r.called)
            continue; // the look-up's own star: its values, tested below
        // Not found or no key: one "-" per band column.
        const int columns = output::BandCatalogueOf(r.catalogue)->columnCount;
        std::string filler;
        for (int i = 0; i < columns; ++i)
            filler += " -";
        EXPECT_NE(out.find("10" + filler + " "), std::string::npos) << r.name << ": " << out;
    }
}

TEST(ObjectExport, TheFirstBandCatalogueOfTheListDecides)
{
    const core::UiTexts texts;
    RecordingBands bands;
    // A Gaia star first: no band columns, even with UCAC4 stars after it.
    std::vector<vur::ChartObject> objects = {object(8, 11, 0.1, 0.1, 9.0f, "NGC 1"),
                                             object(0, 36, 0.2, 0.2, 18.0f, "1"),
                                             object(0, 28, 0.3, 0.3, 13.0f, "450-123456")};
    ExportInputs in;
    in.objects = objects;
    in.bands = &bands;
    in.settings.solsysDisplay = 0;
    std::string out = output::FormatFieldObjects(in, texts);
    // Cut at the first CR, this is the header line alone.
    EXPECT_EQ(out.substr(0, out.find('\r')), "AD DE Type Mag Nom");
    EXPECT_TRUE(bands.calls.empty());
    // The galaxy in front has no bands and is passed over, so Gaia, code 36, is chosen. The first
    // argument is the bands setting, and 0 and 2 both select nothing: just 1 turns the columns on.
    EXPECT_EQ(output::SelectBandCatalogue(1, objects), 36);
    EXPECT_EQ(output::SelectBandCatalogue(0, objects), 0);
    EXPECT_EQ(output::SelectBandCatalogue(2, objects), 0);

    // UCAC3 chosen (whatever the kind of its object): another catalogue's star, a galaxy
    // and the Sun each carry five "-" cells after their magnitude.
    objects = {object(8, 22, 0.1, 0.1, 9.0f, "001-000001"), object(0, 1, 0.2, 0.2, 5.0f, "SAO 1"),
               object(8, 11, 0.3, 0.3, 9.5f, "NGC 2")};
    // Assigned again because the list has been replaced; the inputs must describe the new objects.
    in.objects = objects;
    in.settings.solsysDisplay = 1;
    in.view.centreRA = 0.2;
    in.bodyRA[0] = 0.2;
    in.bodyName[0] = QStringLiteral("Soleil");
    // These bodies are 3.1 radians from the centre, almost opposite, so the Sun alone joins the
    // list.
    for (std::size_t b = 1; b < 10; ++b)
        in.bodyRA[b] = 3.3;
    out = output::FormatFieldObjects(in, texts);
    EXPECT_EQ(out.substr(0, out.find('\r')),
              "AD DE Type Magnitude Fit Model Mag Aperture Mag 2MASS J 2MASS H 2MASS K_s Nom");
    // The Sun's row has six dashes: its bodyMagnitude was not set, so its own magnitude is a dash,
    // followed by the five UCAC3 cells.
    for (const char *line : {" 5 - - - - - SAO 1\r\n", " 9,5 - - - - - NGC 2\r\n", " - - - - - - Soleil\r\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST(ObjectExport, BandValuesByFormatter)
{
    // NOMAD writes every value above -1000 (25.1 included); URAT1 writes "-" from 20 on.
    class Values : public output::BandLookup {
    public:
        // Accepts whatever key it gets, so the differences in the output come from the formatting
        // of each catalogue.
        bool lookUp(std::int16_t, const BandKey &, float, float, float *v) override
        {
            // The values surround both limits: -1000 against -999.5, and 20 against 19.99. The
            // tenth value reaches neither of the expected lines.
            const float values[10] = {25.1f, -1000.0f, 19.99f, 20.0f, 0.5f, -999.5f, 11.0f, 30.0f, 12.0f, 13.0f};
            std::copy(values, values + 10, v);
            return true;
        }
    } values;
    const core::UiTexts texts;
    // The leading 1 is the star's own magnitude. NOMAD then shows six columns, with a dash for
    // -1000 but 20 kept. URAT1 shows nine, where 25.1, 20 and 30 become dashes and -1000 is
    // written as a number.
    for (const auto &[catalogue, designation, expected] :
         {std::tuple{std::int16_t(18), "0001-0000001", " 1 25,1 - 19,99 20 0,5 -999,5 NOMAD 0001-0000001\r\n"},
          std::tuple{std::int16_t(33), "001-000001", " 1 - -1000 19,99 - 0,5 -999,5 11 - 12 URAT1 001-000001\r\n"}}) {
        const std::vector<vur::ChartObject> objects = {object(0, catalogue, 0.1, 0.1, 1.0f, designation)};
        ExportInputs in;
        in.objects = objects;
        in.bands = &values;
        in.settings.header = 0;
        in.settings.solsysDisplay = 0;
        const std::string out = output::FormatFieldObjects(in, texts);
        EXPECT_NE(out.find(expected), std::string::npos) << catalogue << ": " << out;
    }
}

TEST(ObjectExport, OutOfTableIndexesAndUnknownCodesTakeTheDesignation)
{
    const core::UiTexts texts;
    std::vector<vur::ChartObject> objects = {
        object(22, 7, 0.1, 0.1, 1.0f, "Corps", -1), object(7, 13, 0.1, 0.1, 1.0f, "Lune?", 2),
        object(16, 29, 0.1, 0.1, 1.0f, "Ext", 0),   object(16, 29, 0.1, 0.1, 1.0f, "Ext", 1),
        object(23, 26, 0.1, 0.1, 1.0f, "Ast"),      object(28, 35, 0.1, 0.1, 1.0f, "Sat"),
        object(-1, 0, 0.1, 0.1, 1.0f, "Z"),         object(0, 5, 0.1, 0.1, 1.0f, "atlas"),
        object(0, 14, 0.1, 0.1, 1.0f, "")};
    ExportInputs in;
    in.objects = objects;
    in.settings.header = 0;
    in.settings.solsysDisplay = 0;
    in.naturalSatelliteNames = {QStringLiteral("Io")};
    // One name for two "Ext" objects: attribute 1 takes it and attribute 0 keeps the designation,
    // so this index counts from 1.
    in.extendedObjectNames = {QStringLiteral("Nébuleuse de la Rosette")};
    const std::string out = output::FormatFieldObjects(in, texts);
    // The literal is split after \xe9 because the following "b" is also a hexadecimal digit and
    // would be read as part of the escape. The order matches the objects above; with no atlasName
    // set, the catalogue 5 star gives "KX-Atlas" and not its designation.
    const std::string expected[] = {"Corps", "Lune?", "Ext", "N\xe9" "buleuse de la Rosette", "Ast", "Sat",
                                    "Z", "KX-Atlas", "-"};
    // Walks through the output line by line and compares the end of each line, since the name is
    // the last field.
    std::size_t from = 0;
    for (const std::string &name : expected) {
        const std::size_t end = out.find("\r\n", from);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(from, end - from);
        EXPECT_EQ(line.substr(line.size() - name.size()), name) << line;
        from = end + 2;
    }
    EXPECT_NE(out.find("Inconnu"), std::string::npos);

    // The image atlas: the first non-empty of its three texts.
    objects = {object(0, 5, 0.1, 0.1, 1.0f, "")};
    in.objects = objects;
    // The object text is empty, so the second one, "12h", must be written and "img" ignored.
    in.atlasName = [](float, float, QString &object, QString &hour, QString &image) {
        object.clear();
        hour = QStringLiteral("12h");
        image = QStringLiteral("img");
        return true;
    };
    EXPECT_NE(output::FormatFieldObjects(in, texts).find(" 12h\r\n"), std::string::npos);
}

// A user catalogue keeps the bytes of its names, Windows-1252 or UTF-8: the export, a
// Windows-1252 file, writes both as the same Windows-1252 name.
TEST(ObjectExport, UserCatalogueNamesInEitherCodeAreWrittenInWindows1252)
{
    const core::UiTexts texts;
    std::vector<vur::ChartObject> objects = {object(12, 14, 0.1, 0.1, 4.0f, "N\xe9" "buleuse5"),
                                             object(12, 14, 0.1, 0.1, 4.0f, "N\xc3\xa9" "buleuse6")};
    ExportInputs in;
    in.objects = objects;
    in.settings.header = 0;
    in.settings.solsysDisplay = 0;
    const std::string out = output::FormatFieldObjects(in, texts);
    EXPECT_NE(out.find("N\xe9" "buleuse5\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("N\xe9" "buleuse6\r\n"), std::string::npos) << out;
    // This byte starts the UTF-8 form of é. No name in the list contains it as a Windows-1252
    // letter, so finding it would mean an unconverted name.
    EXPECT_EQ(out.find("\xc3"), std::string::npos) << "no UTF-8 byte in the file";
}

TEST(ObjectExportFile, WritesReplacesAndKeepsTheOldFileOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objets"));
    EXPECT_EQ(output::WriteExportFile(path, "a\r\n"), 0);
    // The second write goes to an existing file; its content "bb" is what the failed writes
    // further down must leave in place.
    EXPECT_EQ(output::WriteExportFile(path, "bb\r\n"), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("bb\r\n"));
    // Closed here because the same QFile is opened again after the failed writes, and opening an
    // open QFile fails.
    f.close();
    // A folder that does not exist: nothing is created.
    EXPECT_EQ(output::WriteExportFile(dir.filePath(QStringLiteral("none/objets.txt")), "x"), 6049);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));

    // A disk that fills up during the writing (the process's file-size limit): the old file
    // stays whole and no temporary file is left.
    // Large data are written at once, small ones when the file is completed.
    for (std::size_t size : {std::size_t(200000), std::size_t(100)}) {
        int failure = 0;
        {
            // The limit acts on the whole process, so it is confined to this block and the result
            // is checked after it ends. Both sizes, 200000 and 100, are far above 10.
            test::ScopedFileSizeLimit full(10);
            failure = output::WriteExportFile(path, std::string(size, 'x'));
        }
        EXPECT_EQ(failure, 6049) << size;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("bb\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("objets")});

    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    output::ExportInputs in;
    // WriteExportFile returns a code without showing anything, while this function turns the
    // failure into false and exactly one box.
    EXPECT_FALSE(output::ExportFieldObjects(dir.filePath(QStringLiteral("none/x.txt")), in, messages));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text,
              texts(6049) + core::kCrLf + dir.filePath(QStringLiteral("none/x.txt")) + core::kCrLf + texts(9305))
        << "the file named, and what happened";
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
}

} // namespace

// A varied list for the byte-for-byte comparison with tests/output/data/export_varied.txt:
// every kind and catalogue code (unknown ones too), negative declinations, seconds and
// magnitudes on or next to a rounding half, the poles, 24 h, magnitudes that take the
// exponent form, none or not a number, empty, blank and full 24-byte designations, and
// Windows-1252 bytes. Values come from the raw 32-bit draws of mt19937 (the same on every
// library), so the file never depends on the machine.
namespace {

// One generator feeds the whole list. Adding, removing or moving a draw shifts the values that
// follow, and the stored file would no longer match.
std::vector<vur::ChartObject> variedObjects()
{
    std::mt19937 random(62);
    // Dividing a 32-bit draw by 2 to the power 32 gives a value from 0 up to but not including 1.
    // The library's distribution classes are avoided because their results may differ between
    // implementations.
    const auto unit = [&random] { return double(random()) / 4294967296.0; };
    const float magnitudes[] = {0.0f,     -0.0f,     12.34565f, 9.999999f, 9.9999999f, 1e-4f,    9.99995e-5f,
                                1e-5f,    -1.5e-5f,  1e7f,      9999999.5f, 1234567.0f, -26.74f,  0.05f,
                                0.5f,     20.0f,     -1000.0f,  -999.99f,  std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), 3.0e38f, 1.0f / 3.0f, 2.5f, 0.125f,
                                1234568.5f, -2345676.5f, 1234567.5f, 0.015625f};
    const double halves[] = {0.5, 29.5, 59.5, 59.95, 59.995, 59.9999999, 0.05, 0.005, 0.00000005, 12.345, 30.0};
    const char *designations[] = {"",         "    1234",   "1234500789",  "450-123456",  "0001-0000001",
                                  "SAO 77168", "Pers\xe9ides", "123456789012345678901234", "X", "NGC 7000",
                                  "001-000001", "  "};
    std::vector<vur::ChartObject> out;
    for (int i = 0; i < 420; ++i) {
        const std::int16_t kind = std::int16_t(i % 3 == 0 ? 0 : int(random() % 32) - 1);       // -1 .. 30
        // The first 40 objects take the codes 0 to 39 in turn, so each of them occurs whatever the
        // draws give.
        const std::int16_t catalogue = std::int16_t(i < 40 ? i : int(random() % 40) - 1);   // -1 .. 38
        double ra = unit() * 2 * M_PI;
        double de = (unit() - 0.5) * M_PI;
        // One object in five takes its seconds from halves, in table order: i = 1 gets 0.5, i = 6
        // gets 29.5, and after 11 such objects the table starts again. Odd values of i put the
        // declination south.
        if (i % 5 == 1) {
            // A half (or just under one) at each number of decimals of the seconds.
            const double s = halves[std::size_t(i / 5) % std::size(halves)];
            ra = vur::Hms2R(std::int16_t(random() % 24), std::int16_t(random() % 60), s);
            de = vur::Dms2R(std::int16_t(i % 2), std::int16_t(random() % 90), std::int16_t(random() % 60), s);
        } else if (i % 53 == 2) {
            // For i = 2 this gives a right ascension just below zero and the south pole; for i =
            // 55 it gives a full turn and the north pole.
            ra = i % 2 ? 2 * M_PI : -1e-12;
            de = i % 2 ? M_PI / 2 : -M_PI / 2;
        }
        // Drawn even when a table value replaces it below, so the number of draws does not depend
        // on that choice.
        float magnitude = float(unit() * 40.0 - 10.0);
        // The table has 28 entries and 105 objects come here, so each entry is used at least three
        // times. For example, i = 75 takes entry 18, which is not a number.
        if (i % 4 == 3)
            magnitude = magnitudes[std::size_t(i / 4) % std::size(magnitudes)];
        else if (i % 4 == 2)
            magnitude = float(int(unit() * 4000) - 2000) / 100.0f + 0.005f; // next to a half at two decimals
        // The designation is drawn without regard to the catalogue, so many do not fit its pattern
        // and give no key. The first attribute runs from -2 to 11, which reaches outside the name
        // tables on both sides.
        vur::ChartObject o = object(kind, catalogue, ra, de, magnitude,
                                    designations[std::size_t(random() % std::size(designations))],
                                    std::int16_t(int(random() % 14) - 2), std::int16_t(random() % 2));
        out.push_back(o);
    }
    return out;
}

} // namespace

// Answers every star whose key could be made: values from its running number, with
// "missing" ones (-1000, 20 and over) among them.
class EveryStarBands : public output::BandLookup {
public:
    bool lookUp(std::int16_t, const BandKey &key, float, float, float *values) override
    {
        // Number 123456 leaves 3456 after the division by 4000, so without an identifier the base
        // is 34.56 - 10 = 24.56. An identifier adds its length, so keys made of text differ too.
        const float base = float(key.number % 4000) / 100.0f - 10.0f + float(key.identifier.size());
        // Column 3 is fixed at -1000 and column 5 at 25, the two kinds of missing value; the
        // others rise by 0.375 from the base.
        for (int i = 0; i < output::kMaxBandColumns; ++i)
            values[i] = i == 3 ? -1000.0f : i == 5 ? 20.0f + float(i) : base + float(i) * 0.375f;
        // Numbers that leave 3 after division by 7 count as not found, although values has been
        // filled by then; an export that used it anyway would differ from the stored file. 123456
        // leaves 4 and is found.
        return key.number % 7 != 3;
    }
};

TEST(ObjectExport, VariedListByteForByteAsWritten)
{
    const core::UiTexts texts;
    const std::vector<vur::ChartObject> objects = variedObjects();
    EveryStarBands bands;
    // The five outputs are joined in the order of the rows, so the stored file depends on that
    // order as well as on the settings.
    std::string all;
    // Each separator with either decimal separator; bands from the first band catalogue of
    // the list (UCAC4 450-123456 answers).
    const struct {
        std::int16_t separator, header, bands;
        char decimal;
    } rows[] = {{0, 1, 0, ','}, {1, 1, 1, '.'}, {2, 0, 0, '.'}, {3, 1, 1, ','}, {9, 0, 0, ','}};
    for (const auto &r : rows) {
        ExportInputs in;
        in.objects = objects;
        in.bands = &bands;
        in.settings.separator = r.separator;
        in.settings.header = r.header;
        in.settings.magBands = r.bands;
        in.settings.decimalSeparator = r.decimal;
        in.settings.solsysDisplay = 0;
        // Two satellite names, one extended object and one body name are given, so most attributes
        // drawn for the list point to an empty or absent name.
        in.naturalSatelliteNames = {QStringLiteral("Io"), QStringLiteral("Europe")};
        in.extendedObjectNames = {QStringLiteral("Nébuleuse de la Rosette")};
        in.bodyName[4] = QStringLiteral("Jupiter");
        all += output::FormatFieldObjects(in, texts);
    }
    EXPECT_EQ(all, text(golden("export_varied.txt")));
}

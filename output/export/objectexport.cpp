#include "output/export/objectexport.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "output/export/numberbytes.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qor::output {

namespace {

// UI texts of the Type column by ObjectKind 0..28 (0 is decided by catalogue).
constexpr int kKindTypeText[29] = {20,   21,   22,   23,   24,   25,   26,   27,   28,   29,
                                   30,   31,   32,   33,   34,   35,   36,   37,   38,   39,
                                   40,   41,   395,  6980, 7810, 8429, 8559, 8560, 8762};
constexpr int kUnknownTypeText = 41;

// Name prefixes of the catalogues whose name is a prefix and the designation.
struct NamePrefix {
    std::int16_t catalogue;
    int text;
};
constexpr NamePrefix kNamePrefixes[] = {{4, 5882},  {12, 5883}, {15, 5881}, {17, 6140}, {18, 8294},
                                        {19, 6344}, {20, 6426}, {22, 6739}, {23, 6827}, {27, 7118},
                                        {28, 7227}, {31, 7935}, {32, 8237}, {33, 8487}, {36, 8794}};

// Decimals of the seconds of a star by catalogue: 0 for "00", 1 for "00.0", 2 for "00.00",
// 7 for Gaia's "00.0000000".
int starSecondsDecimals(std::int16_t catalogue)
{
    switch (catalogue) {
    case 1: case 2: case 14: case 23: case 24: case 25: case 31: return 0;
    case 19: case 20: return 1;
    case 36: return 7;
    default: return 2;
    }
}

std::string_view designationOf(const vur::ChartObject &o)
{
    const void *nul = std::memchr(o.Designation, 0, sizeof o.Designation);
    return {o.Designation, nul ? std::size_t(static_cast<const char *>(nul) - o.Designation) : sizeof o.Designation};
}

std::string ansi(const QString &text)
{
    const QByteArray b = core::encodeWindows1252(text);
    return std::string(b.constData(), std::size_t(b.size()));
}

class Writer {
public:
    Writer(const ExportInputs &in, const core::UiTexts &texts)
        : m_in(in), m_sep(ExportSeparator(in.settings.separator)), m_dec(in.settings.decimalSeparator),
          m_bands(SelectBandCatalogue(in.settings.magBands, in.objects), m_sep, m_dec, in.bands)
    {
        for (int k = 0; k < 29; ++k)
            m_kindType[std::size_t(k)] = ansi(texts(kKindTypeText[k]));
        m_unknown = ansi(texts(kUnknownTypeText));
        m_star = ansi(texts(20));
        m_nonStellar = ansi(texts(161));
        m_beStar = ansi(texts(6894));
        m_exoplanetStar = ansi(texts(6946));
        m_usnoA = ansi(texts(332));
        for (const NamePrefix &p : kNamePrefixes)
            m_prefix[std::size_t(p.catalogue)] = ansi(texts(p.text));
        m_solarSystem = ansi(texts(6057));
        m_asteroid = ansi(texts(6058));
        m_comet = ansi(texts(6059));
        m_asterism = ansi(texts(6985));
        m_satellite = ansi(texts(8761));
        m_header = ansi(texts(6051)) + m_sep + ansi(texts(6052)) + m_sep + ansi(texts(6053)) + m_sep +
                   m_bands.header(ansi(texts(6054))) + m_sep + ansi(texts(6055));
        for (std::size_t b = 0; b < 10; ++b)
            m_bodyName[b] = ansi(in.bodyName[b]);
    }

    std::string run()
    {
        std::string out;
        out.reserve(m_in.objects.size() * 96 + 4096);
        if (m_in.settings.header != 0)
            line(out, m_header);
        for (const vur::ChartObject &o : m_in.objects)
            objectLine(out, o);
        const ExportSettings &s = m_in.settings;
        if (s.solsysDisplay != 0)
            for (std::size_t b = 0; b < 10; ++b)
                if (inField(m_in.bodyRA[b], m_in.bodyDE[b])) {
                    std::string mag;
                    if (b == 0)
                        mag = "-";
                    else
                        AppendFixed(mag, m_in.bodyMagnitude[b], 2, 1, m_dec);
                    groupLine(out, m_in.bodyRA[b], m_in.bodyDE[b], m_solarSystem, mag, m_bodyName[b]);
                }
        if (s.solsysAc == 1)
            for (const core::OrbitalElementRecord &r : m_in.elements) {
                if (r.ShowPosition != 1 || std::fabs(r.X) > m_in.view.aspectX || std::fabs(r.Y) > m_in.view.aspectY)
                    continue;
                // A magnitude the element database could not compute (-1000) reads "-", as
                // in the chart objects' column.
                std::string mag;
                if (r.Magnitude <= -1000.0f)
                    mag = "-";
                else
                    AppendFixed(mag, double(r.Magnitude), 2, 1, m_dec);
                const void *nul = std::memchr(r.Name.Bytes, 0, sizeof r.Name.Bytes);
                const std::string name(r.Name.Bytes, nul ? static_cast<const char *>(nul) - r.Name.Bytes
                                                          : std::ptrdiff_t(sizeof r.Name.Bytes));
                groupLine(out, double(r.RA), double(r.DE), r.IsAsteroid == 1 ? m_asteroid : m_comet, mag, name);
            }
        if (s.displayAsterisms == 1)
            for (const ExportPlace &p : m_in.asterisms)
                if (inField(p.ra, p.de))
                    groupLine(out, p.ra, p.de, m_asterism, "-", ansi(p.name));
        if (s.displayArtificialSatellites == 1)
            for (const ExportPlace &p : m_in.satellites)
                if (inField(p.ra, p.de))
                    groupLine(out, p.ra, p.de, m_satellite, "-", ansi(p.name));
        return out;
    }

private:
    static void line(std::string &out, std::string_view text)
    {
        out += text;
        out += "\r\n";
    }

    // The inclusive visibility test of the row groups.
    bool inField(double ra, double de) const
    {
        const ExportView &v = m_in.view;
        double x = 0, y = 0;
        if (vur::Equa2XY(ra, de, v.centreRA, v.centreDE, v.largerField, v.rotation, v.mirrorBits, x, y) != 0)
            return false;
        return std::fabs(x) <= v.aspectX && std::fabs(y) <= v.aspectY;
    }

    void appendSeconds(std::string &out, double seconds, int decimals) const
    {
        // The library rounded the seconds to `decimals` places with its carries: their
        // text is exact at that many places.
        AppendFixed(out, seconds, decimals, 2, m_dec);
    }

    void appendCoordinates(std::string &out, double ra, double de, int decimals) const
    {
        vur::RADetailsHp r;
        r.RA = ra;
        vur::ComputeRADetailsHp(r, std::int16_t(decimals));
        AppendPadded(out, r.Hours, 2);
        out.push_back('h');
        AppendPadded(out, r.Minutes, 2);
        out.push_back('m');
        appendSeconds(out, r.Seconds, decimals);
        out.push_back('s');
        out += m_sep;
        vur::DEDetailsHp d;
        d.DE = de;
        vur::ComputeDEDetailsHp(d, std::int16_t(decimals));
        out.push_back(d.Sign == 1 ? '-' : '+');
        AppendPadded(out, d.Degrees, 2);
        out.push_back('\xB0'); // degree sign in Windows-1252
        AppendPadded(out, d.Minutes, 2);
        out.push_back('\'');
        appendSeconds(out, d.Seconds, decimals);
        out.push_back('"');
        out += m_sep;
    }

    void groupLine(std::string &out, double ra, double de, const std::string &type, std::string_view magnitude,
                   std::string_view name) const
    {
        appendCoordinates(out, ra, de, 0);
        out += type;
        out += m_sep;
        out += magnitude;
        out += m_bands.filler();
        out += m_sep;
        out += name;
        out += "\r\n";
    }

    const std::string &typeOf(const vur::ChartObject &o) const
    {
        if (o.Kind == 0) {
            switch (o.Catalogue) {
            case 23: return m_kindType[4]; // "Etoile multiple"
            case 24: return m_beStar;
            case 25: return m_exoplanetStar;
            case 2: return o.Attribute2 == 1 ? m_nonStellar : m_star;
            default: return m_star;
            }
        }
        if (o.Kind < 0 || o.Kind > 28)
            return m_unknown;
        return m_kindType[std::size_t(o.Kind)];
    }

    void appendTableName(std::string &out, const QStringList &names, int index, std::string_view designation) const
    {
        if (index >= 0 && index < names.size())
            out += ansi(names.at(index));
        else
            out += designation;
    }

    void appendName(std::string &out, const vur::ChartObject &o) const
    {
        const std::string_view d = designationOf(o);
        switch (o.Catalogue) {
        case 1: case 6: case 11: case 16: case 21: case 34:
            out += d;
            return;
        case 2:
            if (d.substr(0, 4) == "    ") {
                out += "GSC";
            } else {
                out += "GSC ";
                if (d.size() > 5)
                    out += d.substr(5);
            }
            return;
        case 3:
            out += m_usnoA;
            return;
        case 5: {
            QString object, hour, image;
            if (m_in.atlasName && m_in.atlasName(float(o.RightAscension), float(o.Declination), object, hour, image)) {
                for (const QString *t : {&object, &hour, &image})
                    if (!t->isEmpty()) {
                        out += ansi(*t);
                        return;
                    }
            }
            out += "KX-Atlas";
            return;
        }
        case 7:
            if (o.Attribute1 >= 0 && o.Attribute1 <= 9)
                out += m_bodyName[std::size_t(o.Attribute1)];
            else
                out += d;
            return;
        case 8: case 9: case 10:
            out.push_back('-');
            return;
        case 13:
            appendTableName(out, m_in.naturalSatelliteNames, o.Attribute1, d);
            return;
        case 14: case 24: case 25:
            if (d.empty())
                out.push_back('-');
            else
                out += d;
            return;
        case 29:
            appendTableName(out, m_in.extendedObjectNames, o.Attribute1 - 1, d);
            return;
        default:
            break;
        }
        if (o.Catalogue > 0 && o.Catalogue < 37 && !m_prefix[std::size_t(o.Catalogue)].empty()) {
            out += m_prefix[std::size_t(o.Catalogue)];
            out += d;
            return;
        }
        // Catalogues without a name rule (asterisms 26, meteor showers 30, artificial
        // satellites 35, unknown codes): the designation, as for user objects.
        out += d;
    }

    void objectLine(std::string &out, const vur::ChartObject &o) const
    {
        const int decimals = o.Kind == 0 ? starSecondsDecimals(o.Catalogue) : 0;
        appendCoordinates(out, o.RightAscension, o.Declination, decimals);
        out += typeOf(o);
        out += m_sep;
        if (o.Kind == 24 || o.Kind == 25) {
            out.push_back('-');
            out += m_bands.filler();
        } else {
            if (o.Magnitude > -1000.0f)
                AppendSingleText(out, o.Magnitude, m_dec);
            else
                out.push_back('-');
            m_bands.appendCells(out, o);
        }
        out += m_sep;
        appendName(out, o);
        out += "\r\n";
    }

    const ExportInputs &m_in;
    std::string m_sep;
    char m_dec;
    BandColumns m_bands;
    std::array<std::string, 29> m_kindType;
    std::array<std::string, 37> m_prefix;
    std::array<std::string, 10> m_bodyName;
    std::string m_unknown, m_star, m_nonStellar, m_beStar, m_exoplanetStar, m_usnoA;
    std::string m_solarSystem, m_asteroid, m_comet, m_asterism, m_satellite, m_header;
};

} // namespace

std::string ExportSeparator(std::int16_t value)
{
    switch (value) {
    case 0: return " ";
    case 1: return ", ";
    case 2: return "\t";
    case 3: return "; ";
    default: return {};
    }
}

std::string FormatFieldObjects(const ExportInputs &inputs, const core::UiTexts &texts)
{
    return Writer(inputs, texts).run();
}

int WriteExportFile(const QString &path, const std::string &bytes)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered: a short write (a full disk) is seen by the write itself; written from a
    // buffer at the commit, it would go unnoticed and the file be cut.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 6049;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        file.commit();
        return 6049;
    }
    // The data reach the disk at the commit too: only a failed rename means that the old
    // file could not be replaced.
    if (!file.commit())
        return existed && file.error() == QFileDevice::RenameError ? 6048 : 6049;
    return 0;
}

bool ExportFieldObjects(const QString &path, const ExportInputs &inputs, core::Messages &messages)
{
    const int failure = WriteExportFile(path, FormatFieldObjects(inputs, messages.texts()));
    if (failure != 0)
        messages.MsgRes(failure, -1);
    return failure == 0;
}

} // namespace qor::output

/*
 * Turns the objects of a chart into separated lines of Windows-1252 text and saves them as one
 * file. ExportFieldObjects has FormatFieldObjects build the whole text in memory through a Writer,
 * then passes the bytes to WriteExportFile and reports a failure as a message. The Writer encodes
 * its fixed texts once and works out the largest room a line needs, then writes the header, the
 * chart objects and the optional row groups in that order. Lines are written through a raw pointer
 * into a ByteBuffer: each step advances it, and nothing counts as written until commit. Steps of
 * unbounded length must therefore ask for fresh room.
 */
#include "output/export/objectexport.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "output/export/numberbytes.h"
#include "vur/objectinfo.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>
#include "core/fileio.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qor::output {

namespace {

// UI texts of the Type column by ObjectKind 0..28 (0 is decided by catalogue).
constexpr int kKindTypeText[29] = {20,   21,   22,   23,   24,   25,   26,   27,   28,   29,
                                   30,   31,   32,   33,   34,   35,   36,   37,   38,   39,
                                   40,   41,   395,  6980, 7810, 8429, 8559, 8560, 8762};
// The same text as kind 21, shown for kinds outside 0..28.
constexpr int kUnknownTypeText = 41;

// Name prefixes of the catalogues whose name is a prefix and the designation.
struct NamePrefix {
    // Used directly as the index into the Writer's 37 prefix slots, so a code must stay within
    // 0..36; a higher one needs a larger array and a wider range test in writeName.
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
    // Asked for objects of kind 0; objectLine gives the other kinds whole seconds. The result
    // serves right ascension and declination alike.
    switch (catalogue) {
    case 1: case 2: case 14: case 23: case 24: case 25: case 31: return 0;
    case 19: case 20: return 1;
    case 36: return 7;
    default: return 2;
    }
}

std::string_view designationOf(const vur::ChartObject &o)
{
    // A designation may fill all 24 bytes without a NUL, hence the bounded search. The view points
    // into the object and is valid as long as the object is.
    const void *nul = std::memchr(o.Designation, 0, sizeof o.Designation);
    return {o.Designation, nul ? std::size_t(static_cast<const char *>(nul) - o.Designation) : sizeof o.Designation};
}

std::string ansi(const QString &text)
{
    // The size is taken from the encoded bytes, so it counts bytes of the file and not UTF-16
    // units.
    const QByteArray b = core::encodeWindows1252(text);
    return std::string(b.constData(), std::size_t(b.size()));
}

// The file's bytes, written in place: a line asks for its room, writes through a pointer
// and hands back where it ended. The text grows by zero-filled steps (each filled while
// still in the cache, then written over) inside the capacity reserved at the start.
class ByteBuffer {
public:
    // Reserves capacity without giving the text a size; the estimate may be too low, and room()
    // then lets the string reallocate.
    explicit ByteBuffer(std::size_t expected) { m_bytes.reserve(expected); }
    // At least `room` bytes free at the returned pointer.
    char *room(std::size_t room)
    {
        // Free space is counted from m_used, not from the string's size, because the tail is zero
        // fill waiting to be overwritten. The resize may move the bytes, so a pointer from an
        // earlier call is dead afterwards: commit before asking again.
        if (m_bytes.size() - m_used < room)
            m_bytes.resize(m_used + std::max(room, kStep));
        return m_bytes.data() + m_used;
    }
    // The end must derive from the pointer of the latest room() call and lie within the room asked
    // for; neither is checked here.
    void commit(const char *end) { m_used = std::size_t(end - m_bytes.data()); }
    void append(std::string_view text)
    {
        // Asking for room may move the buffer, so the text must not be a view into this same
        // buffer.
        char *p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        commit(p + text.size());
    }
    std::string take()
    {
        // Cuts off the zero fill behind the last committed byte, which would otherwise end up in
        // the file. The buffer is spent after this, since m_used is not reset.
        m_bytes.resize(m_used);
        return std::move(m_bytes);
    }

private:
    static constexpr std::size_t kStep = 256 * 1024;
    std::string m_bytes;
    std::size_t m_used = 0;
};

// A text copied into lines many times: a short one is kept padded to a fixed width, so
// that its copy is a few fixed moves whatever its length (the line's room allows for it).
class LineText {
public:
    static constexpr std::size_t kPadded = 32;
    LineText() = default;
    explicit LineText(std::string text) : m_text(std::move(text))
    {
        // A text longer than 32 bytes is kept here only in part; write() then copies from m_text
        // instead.
        std::memcpy(m_padded, m_text.data(), std::min(m_text.size(), kPadded));
    }
    std::size_t size() const { return m_text.size(); }
    // What write() may touch, not how far it advances: the separator ", " has size 2 but needs 32
    // bytes of room. Sum this, never size(), when reserving a line.
    std::size_t room() const { return std::max(m_text.size(), kPadded); }
    const std::string &text() const { return m_text; }
    char *write(char *p) const
    {
        // The padding lands behind the text and is overwritten by the next field or left outside
        // the commit. For ", " 32 bytes are copied and the pointer moves by 2.
        if (m_text.size() <= kPadded)
            std::memcpy(p, m_padded, kPadded);
        else
            std::memcpy(p, m_text.data(), m_text.size());
        return p + m_text.size();
    }

private:
    std::string m_text;
    char m_padded[kPadded] = {};
};

class Writer {
public:
    // Keeps a reference to the inputs, so they must outlive the Writer. The initialisers build on
    // each other: the band columns take the separator and decimal sign, and the filler comes from
    // the band columns.
    Writer(const ExportInputs &in, const core::UiTexts &texts)
        : m_in(in), m_sep(ExportSeparator(in.settings.separator)), m_dec(in.settings.decimalSeparator),
          m_bands(SelectBandCatalogue(in.settings.magBands, in.objects), m_sep.text(), m_dec, in.bands),
          m_filler(m_bands.filler())
    {
        for (int k = 0; k < 29; ++k)
            m_kindType[std::size_t(k)] = LineText(ansi(texts(kKindTypeText[k])));
        m_unknown = LineText(ansi(texts(kUnknownTypeText)));
        m_star = LineText(ansi(texts(20)));
        m_nonStellar = LineText(ansi(texts(161)));
        m_beStar = LineText(ansi(texts(6894)));
        m_exoplanetStar = LineText(ansi(texts(6946)));
        m_usnoA = LineText(ansi(texts(332)));
        // Slots of catalogues missing from the table stay empty, and writeName reads a size of
        // zero as having no prefix.
        for (const NamePrefix &p : kNamePrefixes)
            m_prefix[std::size_t(p.catalogue)] = LineText(ansi(texts(p.text)));
        // Plain strings suffice for the row groups, as groupLine appends them with their own room
        // instead of writing them through the line pointer.
        m_solarSystem = ansi(texts(6057));
        m_asteroid = ansi(texts(6058));
        m_comet = ansi(texts(6059));
        m_asterism = ansi(texts(6985));
        m_satellite = ansi(texts(8761));
        const std::string &sep = m_sep.text();
        // Must follow the column order of objectLine and groupLine: two coordinates, type,
        // magnitude with its band columns, name. With three band columns the header has 5 + 3 = 8
        // titles.
        m_header = ansi(texts(6051)) + sep + ansi(texts(6052)) + sep + ansi(texts(6053)) + sep +
                   m_bands.header(ansi(texts(6054))) + sep + ansi(texts(6055));
        for (std::size_t b = 0; b < 10; ++b)
            m_bodyName[b] = LineText(ansi(in.bodyName[b]));

        // The room of a chart object's line, but for the names of the lists and the image
        // atlas and the band cells, which ask for theirs.
        std::size_t type = std::max({m_unknown.room(), m_star.room(), m_nonStellar.room(), m_beStar.room(),
                                     m_exoplanetStar.room()});
        for (const LineText &t : m_kindType)
            type = std::max(type, t.room());
        // The 32 bytes before the designation cover the short literals of writeName, such as "GSC
        // " and "KX-Atlas". A new literal longer than that must raise this figure.
        std::size_t name = std::max<std::size_t>(m_usnoA.room(), 32 + sizeof(vur::ChartObject::Designation));
        for (const LineText &t : m_prefix)
            name = std::max(name, t.room() + sizeof(vur::ChartObject::Designation));
        for (const LineText &t : m_bodyName)
            name = std::max(name, t.room());
        // Worst case of everything written between two room() calls. The coordinates take 2 * (2 *
        // 26 + 332 + 8) = 784 bytes; the four separators are those after each coordinate, after
        // the type and before the name. The last 16 cover single characters and the line end. A
        // field added to a line must be added here, or the pointer can run past the buffer.
        m_lineRoom = 2 * (2 * PaddedRoom(2) + FixedTextRoom(2) + 8) + 4 * m_sep.room() + type + kSingleTextRoom +
                     m_filler.room() + name + 16;
    }

    std::string run()
    {
        // An estimate of 72 bytes a line, which only saves reallocations: 1000 objects reserve
        // 76096 bytes.
        ByteBuffer out(m_in.objects.size() * 72 + 4096);
        if (m_in.settings.header != 0) {
            out.append(m_header);
            out.append("\r\n");
        }
        for (const vur::ChartObject &o : m_in.objects)
            objectLine(out, o);
        const ExportSettings &s = m_in.settings;
        // Any non-zero value switches this group on, while the three groups below need exactly 1.
        if (s.solsysDisplay != 0)
            for (std::size_t b = 0; b < 10; ++b)
                if (inField(m_in.bodyRA[b], m_in.bodyDE[b])) {
                    // Body 0 gets "-" for its magnitude. The others get two fixed decimals, so 8.5
                    // reads "8.50" here but "8.5" in a chart object's line, where trailing zeros
                    // are dropped.
                    std::string mag;
                    if (b == 0)
                        mag = "-";
                    else
                        AppendFixed(mag, m_in.bodyMagnitude[b], 2, 1, m_dec);
                    groupLine(out, m_in.bodyRA[b], m_in.bodyDE[b], m_solarSystem, mag, m_bodyName[b].text());
                }
        if (s.solsysAc == 1)
            for (const core::OrbitalElementRecord &r : m_in.elements) {
                // Elements carry their own chart position, so it is tested against the frame
                // directly instead of going through inField.
                if (r.ShowPosition != 1 || !m_in.view.frame.contains(r.X, r.Y))
                    continue;
                // A magnitude the element database could not compute (-1000) reads "-", as
                // in the chart objects' column.
                std::string mag;
                if (r.Magnitude <= -1000.0f)
                    mag = "-";
                else
                    AppendFixed(mag, double(r.Magnitude), 2, 1, m_dec);
                // The name without what follows its NUL or pads it (a name added by hand).
                const std::string name(r.Name.Bytes, std::size_t(vur::ACNameShownLength(r.Name.Bytes)));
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
        return out.take();
    }

private:
    // The inclusive visibility test of the row groups.
    bool inField(double ra, double de) const
    {
        // The coordinates are parameters by value, so refraction cannot alter the ones the caller
        // writes into the line. A non-zero projection result rejects the place before x and y are
        // used.
        const ExportView &v = m_in.view;
        double x = 0, y = 0;
        v.refraction.refract(ra, de);
        if (vur::Equa2XY(ra, de, v.centreRA, v.centreDE, v.largerField, v.rotation, v.mirrorBits, x, y) != 0)
            return false;
        return v.frame.contains(float(x), float(y));
    }

    static char *writeTwoDigits(char *p, std::int64_t value)
    {
        // The two-digit path holds for 0..99 only; beyond that a digit would leave '0'..'9', so
        // WritePadded takes over and 123 gives "123".
        if (value < 0 || value > 99)
            return WritePadded(p, value, 2);
        p[0] = char('0' + value / 10);
        p[1] = char('0' + value % 10);
        return p + 2;
    }

    // The seconds rounded once to `decimals` places with their carries (as the object
    // information shows them), written from the split's own digits.
    char *writeSeconds(char *p, const vur::SexagesimalParts &parts, int decimals) const
    {
        p = writeTwoDigits(p, parts.seconds);
        if (decimals > 0) {
            *p++ = m_dec;
            // The fraction is an integer count of the last decimal place and needs its leading
            // zeros: seconds 7 and fraction 5 at two decimals give "07.05", not "07.5".
            p = WritePadded(p, parts.fraction, decimals);
        }
        return p;
    }

    char *writeCoordinates(char *p, double ra, double de, int decimals) const
    {
        decimals = std::clamp(decimals, 0, 9);
        // Radians to seconds of time: pi is 12 hours, or 43200 seconds, so pi/2 gives 21600 and
        // reads 06h00m00s.
        const vur::SexagesimalParts r = vur::SplitSexagesimalSeconds(ra * (43200.0 / M_PI), vur::SexagesimalField::Second,
                                                                     decimals, 24, vur::SexagesimalHalves::AwayFromZero);
        p = writeTwoDigits(p, r.whole);
        *p++ = 'h';
        p = writeTwoDigits(p, r.minutes);
        *p++ = 'm';
        p = writeSeconds(p, r, decimals);
        *p++ = 's';
        p = m_sep.write(p);
        // Radians to arc seconds: pi is 180 degrees, or 648000, so pi/4 gives 162000 and reads
        // +45°00'00". The sign is written from the split's flag because the degrees alone would
        // lose it between 0 and -1 degree.
        const vur::SexagesimalParts d = vur::SplitSexagesimalSeconds(de * (648000.0 / M_PI), vur::SexagesimalField::Second,
                                                                     decimals, 0, vur::SexagesimalHalves::AwayFromZero);
        *p++ = d.negative ? '-' : '+';
        p = writeTwoDigits(p, d.whole);
        *p++ = '\xB0'; // degree sign in Windows-1252
        p = writeTwoDigits(p, d.minutes);
        *p++ = '\'';
        p = writeSeconds(p, d, decimals);
        *p++ = '"';
        // The separator after the declination is included, so callers go straight on with the
        // type.
        return m_sep.write(p);
    }

    void groupLine(ByteBuffer &out, double ra, double de, const std::string &type, std::string_view magnitude,
                   std::string_view name) const
    {
        // The coordinates are committed before the first append, which may move the buffer. The
        // filler after the magnitude keeps these rows in step with the header when band columns
        // exist.
        out.commit(writeCoordinates(out.room(m_lineRoom), ra, de, 0));
        out.append(type);
        out.append(m_sep.text());
        out.append(magnitude);
        out.append(m_filler.text());
        out.append(m_sep.text());
        out.append(name);
        out.append("\r\n");
    }

    const LineText &typeOf(const vur::ChartObject &o) const
    {
        // For kind 0 the catalogue decides. Catalogue 2 also looks at Attribute2, where 1 means
        // the non-stellar text.
        if (o.Kind == 0) {
            switch (o.Catalogue) {
            case 23: return m_kindType[4]; // "Etoile multiple"
            case 24: return m_beStar;
            case 25: return m_exoplanetStar;
            case 2: return o.Attribute2 == 1 ? m_nonStellar : m_star;
            default: return m_star;
            }
        }
        // Also keeps the index below within the 29 kind texts.
        if (o.Kind < 0 || o.Kind > 28)
            return m_unknown;
        return m_kindType[std::size_t(o.Kind)];
    }

    static char *writeView(char *p, std::string_view text)
    {
        // Copies exactly the text, without a room check: it must fit in what m_lineRoom sets aside
        // for the name.
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }

    // The designation: its 24 bytes copied whole, the pointer moved by its length.
    static char *writeDesignation(char *p, const vur::ChartObject &o, std::string_view d)
    {
        // Copies 24 bytes even for a short designation, so that much room must remain behind any
        // prefix; `d` must be the view of this same object.
        std::memcpy(p, o.Designation, sizeof o.Designation);
        return p + d.size();
    }

    // A name of unbounded length, given the line's room again after it.
    char *writeLong(ByteBuffer &out, char *p, std::string_view text) const
    {
        // Commits the unfinished line first, since the append starts at the committed end and may
        // move the buffer. Callers must go on with the returned pointer; the old `p` is no longer
        // valid.
        out.commit(p);
        out.append(text);
        return out.room(m_lineRoom);
    }

    char *writeTableName(ByteBuffer &out, char *p, const QStringList &names, int index, const vur::ChartObject &o,
                         std::string_view designation) const
    {
        // An index outside the list falls back to the designation. Catalogue 29 counts from 1 and
        // passes Attribute1 - 1, so its 0 becomes -1 and takes the fallback.
        if (index >= 0 && index < names.size())
            return writeLong(out, p, ansi(names.at(index)));
        return writeDesignation(p, o, designation);
    }

    char *writeName(ByteBuffer &out, char *p, const vur::ChartObject &o) const
    {
        const std::string_view d = designationOf(o);
        switch (o.Catalogue) {
        case 1: case 6: case 11: case 16: case 21: case 34:
            return writeDesignation(p, o, d);
        case 2:
            // Four leading blanks mean there is no number to show, and the name is "GSC" alone.
            // Otherwise the first five characters are dropped: "ABCDE123" gives "GSC 123". The
            // size test matters because substr(5) throws on a shorter text.
            if (d.substr(0, 4) == "    ")
                return writeView(p, "GSC");
            p = writeView(p, "GSC ");
            if (d.size() > 5)
                p = writeView(p, d.substr(5));
            return p;
        case 3:
            return m_usnoA.write(p);
        case 5: {
            QString object, hour, image;
            // The callback is optional and is tested before the call. The first non-empty text of
            // object, hour and image wins; with no callback, no hit or three empty texts the fixed
            // name below is used.
            if (m_in.atlasName && m_in.atlasName(float(o.RightAscension), float(o.Declination), object, hour, image)) {
                for (const QString *t : {&object, &hour, &image})
                    if (!t->isEmpty())
                        return writeLong(out, p, ansi(*t));
            }
            return writeView(p, "KX-Atlas");
        }
        case 7:
            if (o.Attribute1 >= 0 && o.Attribute1 <= 9)
                return m_bodyName[std::size_t(o.Attribute1)].write(p);
            return writeDesignation(p, o, d);
        case 8: case 9: case 10:
            *p++ = '-';
            return p;
        case 13:
            return writeTableName(out, p, m_in.naturalSatelliteNames, o.Attribute1, o, d);
        case 14: case 24: case 25:
            // Keeps the name column from being blank when the designation is empty.
            if (d.empty()) {
                *p++ = '-';
                return p;
            }
            // A user catalogue keeps its names' bytes: a UTF-8 name goes into the Windows-1252
            // file as the program reads it.
            if (o.Catalogue == 14 && std::any_of(d.begin(), d.end(), [](char c) { return (c & 0x80) != 0; }))
                return writeView(p, ansi(core::decodeCatalogueField(o.Designation, sizeof o.Designation)));
            return writeDesignation(p, o, d);
        case 29:
            return writeTableName(out, p, m_in.extendedObjectNames, o.Attribute1 - 1, o, d);
        default:
            break;
        }
        // The range test protects the 37 prefix slots. Code 26 passes it but has an empty slot, so
        // its designation stands alone.
        if (o.Catalogue > 0 && o.Catalogue < 37 && m_prefix[std::size_t(o.Catalogue)].size() != 0)
            p = m_prefix[std::size_t(o.Catalogue)].write(p);
        // Catalogues without a name rule (asterisms 26, meteor showers 30, artificial
        // satellites 35, unknown codes): the designation, as for user objects.
        return writeDesignation(p, o, d);
    }

    void objectLine(ByteBuffer &out, const vur::ChartObject &o)
    {
        const int decimals = o.Kind == 0 ? starSecondsDecimals(o.Catalogue) : 0;
        char *p = writeCoordinates(out.room(m_lineRoom), o.RightAscension, o.Declination, decimals);
        p = typeOf(o).write(p);
        p = m_sep.write(p);
        // These two kinds get "-" for the magnitude and for each band column, without a band
        // look-up.
        if (o.Kind == 24 || o.Kind == 25) {
            *p++ = '-';
            p = m_filler.write(p);
        } else {
            // A NaN fails this comparison too and so reads "-", like -1000 and below.
            if (o.Magnitude > -1000.0f)
                p = WriteSingleText(p, o.Magnitude, m_dec);
            else
                *p++ = '-';
            if (m_bands.columnCount() != 0) {
                // appendCells adds to the string, so the cells of the previous object must go
                // first. The member is reused to keep its capacity from line to line.
                m_cells.clear();
                m_bands.appendCells(m_cells, o);
                p = writeLong(out, p, m_cells);
            }
        }
        p = m_sep.write(p);
        p = writeName(out, p, o);
        *p++ = '\r';
        *p++ = '\n';
        out.commit(p);
    }

    const ExportInputs &m_in;
    // The declaration order from here to m_filler is the order of initialisation, and each depends
    // on those before it; moving one would have it read unbuilt members.
    LineText m_sep;
    char m_dec;
    BandColumns m_bands;
    LineText m_filler;
    std::array<LineText, 29> m_kindType;
    std::array<LineText, 37> m_prefix;
    std::array<LineText, 10> m_bodyName;
    LineText m_unknown, m_star, m_nonStellar, m_beStar, m_exoplanetStar, m_usnoA;
    std::string m_solarSystem, m_asteroid, m_comet, m_asterism, m_satellite, m_header;
    std::string m_cells;
    std::size_t m_lineRoom = 0;
};

} // namespace

std::string ExportSeparator(std::int16_t value)
{
    // Values 0..3 choose a separator; any other gives an empty text, so the columns follow each
    // other without a mark.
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

int WriteExportFile(const QString &path, const std::string &bytes, int *error)
{
    // Asked before the save begins, since afterwards it could no longer tell a replaced file from
    // a new one.
    const bool existed = QFileInfo::exists(path);
    core::SaveFile file(path, core::Durability::Kept);
    auto failed = [&](int text) {
        if (error)
            *error = file.error();
        return text;
    };
    if (!file.open())
        return failed(6049);
    // A partial write counts as a failure, and the save is cancelled instead of committed.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return failed(6049);
    }
    // The data reach the disk at the commit too: only a failed rename means that the old
    // file could not be replaced.
    if (!file.commit())
        return failed(existed && file.renameFailed() ? 6048 : 6049);
    // Zero means success; other results are the number of the message text to show, and `error` is
    // set only with those.
    return 0;
}

bool ExportFieldObjects(const QString &path, const ExportInputs &inputs, core::Messages &messages)
{
    // Stays 0 unless the write fails. The text is complete in memory before the file is opened.
    int error = 0;
    const int failure = WriteExportFile(path, FormatFieldObjects(inputs, messages.texts()), &error);
    if (failure != 0)
        messages.MsgFileError(failure, path, error, -1);
    return failure == 0;
}

} // namespace qor::output

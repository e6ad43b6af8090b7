/*
 * Opens catalogue files as read-only memory maps and checks them before handing out data.
 * MappedFile owns the map, and readHeader tests the signature and the kind. RecordFile then checks
 * sizes and zone index and leaves the records in place, so its pointers live only as long as the
 * file object. Polylines, labels and extended objects vary in length, so they are copied into
 * vectors through the bounds-checked Cursor and their map is dropped on return. Each opener or
 * reader reports failure by a null or false result with a French reason in error, which must not
 * be null.
 */
#include "vur/catalogfiles.h"

#include <cerrno>
#include "vur/regularfile.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur::catalog {

namespace {

constexpr char Magic[8] = {'Q', 'O', 'R', 'C', 'A', 'T', '1', '\0'};

// The size is tested before the copy, as a shorter file would be read past its end. Counts and
// record size are left to the callers, which know what should follow the header.
bool readHeader(const unsigned char *data, std::size_t size, FileKind kind, FileHeader &h,
                std::string *error)
{
    if (size < sizeof(FileHeader)) {
        *error = "fichier tronqué";
        return false;
    }
    std::memcpy(&h, data, sizeof h);
    if (std::memcmp(h.magic, Magic, sizeof Magic) != 0) {
        *error = "format inconnu";
        return false;
    }
    if (h.kind != static_cast<std::uint32_t>(kind)) {
        *error = "type de fichier inattendu";
        return false;
    }
    return true;
}

// Sequential reader over a byte range with bounds checks.
class Cursor {
public:
    // Borrows the bytes: the map they come from must outlive the cursor. A refused read leaves the
    // position where it was.
    Cursor(const unsigned char *data, std::size_t size) : m_data(data), m_size(size) {}
    template <typename T>
    bool get(T &value)
    {
        if (m_pos + sizeof(T) > m_size)
            return false;
        // Copied rather than cast, since values in these files may start at an address not aligned
        // for T.
        std::memcpy(&value, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return true;
    }
    bool getVectors(std::int32_t n, std::vector<UnitVector> &out)
    {
        // The sign is tested first because a negative n would turn into a huge size_t. Three
        // vectors take 36 bytes.
        if (n < 0 || m_pos + std::size_t(n) * sizeof(UnitVector) > m_size)
            return false;
        out.resize(std::size_t(n));
        // An empty vector may have no storage at all, and memcpy takes no null pointer.
        if (n > 0)
            std::memcpy(out.data(), m_data + m_pos, std::size_t(n) * sizeof(UnitVector));
        m_pos += std::size_t(n) * sizeof(UnitVector);
        return true;
    }
    bool skip(std::size_t n)
    {
        if (m_pos + n > m_size)
            return false;
        m_pos += n;
        return true;
    }

private:
    const unsigned char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

// The map covers the whole file and stays valid after the descriptor is closed, so no descriptor
// is kept for each open catalogue.
std::unique_ptr<MappedFile> MappedFile::open(const std::string &path, std::string *error)
{
    // A FIFO or a device put in a file's place cannot hold the open; only regular files are
    // read.
    std::uint64_t size = 0;
    files::ReadStatus why = files::ReadStatus::Read;
    int openError = 0;
    const int fd = files::OpenRegular(path, &size, &why, &openError);
    if (fd < 0) {
        if (why == files::ReadStatus::NotRegular) {
            *error = "pas un fichier ordinaire";
        } else if (why == files::ReadStatus::Missing) {
            *error = "fichier introuvable";
        } else {
            // What the system said, in the words the program's boxes use.
            switch (openError) {
            case ELOOP: *error = "trop de liens symboliques dans le chemin (une boucle de liens)"; break;
            case EACCES:
            case EPERM: *error = "accès refusé : droits insuffisants sur le dossier ou le fichier"; break;
            case ENOTDIR: *error = "un élément du chemin n'est pas un dossier"; break;
            case ENAMETOOLONG: *error = "nom du fichier ou du chemin trop long"; break;
            case EIO: *error = "erreur de lecture sur le disque"; break;
            default:
                *error = "ouverture du fichier impossible"
                         + (openError != 0 ? " (erreur système n° " + std::to_string(openError) + ")" : std::string());
                break;
            }
        }
        return nullptr;
    }
    struct stat st {};
    st.st_size = off_t(size);
    // mmap refuses a length of zero, so an empty file gets its own message.
    if (st.st_size <= 0) {
        ::close(fd);
        *error = "fichier vide";
        return nullptr;
    }
    void *p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        *error = "lecture impossible";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<MappedFile> f(new MappedFile);
    f->m_data = static_cast<const unsigned char *>(p);
    f->m_size = std::size_t(st.st_size);
    return f;
}

MappedFile::~MappedFile()
{
    // munmap needs the same length as mmap got, which is why m_size must not change after open.
    if (m_data)
        ::munmap(const_cast<unsigned char *>(m_data), m_size);
}

// The checks run from the header to the zone index to the records, each proving the bytes that the
// next one reads. Nothing is returned until all have passed.
template <typename Record>
std::unique_ptr<RecordFile<Record>> RecordFile<Record>::open(const std::string &path, FileKind kind,
                                                             std::string *error)
{
    auto map = MappedFile::open(path, error);
    if (!map)
        return nullptr;
    FileHeader h{};
    if (!readHeader(map->data(), map->size(), kind, h, error))
        return nullptr;
    // Records are used in place, so a size other than that of the struct would shift each one
    // after the first. The limit on zones bounds the index allocation below.
    if (h.recordSize != sizeof(Record) || h.zoneCount > 100000) {
        *error = "taille d'enregistrement inattendue";
        return nullptr;
    }
    std::size_t offset = sizeof(FileHeader);
    std::unique_ptr<RecordFile> f(new RecordFile);
    if (h.zoneCount > 0) {
        // There is one entry more than zones, to close the last one: 90 zones take 91 * 4 = 364
        // bytes, and the records then start at 32 + 364 = 396.
        const std::size_t indexBytes = (std::size_t(h.zoneCount) + 1) * 4;
        if (offset + indexBytes > map->size()) {
            *error = "fichier tronqué";
            return nullptr;
        }
        f->m_zones.resize(h.zoneCount + 1);
        std::memcpy(f->m_zones.data(), map->data() + offset, indexBytes);
        offset += indexBytes;
        for (std::uint32_t z = 0; z < h.zoneCount; ++z) {
            // Equal neighbours are allowed and mean an empty zone.
            if (f->m_zones[z] > f->m_zones[z + 1]) {
                *error = "index des zones incohérent";
                return nullptr;
            }
        }
        // With the rising order checked above, this keeps each zone range within the records, so
        // callers can loop from zoneStart(z) to zoneStart(z + 1) without a test of their own.
        if (f->m_zones[h.zoneCount] != h.count) {
            *error = "index des zones incohérent";
            return nullptr;
        }
    } else {
        // A file without zones becomes a single zone holding all its records, so zoneCount() is 1
        // for it.
        f->m_zones = {0, h.count};
    }
    if (offset + std::size_t(h.count) * sizeof(Record) > map->size()) {
        *error = "fichier tronqué";
        return nullptr;
    }
    // The record structs are packed, so they may start at any byte offset.
    f->m_records = reinterpret_cast<const Record *>(map->data() + offset);
    f->m_count = h.count;
    // Kept as read: code that uses it as a blob offset compares it with size() first.
    f->m_extra = h.extra;
    // Moving the owner does not move the mapping, so m_records stays valid.
    f->m_file = std::move(map);
    return f;
}

// The body of open is in this source file, so a new record type needs its own line here to link
// elsewhere.
template class RecordFile<StarRecord>;
template class RecordFile<NamedStarRecord>;
template class RecordFile<DeepSkyRecord>;
template class RecordFile<StarDetailsRecord>;
template class RecordFile<HipDetailsRecord>;
template class RecordFile<DeepSkyDetailsRecord>;
template class RecordFile<DeepSkyTextRecord>;

std::vector<std::string> deepSkyTexts(const DeepSkyTextFile &file, std::uint32_t i)
{
    std::vector<std::string> out;
    if (i >= file.count())
        return out;
    const std::uint32_t at = file.records()[i].text;
    const std::size_t blob = file.extra();
    // The order matters: blob is shown to be within the file before it is subtracted from the
    // size, which would otherwise wrap round.
    if (at == NoDeepSkyText || blob < sizeof(FileHeader) || blob > file.size() ||
        std::size_t(at) >= file.size() - blob)
        return out;
    const char *p = reinterpret_cast<const char *>(file.base()) + blob + at;
    const char *end = reinterpret_cast<const char *>(file.base()) + file.size();
    // The search is bounded by the end of the file; a text without a NUL yields nothing.
    const char *nul = static_cast<const char *>(std::memchr(p, '\0', std::size_t(end - p)));
    if (!nul)
        return out;
    std::string field;
    for (; p < nul; ++p) {
        // Empty fields are kept, so positions stay meaningful: "a", two separators and "b" give
        // three fields, the middle one empty. A text of zero length gives one empty field, unlike
        // a record with no text.
        if (*p == '\x1f') {
            out.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
    out.push_back(field);
    return out;
}

// On failure, lines may already hold the polylines read before the damage; callers must then
// discard it.
bool readPolylines(const std::string &path, std::vector<Polyline> &lines, std::string *error)
{
    auto map = MappedFile::open(path, error);
    if (!map)
        return false;
    FileHeader h{};
    if (!readHeader(map->data(), map->size(), FileKind::Polylines, h, error))
        return false;
    Cursor c(map->data() + sizeof h, map->size() - sizeof h);
    lines.clear();
    // Each line takes at least its tag and its point count: a count that the file cannot
    // hold is damage, not a reason to reserve gigabytes.
    if (std::size_t(h.count) > (map->size() - sizeof h) / (2 * sizeof(std::int32_t))) {
        *error = "nombre de lignes incohérent";
        return false;
    }
    // The count is now bounded by the file: with 1000 bytes after the header it is at most 1000 /
    // 8 = 125.
    lines.reserve(h.count);
    for (std::uint32_t i = 0; i < h.count; ++i) {
        Polyline line;
        std::int32_t n = 0;
        // The short-circuit order is the layout on disk: tag, point count, points.
        if (!c.get(line.tag) || !c.get(n) || !c.getVectors(n, line.points)) {
            *error = "fichier tronqué";
            return false;
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool readLabels(const std::string &path, std::vector<UnitVector> &labels, std::string *error)
{
    auto map = MappedFile::open(path, error);
    if (!map)
        return false;
    FileHeader h{};
    if (!readHeader(map->data(), map->size(), FileKind::Labels, h, error))
        return false;
    Cursor c(map->data() + sizeof h, map->size() - sizeof h);
    // A count above the int32 range turns negative in the cast and is refused by getVectors.
    if (h.recordSize != sizeof(UnitVector) || !c.getVectors(std::int32_t(h.count), labels)) {
        *error = "fichier tronqué";
        return false;
    }
    return true;
}

// Like readPolylines, it can leave the objects read so far in the vector when it fails.
bool readExtendedObjects(const std::string &path, std::vector<ExtendedObject> &objects,
                         std::string *error)
{
    auto map = MappedFile::open(path, error);
    if (!map)
        return false;
    FileHeader h{};
    if (!readHeader(map->data(), map->size(), FileKind::Extended, h, error))
        return false;
    Cursor c(map->data() + sizeof h, map->size() - sizeof h);
    objects.clear();
    for (std::uint32_t i = 0; i < h.count; ++i) {
        ExtendedObject o;
        // One byte longer than the field on disk, so an identifier using all 32 bytes still ends
        // in a NUL.
        char id[33] = {};
        std::int32_t rings = 0;
        bool ok = true;
        for (int k = 0; k < 32 && ok; ++k)
            ok = c.get(id[k]);
        // The limit on rings stops a damaged count early; each ring's point count is then checked
        // against the bytes left.
        ok = ok && c.get(o.centre) && c.get(rings) && rings >= 0 && rings < 1000;
        if (!ok) {
            *error = "fichier tronqué";
            return false;
        }
        o.id = id;
        for (std::int32_t r = 0; r < rings; ++r) {
            std::int32_t n = 0;
            std::vector<UnitVector> ring;
            if (!c.get(n) || !c.getVectors(n, ring)) {
                *error = "fichier tronqué";
                return false;
            }
            o.rings.push_back(std::move(ring));
        }
        objects.push_back(std::move(o));
    }
    return true;
}

int zoneOf(double declination)
{
    // Declination 0 gives (0 + 90) / 2 = zone 45. The pole at +90 gives 90, one past the end, and
    // is clamped to 89; values below -90 go to zone 0.
    const int z = int(std::floor((declination * 180.0 / M_PI + 90.0) / CatalogueZoneDegrees));
    return z < 0 ? 0 : (z >= CatalogueZoneCount ? CatalogueZoneCount - 1 : z);
}

} // namespace vur::catalog

#pragma once
// The file layer of the readers of published catalogues (UCAC4, ...): sizes and reads
// at an offset, never a whole multi-gigabyte file. A test gives its own layer to count
// what is read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vur::catalog {

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Size in bytes; -1 when the file is missing or not a regular file.
    virtual std::int64_t size(const std::string &path) = 0;
    // Whether anything stands at the path: a file, or a folder, a FIFO or a device in a
    // file's place (which `size` refuses: the disc is there, its file cannot be read).
    virtual bool present(const std::string &path) { return size(path) >= 0; }
    // Exactly n bytes at offset into buffer; false on a missing file or a short read.
    virtual bool read(const std::string &path, std::uint64_t offset, void *buffer,
                      std::size_t n) = 0;
    // The n bytes at offset in place, without a copy, valid until the next call on this
    // layer; nullptr when the layer has no such view (then `read` serves) or the bytes
    // lie past the file's end.
    virtual const unsigned char *view(const std::string &path, std::uint64_t offset, std::size_t n)
    {
        (void)path;
        (void)offset;
        (void)n;
        return nullptr;
    }
};

// POSIX files, kept open between reads (at most a few dozen descriptors). A view maps
// the whole file read-only once (pages come in only as they are touched, so a field
// still reads only its bytes) and saves the kernel's copy of each read; the mapping's
// length is the size when mapped, and a view past it looks at the file again.
class SystemFileLayer : public FileLayer {
public:
    SystemFileLayer() = default;
    SystemFileLayer(const SystemFileLayer &) = delete;
    SystemFileLayer &operator=(const SystemFileLayer &) = delete;
    ~SystemFileLayer() override;
    std::int64_t size(const std::string &path) override;
    bool present(const std::string &path) override;
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override;
    const unsigned char *view(const std::string &path, std::uint64_t offset, std::size_t n) override;
    void closeAll();

private:
    struct Open {
        int fd = -1;
        const unsigned char *map = nullptr;  // nullptr until a view asks for it
        std::uint64_t mapped = 0;
    };
    Open *file(const std::string &path);
    std::unordered_map<std::string, Open> m_open;
    // The last file asked for, so that a run of reads of one zone skips the hash.
    std::string m_lastPath;
    Open *m_last = nullptr;
};

// Little-endian fields of a record.
inline std::int32_t le32(const unsigned char *p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}
inline std::uint32_t leu32(const unsigned char *p) { return std::uint32_t(le32(p)); }
inline std::int16_t le16(const unsigned char *p)
{
    return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
}
inline std::uint16_t leu16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }

// A scaled integer of a record (millimagnitudes, 0.1 mas/yr...) as the 32-bit real
// nearest to its decimal value: one division in double, then the rounding to single.
// 9511 mmag reads 9.511 (v * 0.001f would read 9.511001, the product of two rounded
// values).
inline float scaledValue(std::int64_t v, double unitsPerOne) { return float(double(v) / unitsPerOne); }

// The first of `count` fixed-size records of a file sorted on their first 32-bit word
// whose word is at least `key`, by bisection (about log2(count) reads of 4 bytes).
// False on a read error.
bool lowerBoundRecords(FileLayer &files, const std::string &path, std::uint64_t count, std::size_t recordSize,
                       std::int64_t key, std::uint64_t &at);

// Reads zones z0..z1 over a right-ascension range in degrees; a range across 0h (raMin >
// raMax) is read as two pieces. `readZone(zone, raFrom, raTo)` returns 0 or an error number;
// the first error ends the walk and is returned.
template <class ReadZone>
std::int16_t readZonesAcrossRa(int z0, int z1, double raMin, double raMax, ReadZone &&readZone)
{
    for (int z = z0; z <= z1; ++z) {
        std::int16_t e = 0;
        if (raMin <= raMax) {
            e = readZone(z, raMin, raMax);
        } else {
            e = readZone(z, raMin, 360.0);
            if (e == 0)
                e = readZone(z, 0.0, raMax);
        }
        if (e != 0)
            return e;
    }
    return 0;
}

} // namespace vur::catalog

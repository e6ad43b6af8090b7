#pragma once
// The header readers of the picture files, each beside its format's reader (behind
// ReadPictureHeader), and the cursor they walk a file's structure with.
#include "voz/fileio.h"
#include "voz/voz.h"

#include <cstdint>
#include <string>
#include <vector>

namespace voz::detail {

// A regular file as a ByteSource (anything else, or a missing file, reads nothing).
class FileBytes final : public ByteSource {
public:
    explicit FileBytes(const std::string &path) : m_file(path) {}
    bool open() const { return m_file.open(); }
    std::int64_t size() const override { return m_file.open() ? m_file.size() : 0; }
    bool read(std::int64_t offset, void *data, std::size_t n) override;

private:
    ReadFile m_file;
};

// Reads a ByteSource forward through a window of its bytes, so that a walk over every
// sub-block of a GIF or every byte of a JPEG's scans makes one read call per window, not one
// per step; a jump far ahead reads a small window there.
class ByteCursor {
public:
    explicit ByteCursor(ByteSource &source, std::int64_t at = 0);
    std::int64_t at() const { return m_at; }
    std::int64_t size() const { return m_size; }
    bool atEnd() const { return m_at >= m_size; }
    void seek(std::int64_t at) { m_at = at; }
    void skip(std::int64_t n) { m_at += n; }
    // The next n bytes, moved past; false when the source ends (or fails) first.
    bool get(void *out, std::size_t n);
    // The next byte, moved past; -1 at the end.
    int byte();
    // Moves to the next byte equal to `value` at or after the position; false at the end.
    bool find(unsigned char value);

private:
    // Makes the window hold the position; false at the end.
    bool fill();

    ByteSource &m_source;
    std::int64_t m_size = 0;
    std::int64_t m_at = 0;
    const unsigned char *m_memory = nullptr; // the whole source when it is in memory
    std::vector<unsigned char> m_window;
    std::int64_t m_start = 0;
    std::int64_t m_length = 0;
};

// Each format's header, from its content; false (the header untouched but for its format
// left Unknown) when the source holds no header of that format.
bool PicHeader(ByteSource &source, PictureHeader &header);
bool NetpbmHeader(ByteSource &source, PictureHeader &header);
bool FitsHeader(const std::string &path, PictureHeader &header);

} // namespace voz::detail

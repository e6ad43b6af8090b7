#pragma once
// The chart's background images: a table of at most 64 entries (the chart layer's own
// entries, in drawing order), the list file "vur.bil" in the work folder and the cache folder
// "backimg" beside it, where the program keeps its own copy of each picture and of its 16-bit
// PIC source so that the chart never depends on the file the user opened.
#include "chart/layers/backgroundimages.h"

#include <QString>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::backimages {

inline constexpr int kMaxBackgroundImages = 64;

// One line of vur.bil read into an entry; false when it has neither 9, 7 nor 6 fields or a
// field that is no number. Either "." or "," is a decimal separator.
bool ParseBackgroundLine(const QString &line, chart::BackgroundImageEntry &entry);
// The nine-field line of an entry (no line end), numbers as the default text of a 32-bit
// real with the given decimal separator.
QString BackgroundLine(const chart::BackgroundImageEntry &entry, QChar decimalSeparator);
// A name as vur.bil holds it: ";" (the field separator) becomes ".", a line break (CR LF, CR
// or LF) one blank, and the blanks and TABs leading it, which the reading drops, go.
QString BackgroundImageName(const QString &name);

class BackgroundTable {
public:
    // `entries` is the chart layer's table (its size is the count of slots used so far);
    // `workFolder` answers the folder of vur.bil and backimg at each call.
    BackgroundTable(std::vector<chart::BackgroundImageEntry> &entries, core::Messages &messages,
                    std::function<QString()> workFolder);

    QString listPath() const;
    QString cacheFolder() const;

    // Empties the table and reads vur.bil. A bad line ends reading with message 5114; the
    // file as read is then kept as vur.bil.bak, since the next save writes only the table.
    void LoadBackgroundImageList();
    // Writes every entry in use (Windows-1252, CR LF) through a temporary file; false, with
    // message 5115 or 5116, when it cannot.
    bool SaveBackgroundImageList();
    // Copies the picture (and its PIC source) into the cache, fills the first free slot and
    // saves the list. The slot used, or -1 when all 64 are used or a copy failed (`error`,
    // when given, then says why).
    int AddBackgroundImage(const QString &name, const QString &imagePath, const QString &sourcePath, float ra,
                           float de, float fieldX, float fieldY, float rotation, std::int16_t visible,
                           QString *error = nullptr);
    // Copies `imagePath` over the entry's cached picture; false when it could not.
    bool ReplaceBackgroundImageFile(int slot, const QString &imagePath);
    // Frees a slot; no file is touched and the list is not saved.
    void RemoveBackgroundImage(int slot);

    std::vector<chart::BackgroundImageEntry> &entries() { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // The slot of the p-th entry in use; slot 0 when none matches.
    int EntryOfListItem(int position) const;

    // The slot the adjustment window moves (set by the manager's Position command).
    int adjustedIndex = 0;

    // The cache number drawn for the next addition (1 to 100,001); replaceable by tests.
    std::function<int()> drawNumber;
    QChar decimalSeparator;

private:
    std::vector<chart::BackgroundImageEntry> &m_entries;
    core::Messages &m_messages;
    std::function<QString()> m_workFolder;
};

// Copies `from` over `to` through a temporary file in the target's folder; a source that is
// the target is left as it is (true).
bool CopyReplacing(const QString &from, const QString &to, QString *error = nullptr);

} // namespace qor::backimages

/*
 * Holds the names of the paper list and turns a paper code into a Qt page size. Both rest on one
 * numbering, so a list entry, the stored setting and the page size agree only while the order of
 * the names stays as it is.
 */
#include "output/papersizes.h"

namespace qor::output {

const std::array<QString, PaperSizeCount> &PaperSizeList()
{
    // Built once, on the first call, so the returned reference stays valid. A name inserted in the
    // middle would shift the codes after it, and a PaperSizeCount larger than the number of names
    // would leave empty entries at the end.
    static const std::array<QString, PaperSizeCount> list = {
        QStringLiteral("Letter, 8 1/2 x 11 in."),
        QStringLiteral("Letter Small, 8 1/2 x 11 in."),
        QStringLiteral("Tabloid, 11 x 17 in."),
        QStringLiteral("Ledger, 17 x 11 in."),
        QStringLiteral("Legal, 8 1/2 x 14 in."),
        QStringLiteral("Statement, 5 1/2 x 8 1/2 in."),
        QStringLiteral("Executive, 7 1/2 x 10 1/2 in."),
        QStringLiteral("A3, 297 x 420 mm"),
        QStringLiteral("A4, 210 x 297 mm"),
        QStringLiteral("A4 Small, 210 x 297 mm"),
        QStringLiteral("A5, 148 x 210 mm"),
        QStringLiteral("B4, 250 x 354 mm"),
        QStringLiteral("B5, 182 x 257 mm"),
        QStringLiteral("Folio, 8 1/2 x 13 in."),
        QStringLiteral("Quarto, 215 x 275 mm"),
        QStringLiteral("10 x 14 in."),
        QStringLiteral("11 x 17 in."),
        QStringLiteral("Note, 8 1/2 x 11 in."),
        QStringLiteral("Envelope #9, 3 7/8 x 8 7/8 in."),
        QStringLiteral("Envelope #10, 4 1/8 x 9 1/2 in."),
        QStringLiteral("Envelope #11, 4 1/2 x 10 3/8 in."),
        QStringLiteral("Envelope #12, 4 1/2 x 11 in."),
        QStringLiteral("Envelope #14, 5 x 11 1/2 in."),
        QStringLiteral("C size sheet"),
        QStringLiteral("D size sheet"),
        QStringLiteral("E size sheet"),
        QStringLiteral("Envelope DL, 110 x 220 mm"),
        QStringLiteral("Envelope C5, 162 x 229 mm"),
        QStringLiteral("Envelope C3, 324 x 458 mm"),
        QStringLiteral("Envelope C4, 229 x 324 mm"),
        QStringLiteral("Envelope C6, 114 x 162 mm"),
        QStringLiteral("Envelope C65, 114 x 229 mm"),
        QStringLiteral("Envelope B4, 250 x 353 mm"),
        QStringLiteral("Envelope B5, 176 x 250 mm"),
        QStringLiteral("Envelope B6, 176 x 125 mm"),
        QStringLiteral("Envelope, 110 x 230 mm"),
        QStringLiteral("Envelope Monarch, 3 7/8 x 7 1/2 in."),
        QStringLiteral("Envelope, 3 5/8 x 6 1/2 in."),
        QStringLiteral("U.S. Standard Fanfold, 14 7/8 x 11 in."),
        QStringLiteral("German Standard Fanfold, 8 1/2 x 12 in."),
        QStringLiteral("German Legal Fanfold, 8 1/2 x 13 in."),
    };
    return list;
}

std::optional<QPageSize> PageSizeOfPaperCode(int code)
{
    if (code < 1 || code > PaperSizeCount)
        return std::nullopt;
    // Given an int, QPageSize::id looks up a Windows paper code: 9 gives A4. A code Qt has no size
    // for comes back as Custom, and a QPageSize made from that would not be valid.
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (id == QPageSize::Custom)
        return std::nullopt;
    return QPageSize(id);
}

} // namespace qor::output

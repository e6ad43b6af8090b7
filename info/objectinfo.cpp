#include "info/objectinfo.h"

namespace qor::info {

void ObjectInfo::AppendDetailLine(const QString &line)
{
    // The detail box is written first and the text read back from it, so the two never
    // differ.
    txtInfoMisc = DetailText + DetailSeparator + line;
    DetailText = txtInfoMisc;
    DetailSeparator = QStringLiteral("\r\n");
}

void ObjectInfo::AppendOtherInformation(const QString &item)
{
    OtherInfoText += QStringLiteral("\r\n") + item;
}

void ObjectInfo::SetPanelCell(int i, const QString &text, const QString &caption, const QString &tip)
{
    if (i < 0 || i >= kPanelCellCount)
        return;
    PanelCell &cell = cells[std::size_t(i)];
    if (!caption.isNull())
        cell.caption = caption;
    cell.text = text;
    cell.tip = tip.isNull() ? text : tip;
}

void ObjectInfo::setStyles(int i, std::int16_t back, std::int16_t text)
{
    cells[std::size_t(i)].backStyle = back;
    cells[std::size_t(i)].textStyle = text;
}

} // namespace qor::info

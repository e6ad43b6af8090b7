#include "observing/focussession.h"

#include "core/texthelpers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::observing {

int ParseFocusName(const QString &fileName, FocusName &out)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return -1;
    qsizetype start = dot;
    while (start > 0 && fileName.at(start - 1).isDigit() && fileName.at(start - 1).unicode() < 128)
        --start;
    if (start == dot)
        return -2;
    bool ok = false;
    const qlonglong number = fileName.mid(start, dot - start).toLongLong(&ok);
    if (!ok || number > std::numeric_limits<std::int32_t>::max() - 2)
        return -2;
    out.root = fileName.left(start);
    out.number = std::int32_t(number);
    out.digits = int(dot - start);
    out.extension = fileName.mid(dot + 1);
    return 0;
}

QString FocusFileName(const FocusName &name, std::int64_t number)
{
    return name.root + QStringLiteral("%1").arg(number, name.digits, 10, QLatin1Char('0')) + QLatin1Char('.') +
           name.extension;
}

double FocusFigure(double fwhmX, double fwhmY)
{
    const double v = fwhmX * fwhmY + fwhmX * fwhmX;
    return v > 0 ? std::sqrt(v) : 0.0;
}

FocusAxis FocusCurveRange(const std::vector<float> &figures, const QString &minText, const QString &maxText)
{
    float smallest = 1000, largest = 0;
    for (float v : figures) {
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    if (smallest >= 1000)
        smallest = 0;
    float margin = 0;
    if (smallest == 0 && largest == 0)
        largest = 1;
    else
        margin = (largest - smallest) / 10;
    FocusAxis a{smallest - margin, largest + margin};
    if (!minText.isEmpty() && core::IsDouble(minText))
        a.min = QLocale().toDouble(minText);
    if (!maxText.isEmpty() && core::IsDouble(maxText))
        a.max = QLocale().toDouble(maxText);
    return a;
}

int FocusSession::start(const QString &folderPath, const QString &fileName, const StarWindow &w, double firstFigure,
                        int low, int high)
{
    folder = folderPath;
    firstName = fileName;
    window = w;
    CurrentFwhm = firstFigure;
    lowThreshold = low;
    highThreshold = high;
    SessionActive = 0;
    return ParseFocusName(fileName, name);
}

void FocusSession::clear()
{
    SlotIndex = -1;
    ImageCount = 0;
    FwhmValues.clear();
    FwhmImages.clear();
}

std::pair<int, bool> FocusSession::nextSlot()
{
    ++ImageCount;
    if (SlotIndex < kSlots - 1)
        return {++SlotIndex, false};
    return {kSlots - 1, true};
}

bool FocusSession::addFigure(double figure)
{
    if (int(FwhmValues.size()) >= kMaxFigures)
        return false;
    FwhmValues.push_back(float(figure));
    FwhmImages.push_back(ImageCount);
    return true;
}

void FocusSession::advance()
{
    if (name.number < std::numeric_limits<std::int32_t>::max() - 2)
        ++name.number;
}

} // namespace qor::observing

/*
 * Small rules behind the picture window's commands, each worked out from its arguments alone with
 * no state kept between calls. Dialog filters and stored indexes belong together: an index counts
 * the filter's entries from 1.
 */
#include "images/picturecommands.h"

#include "core/uitexts.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace qor::images {

QString OpenDialogFilter(const core::UiTexts &texts)
{
    QStringList parts;
    // The order sets the indexes: OpenFilterIndex falls back to 9, the last entry.
    for (int n : {5074, 5891, 5075, 5076, 5720, 5077, 5892, 5893, 5078})
        parts << texts.text(n);
    return parts.join(QLatin1Char('|'));
}

QString SaveDialogFilter(const core::UiTexts &texts)
{
    return texts.text(5074) + QLatin1Char('|') + texts.text(5077);
}

int OpenFilterIndex(int stored)
{
    return stored >= 1 && stored <= 9 ? stored : 9;
}

int SaveFilterIndex(int stored)
{
    return stored == 1 || stored == 2 ? stored : 1;
}

QString ProposedSaveName(const QString &picFilePath)
{
    if (picFilePath.isEmpty())
        return {};
    const QFileInfo info(picFilePath);
    const QString name = info.fileName();
    // The first point counts, not the last: "m31.red.pic" proposes "m31".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return QDir(info.path()).filePath(name.left(dot));
}

bool OpenableName(const QString &fileName)
{
    return fileName.size() > 4;
}

bool IsClickWithoutDrag(int pressX, int pressY, int releaseX, int releaseY)
{
    return std::abs(releaseX - pressX) <= 3 && std::abs(releaseY - pressY) <= 3;
}

bool IsMeasurableStarRectangle(int x1, int y1, int x2, int y2)
{
    // Corners 0 and 4 differ by 4 and span 5 pixels, the smallest size accepted.
    return x2 - x1 > 3 && y2 - y1 > 3;
}

int StepUserFile(const UserFileList &list, int direction)
{
    if (!list.active())
        return 0;
    // From entry 1 backwards, or from the last forwards, the result is 0; list.index itself is not
    // changed, so the caller has to store the new one.
    if (direction < 0)
        return list.index < 2 ? 0 : list.index - 1;
    return list.index >= list.count() ? 0 : list.index + 1;
}

} // namespace qor::images

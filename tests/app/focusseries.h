#pragma once
// A focus series started in the running program as the user starts one: a first star image
// written into a folder, opened in the picture window, and the focus tool started on its star.
#include "app/services.h"
#include "images/imagefixtures.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"
#include "observing/wiring/observingservice.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace qor::test {

// The focus tool's window, shown, or nullptr when the series could not be started.
inline QWidget *StartFocusSeries(app::ProgramServices &services, const QString &folder)
{
    const QString first = QDir(folder).filePath(QStringLiteral("focus0001.fit"));
    if (!images::writeFits16(first, 64, 64, images::skyImage(64, 64, 1000, {{32.3, 31.7, 2.0, 20000}})))
        return nullptr;
    if (!services.picture().window().openFile(first))
        return nullptr;
    if (services.observing().StartFocusTool(first, observing::StarWindow{20, 20, 44, 44}, 4.0, 0, 32767) != 0)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("fmFocus"))
            return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    return nullptr;
}

} // namespace qor::test

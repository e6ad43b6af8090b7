#pragma once
// The settings environment of the settings tests and fuzz targets: fixed folders, screen,
// date and decimal separator, so that computed defaults never depend on the machine.
#include "core/settings/paramstore.h"

#include <QDate>
#include <QTime>

namespace qor::test {

inline core::SettingsEnvironment fixedSettingsEnvironment()
{
    core::SettingsEnvironment env;
    env.programFolder = QStringLiteral("/opt/qor/bin");
    env.documentsFolder = QStringLiteral("/home/anne/Documents");
    env.screenWidthPx = 1600;
    env.screenHeightPx = 900;
    env.twipsPerPixel = 15.0;
    env.today = QDate(2026, 3, 7);
    env.now = QTime(21, 45, 10);
    env.textEditor = QStringLiteral("xdg-open");
    env.decimalSeparator = u'.';
    return env;
}

} // namespace qor::test

#pragma once
// The sky survey's side of the running program's tests: a loopback archive and the survey's
// request for the chart's own field.
#include "support/testsupport.h"

#include "core/settings/paramstore.h"

#include <QProcess>
#include <QString>

namespace qor::test {

// Starts in `server` the loopback archive (tests/surveys/survey_server.py), which answers a
// request with the file of `folder` its path names; the archive's port, or 0 when it did not
// start.
inline int startSurveyArchive(QProcess &server, const QString &folder)
{
    server.start(QStringLiteral("python3"), {sourceDir() + QStringLiteral("/tests/surveys/survey_server.py"), folder});
    if (!server.waitForReadyRead(60000))
        return 0;
    return server.readLine().trimmed().toInt();
}

// The survey asks the first archive for the chart's own field (5 h 35 min, +2°, 60° x 60°) as a
// FITS image.
inline void askForTheChartsField(core::ParamStore &p)
{
    using core::IntKey;
    p.set(IntKey::ODSS_server, 0);
    p.set(IntKey::ODSS_format, 1);
    p.set(IntKey::ODSS_ra_h, 5);
    p.set(IntKey::ODSS_ra_m, 35);
    p.set(IntKey::ODSS_ra_s, 0);
    p.set(IntKey::ODSS_de_d, 2);
    p.set(IntKey::ODSS_de_m, 0);
    p.set(IntKey::ODSS_de_s, 0);
    p.set(IntKey::ODSS_de_negzero, 0);
    p.set(IntKey::ODSS_fv_x_m, 3600);
    p.set(IntKey::ODSS_fv_x_s, 0);
    p.set(IntKey::ODSS_fv_y_m, 3600);
    p.set(IntKey::ODSS_fv_y_s, 0);
}

} // namespace qor::test

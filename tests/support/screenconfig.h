#pragma once
// The offscreen screen of a test program: QOR_TEST_SCREEN ("1280x800") names its size in
// pixels, 1600 × 1000 when unset; QOR_TEST_DPI its logical dots per inch, 96 when unset (a
// desktop of 120 logical dots per inch whose scale factor 1.25 is rounded to 1, as
// QT_SCALE_FACTOR_ROUNDING_POLICY=Round does, shows 12 twips a pixel instead of 15). The offscreen platform reads its screens from a
// configuration file named in QT_QPA_PLATFORM, which must be set before the application
// object exists: a test program includes this header and calls ChooseTestScreen() from the
// initialiser of a namespace-scope constant, which runs before the shared test main.
#include <QByteArray>
#include <QDir>
#include <QSize>
#include <QTemporaryFile>
#include <cstdlib>

namespace qor::test {

inline QSize TestScreenSize()
{
    const QByteArray text = qgetenv("QOR_TEST_SCREEN");
    const QList<QByteArray> parts = text.split('x');
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return {parts[0].toInt(), parts[1].toInt()};
    return {1600, 1000};
}

inline int TestScreenDpi()
{
    const int dpi = qEnvironmentVariableIntValue("QOR_TEST_DPI");
    return dpi > 0 ? dpi : 96;
}

inline bool ChooseTestScreen()
{
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/qor-screen-XXXXXX.json"));
    if (!file.open())
        return false;
    const QSize size = TestScreenSize();
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"qor\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": %3, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(TestScreenDpi())
                   .toUtf8());
    if (TestScreenDpi() != 96 && ::setenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "Round", 1) != 0)
        return false;
    file.flush();
    const QByteArray platform = "offscreen:configfile=" + QFile::encodeName(file.fileName());
    return ::setenv("QT_QPA_PLATFORM", platform.constData(), 1) == 0;
}

} // namespace qor::test

// The desktop's associations as the one opener reads them: a mimeapps.list and a desktop
// entry (its Exec line with its quoting and field codes). The input up to its first NUL byte
// becomes the list, the rest the entry; the first byte also chooses whether the entry lies
// in a vendor sub-folder. Two programs are found in the private search path.
#include "fuzzsupport.h"

#include "core/desktopopener.h"

#include <QDir>
#include <QFile>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString root = qor::fuzz::qFolder();
    static const bool prepared = [&root] {
        for (const char *d : {"bin", "data/applications/vendor", "config", "home"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(d));
        for (const char *p : {"bin/app", "bin/x-terminal-emulator"}) {
            QFile f(root + QLatin1Char('/') + QLatin1String(p));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return true;
    }();
    (void)prepared;
    const bool vendor = data[0] & 1;
    const bool terminal = data[0] & 2;
    const std::uint8_t *begin = data + 1, *end = data + size;
    const std::uint8_t *split = std::find(begin, end, std::uint8_t(0));
    const auto write = [](const QString &path, const std::uint8_t *from, const std::uint8_t *to) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(reinterpret_cast<const char *>(from), to - from);
    };
    write(root + QStringLiteral("/config/mimeapps.list"), begin, split);
    QFile::remove(root + QStringLiteral("/data/applications/vendor-app.desktop"));
    QFile::remove(root + QStringLiteral("/data/applications/vendor/app.desktop"));
    write(root + (vendor ? QStringLiteral("/data/applications/vendor/app.desktop")
                         : QStringLiteral("/data/applications/vendor-app.desktop")),
          split == end ? end : split + 1, end);

    qor::core::DesktopSearch search;
    search.dataHome = root + QStringLiteral("/home");
    search.dataDirs = {root + QStringLiteral("/data")};
    search.configHome = root + QStringLiteral("/config");
    search.configDirs = {};
    search.path = {root + QStringLiteral("/bin")};
    if (terminal)
        search.terminal = QStringLiteral("x-terminal-emulator");
    for (const QString &target : {QStringLiteral("https://example.org/a b"), QStringLiteral("/tmp/page.html")})
        (void)qor::core::FindDesktopOpener(
            target, {QStringLiteral("x-scheme-handler/https"), QStringLiteral("text/html"), QStringLiteral("text/plain")},
            search);
    return 0;
}

#pragma once
// wcstools' scat at test time: it reads the Guide Star Catalog's published files (and those
// of GSC-ACT) itself, so its positions and magnitudes are the independent reference for
// the same files. The catalogue folders go through its environment (GSC_NORTH, GSC_SOUTH;
// GSCACT_NORTH, GSCACT_SOUTH).
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>
#include <string>

namespace scat_reference {

struct Entry {
    std::string id;  // "rrrr.nnnn"
    double ra = 0, dec = 0, magnitude = 0;
    int objectClass = 0, band = 0, entries = 0;
};

inline bool available() { return !QStandardPaths::findExecutable(QStringLiteral("scat")).isEmpty(); }

// Runs scat with `arguments` (degrees output asked by the caller with -d); the entries it
// lists by their number. `ok` false when it did not end within 30 seconds or failed.
inline std::map<std::string, Entry> run(const QStringList &arguments, const QString &north, const QString &south,
                                        bool act, bool &ok)
{
    std::map<std::string, Entry> out;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(act ? QStringLiteral("GSCACT_NORTH") : QStringLiteral("GSC_NORTH"), north);
    env.insert(act ? QStringLiteral("GSCACT_SOUTH") : QStringLiteral("GSC_SOUTH"), south);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("scat"), arguments);
    ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
    if (!ok) {
        p.kill();
        p.waitForFinished(2000);
        return out;
    }
    const QByteArray all = p.readAllStandardOutput();
    if (qEnvironmentVariableIsSet("QOR_SCAT_DEBUG"))
        std::fprintf(stderr, "scat %s\n%s\n%s\n", arguments.join(QLatin1Char(' ')).toLocal8Bit().constData(), all.constData(),
                     p.readAllStandardError().left(2000).constData());
    const QStringList lines = QString::fromLatin1(all).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // number, RA, Dec (degrees), magnitude, class, band, entries[, distance]
        if (f.size() < 7 || !f[0].contains(QLatin1Char('.')) || !f[0][0].isDigit())
            continue;
        Entry e;
        bool okRa = false, okDec = false, okMag = false;
        e.id = f[0].toStdString();
        e.ra = f[1].toDouble(&okRa);
        e.dec = f[2].toDouble(&okDec);
        e.magnitude = f[3].toDouble(&okMag);
        e.objectClass = f[4].toInt();
        e.band = f[5].toInt();
        e.entries = f[6].toInt();
        if (okRa && okDec && okMag)
            out[e.id] = e;
    }
    return out;
}

} // namespace scat_reference

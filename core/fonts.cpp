/*
 * Turns a requested font name into a family the program can count on. ProgramFont asks
 * ProgramFontFamily for the family, which compares the trimmed, lower-case name with three fixed
 * sets, then with the installed families, and otherwise uses the fallback kind. The sets and the
 * installed list are built at first use and kept until the program ends.
 */
#include "core/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

namespace qor::core {

namespace {

// Lower-case names of the Windows and generic families, by kind.
const QSet<QString> &windowsSans()
{
    // Entries must be lower case: the look-up is exact and receives a lowered name, so "Arial"
    // here would never match.
    static const QSet<QString> names{
        QStringLiteral("arial"), QStringLiteral("arial narrow"), QStringLiteral("helvetica"),
        QStringLiteral("ms sans serif"), QStringLiteral("microsoft sans serif"), QStringLiteral("small fonts"),
        QStringLiteral("tahoma"), QStringLiteral("verdana"), QStringLiteral("segoe ui"), QStringLiteral("calibri"),
        QStringLiteral("system"), QStringLiteral("ms shell dlg"), QStringLiteral("ms shell dlg 2"),
        QStringLiteral("sans"), QStringLiteral("sans serif"), QStringLiteral("sans-serif")};
    return names;
}

const QSet<QString> &windowsMono()
{
    static const QSet<QString> names{QStringLiteral("courier"), QStringLiteral("courier new"),
                                     QStringLiteral("consolas"), QStringLiteral("lucida console"),
                                     QStringLiteral("fixedsys"), QStringLiteral("terminal"),
                                     QStringLiteral("monospace"), QStringLiteral("mono")};
    return names;
}

const QSet<QString> &windowsSerif()
{
    static const QSet<QString> names{QStringLiteral("times new roman"), QStringLiteral("times"),
                                     QStringLiteral("ms serif"), QStringLiteral("georgia"),
                                     QStringLiteral("serif")};
    return names;
}

// The installed families, lower case; read once the font database can be asked.
bool installed(const QString &lowerName)
{
    // Qt's font database needs a QGuiApplication. Testing before the static below keeps an early
    // call from fixing the list too soon; a later call can still fill it.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    static const QSet<QString> families = [] {
        QSet<QString> s;
        for (const QString &f : QFontDatabase::families())
            s.insert(f.toLower());
        return s;
    }();
    return families.contains(lowerName);
}

} // namespace

QString FontFamilyOfKind(FontKind kind)
{
    switch (kind) {
    case FontKind::Mono: return QStringLiteral("DejaVu Sans Mono");
    case FontKind::Serif: return QStringLiteral("DejaVu Serif");
    case FontKind::Sans: break;
    }
    return QStringLiteral("DejaVu Sans");
}

QString ProgramFontFamily(const QString &requested, FontKind fallback)
{
    const QString name = requested.trimmed();
    const QString lower = name.toLower();
    // The fixed sets come before the installed families, so an installed Arial still gives DejaVu
    // Sans. " Courier New " becomes "courier new" and gives DejaVu Sans Mono, whatever the
    // fallback.
    if (windowsSans().contains(lower))
        return FontFamilyOfKind(FontKind::Sans);
    if (windowsMono().contains(lower))
        return FontFamilyOfKind(FontKind::Mono);
    if (windowsSerif().contains(lower))
        return FontFamilyOfKind(FontKind::Serif);
    // Returns the name in the caller's own capitals; an empty request goes on to the fallback.
    if (!lower.isEmpty() && installed(lower))
        return name;
    return FontFamilyOfKind(fallback);
}

QFont ProgramFont(const QString &requested, FontKind fallback)
{
    QFont f(ProgramFontFamily(requested, fallback));
    f.setStretch(QFont::Unstretched);
    // The hint matters only when the chosen family cannot be found.
    f.setStyleHint(fallback == FontKind::Mono ? QFont::TypeWriter
                                              : fallback == FontKind::Serif ? QFont::Serif : QFont::SansSerif);
    return f;
}

} // namespace qor::core

#pragma once
// Small helpers shared by the test programs.
#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qor::test {

// Folder of the source tree (for fixtures under tests/).
QString sourceDir();

// Folder holding the generated catalogue data, or an empty text when none was built.
QString dataDir();

// Writes bytes to a file, creating its folder; a file that cannot be written fails the test.
void writeFile(const QString &path, const QByteArray &bytes);

// The whole content of a file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// The fonts a PDF file embeds, as pdffonts names them without their subset prefix
// ("DejaVuSans-Bold"), sorted, each once; empty when pdffonts is missing or fails.
QStringList pdfFonts(const QString &pdf);

// What the user reads when a command, button or look-up that the program's wiring always
// connects is found unconnected: the internal-fault box "Erreur interne" naming the caption.
inline QString unwiredBoxText(const QString &caption)
{
    return QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.").arg(caption);
}

// A box or a line of text saying that a command has nothing behind it: the internal-fault
// text of an unconnected command, or a "not available yet" answer of a stub. The running
// program says neither.
inline bool saysUnconnected(const QString &text)
{
    return text.contains(QStringLiteral("n'est relié à aucune commande du programme")) ||
           text.contains(QStringLiteral("pas encore disponible"));
}

// Sets the default locale for the lifetime of the object (e.g. French for "," decimals).
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &locale);
    ~ScopedLocale();
private:
    QLocale m_previous;
};

// A full disk for the lifetime of the object: no file of the process may grow beyond
// `bytes` (writes beyond fail with "File too large" instead of raising SIGXFSZ).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;
private:
    unsigned long long m_previousSoft = 0;
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace qor::test

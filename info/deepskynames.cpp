/*
 * Turns the text of a names file into two tables and answers lookups from them. Reading a file
 * ends in loadText, which keeps the valid lines in file order in m_table and then derives m_common
 * from it, without repeats and sorted for display. Both lookups scan m_table from the top, so the
 * first matching line of the file wins. The designation parser uses neither table, and the report
 * text is built only from the outcome that loading returned.
 */
#include "info/deepskynames.h"
#include "core/fileio.h"
#include "core/messages.h"

#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace qor::info {

DeepSkyNamesReport DeepSkyNames::LoadDeepSkyNames(const QString &path)
{
    m_table.clear();
    DeepSkyNamesReport report;
    QByteArray bytes;
    report.status = core::ReadRegularFile(path, bytes, kMaxDeepSkyNamesBytes, &report.error);
    if (report.status != core::FileReadStatus::Read)
        return report;
    // A file of blanks still goes through loadText, where a long blank line counts as bad; the
    // report text tests this flag first, so such a file is called empty, not damaged.
    report.empty = bytes.trimmed().isEmpty();
    report.badLines = loadText(core::decodeAnsiText(bytes));
    return report;
}

std::vector<int> DeepSkyNames::loadText(const QString &text)
{
    m_table.clear();
    std::vector<int> bad;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int number = 0;
    for (QString line : lines) {
        // Counted before anything is skipped, so a reported number matches the line an editor
        // shows.
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Also drops the empty piece that split leaves after a final newline.
        if (line.startsWith(QLatin1Char('#')) || line.size() < 3)
            continue;
        // "NGC 224,x,Name" gives three parts; a comma inside the name gives four, and the line is
        // reported as bad.
        QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 3) {
            // Skipped as the file's rules say; a file holding such lines is damaged.
            bad.push_back(number);
            continue;
        }
        // Only leading spaces go. Trailing blanks and tabs stay in the Id, which GetDeepSkyName
        // compares exactly.
        for (QString &p : parts) {
            int i = 0;
            while (i < p.size() && p.at(i) == QLatin1Char(' '))
                ++i;
            p.remove(0, i);
        }
        // Reached at the 513th valid line; whatever follows is neither stored nor checked.
        if (int(m_table.size()) >= kMaxDeepSkyNames)
            break;
        m_table.push_back({parts[0], parts[2]});
    }
    m_common.clear();
    const QLocale locale;
    for (const DeepSkyNameEntry &e : m_table) {
        const QString lower = locale.toLower(e.Name);
        const bool seen = std::any_of(m_common.begin(), m_common.end(), [&](const DeepSkyNameEntry &c) {
            return locale.toLower(c.Name) == lower;
        });
        if (!seen)
            m_common.push_back(e);
    }
    // Stable, so names the collation holds equal keep their file order.
    std::stable_sort(m_common.begin(), m_common.end(), [&](const DeepSkyNameEntry &a, const DeepSkyNameEntry &b) {
        return QString::localeAwareCompare(locale.toLower(a.Name), locale.toLower(b.Name)) < 0;
    });
    return bad;
}

QString DeepSkyNames::GetDeepSkyName(const QString &designation) const
{
    for (const DeepSkyNameEntry &e : m_table)
        if (e.Id == designation)
            return e.Name;
    return QString();
}

QString DeepSkyNames::FindDeepSkyIdByName(const QString &name, int contained) const
{
    const QLocale locale;
    const QString wanted = locale.toLower(name);
    for (const DeepSkyNameEntry &e : m_table) {
        const QString n = locale.toLower(e.Name);
        // With contained = -1 an empty name matches the first entry, since every string contains
        // the empty one.
        if (contained == -1 ? n.contains(wanted) : n == wanted)
            return e.Id;
    }
    return QString();
}

// The outputs are filled while parsing, so they may already have changed when the result is false:
// "224AB" leaves number 224 and suffix "A".
bool ParseCatalogueDesignation(const QString &text, std::int16_t &number, QString &suffix,
                               std::int16_t &component)
{
    int i = 0;
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    if (i == 0)
        return false;
    // Four digits reach 9999 and fit 16 bits; five could pass 32767. Leading zeros count too, so
    // "00224" gives -1.
    number = i <= 4 ? std::int16_t(text.left(i).toInt()) : std::int16_t(-1);
    const QString nul(QChar(0));
    auto digitAt = [&](int k) { return k < text.size() && text.at(k).isDigit() && text.at(k).unicode() < 128; };
    if (i == text.size()) {
        suffix = nul;
        component = 0;
        return true;
    }
    const QChar c = text.at(i);
    if (c == QLatin1Char('-')) {
        // The component is exactly one digit: "224-2" has i = 3 and size 5, while "224-12" fails
        // on its length.
        if (text.size() != i + 2 || !digitAt(i + 1))
            return false;
        component = std::int16_t(text.at(i + 1).digitValue());
        suffix = nul;
        return true;
    }
    suffix = QString(c);
    if (text.size() == i + 1) {
        component = 0;
        return true;
    }
    if (text.at(i + 1) != QLatin1Char('-') || text.size() != i + 3 || !digitAt(i + 2))
        return false;
    component = std::int16_t(text.at(i + 2).digitValue());
    return true;
}

QString DeepSkyNamesReportText(const core::UiTexts &texts, const QString &path, const DeepSkyNamesReport &report)
{
    // The UI texts of the report.
    constexpr int kTextDamaged = 9344;
    constexpr int kTextUnreadable = 9345;
    constexpr int kTextLines = 9346;
    constexpr std::size_t kNamedLines = 20;
    const QString file = QDir::toNativeSeparators(path);
    if (report.status != core::FileReadStatus::Read) {
        if (report.status == core::FileReadStatus::Missing)
            return QString();
        return texts.text(kTextUnreadable) + core::kCrLf + file + core::kCrLf + core::FileReadStatusText(texts, report.status, report.error);
    }
    if (report.empty)
        return texts.text(kTextUnreadable) + core::kCrLf + file + core::kCrLf + core::EmptyFileText(texts);
    if (report.badLines.empty())
        return QString();
    QStringList numbers;
    for (std::size_t i = 0; i < report.badLines.size() && i < kNamedLines; ++i)
        numbers << QString::number(report.badLines[i]);
    QString list = numbers.join(QStringLiteral(", "));
    // The number in brackets is the total, not the remainder: 25 bad lines list 20 numbers and end
    // with "(25)".
    if (report.badLines.size() > kNamedLines)
        list += QStringLiteral(", … (%1)").arg(report.badLines.size());
    return texts.text(kTextDamaged) + core::kCrLf + file + core::kCrLf + texts.text(kTextLines) + list;
}

} // namespace qor::info

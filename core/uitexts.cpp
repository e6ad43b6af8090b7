/*
 * Turns tab-separated lines into texts looked up by number. load() passes each accepted line to
 * set(), which fills two vectors indexed by number: the text, and whether one was given. An entry
 * with an empty text therefore still counts as present.
 */
#include "core/uitexts.h"

#include <QFile>
#include <QStringView>

namespace qor::core {

const UiTexts &EmbeddedUiTexts()
{
    static const UiTexts texts;
    return texts;
}

UiTexts::UiTexts()
{
    QFile file(QStringLiteral(":/qor/ui-texts.tsv"));
    if (file.open(QIODevice::ReadOnly))
        load(QString::fromUtf8(file.readAll()));
}

UiTexts UiTexts::fromTsv(const QString &tsv)
{
    UiTexts t{Tag{}};
    t.load(tsv);
    return t;
}

void UiTexts::load(const QString &tsv)
{
    const auto lines = QStringView(tsv).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        if (!ok || number < 0)
            continue;
        QString text = line.mid(tab + 1).toString();
        // Done after the split into lines, so a break inside a text cannot cut its entry in two.
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        set(number, text);
    }
}

void UiTexts::set(int number, const QString &text)
{
    if (number < 0)
        return;
    // Both vectors grow together, since has() checks only the size of m_present before text()
    // indexes m_texts; number 5 in an empty table makes six slots.
    if (static_cast<size_t>(number) >= m_texts.size()) {
        m_texts.resize(number + 1);
        m_present.resize(number + 1, false);
    }
    if (!m_present[number])
        ++m_count;
    m_present[number] = true;
    m_texts[number] = text;
}

bool UiTexts::has(int number) const
{
    return number >= 0 && static_cast<size_t>(number) < m_present.size() && m_present[number];
}

QString UiTexts::text(int number) const
{
    return has(number) ? m_texts[number] : QString();
}

} // namespace qor::core

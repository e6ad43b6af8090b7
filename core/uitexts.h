#pragma once
// The French UI texts, looked up by number. Every text the user sees comes from here.
#include <QString>
#include <vector>

namespace qor::core {

class UiTexts {
public:
    // Loads the table embedded in the program (":/qor/ui-texts.tsv").
    UiTexts();
    // Loads a table from text in the same format: "number TAB text", "\n" for a line break,
    // lines beginning with "#" ignored. Used by tests.
    static UiTexts fromTsv(const QString &tsv);

    // True when the number has a text.
    bool has(int number) const;
    // The text of a number; an empty text when there is none (see has()).
    QString text(int number) const;
    // Same as text(); reads well at call sites: texts(43).
    QString operator()(int number) const { return text(number); }
    // How many numbers have a text.
    int count() const { return m_count; }

    // Adds or replaces one text (program-side additions, tests).
    void set(int number, const QString &text);

private:
    struct Tag {};
    explicit UiTexts(Tag) {}
    void load(const QString &tsv);

    std::vector<QString> m_texts;
    std::vector<bool> m_present;
    int m_count = 0;
};

// The table embedded in the program, loaded once and shared: for code that says a reason where
// no Messages (and so no table of its own) reaches it. Safe to read from any thread.
const UiTexts &EmbeddedUiTexts();

} // namespace qor::core

#include "options/windows/nightvision.h"

#include "core/fonts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace qor::options {

namespace {

// Red in the lowest byte, green in the next, blue in the third, as the chart colours.
constexpr std::uint32_t rgb(int r, int g, int b)
{
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

QColor qc(int r, int g, int b)
{
    return QColor(r, g, b);
}

void setAll(QPalette &p, QPalette::ColorRole role, const QColor &c)
{
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
    p.setColor(QPalette::Disabled, role, c);
}

} // namespace

QPalette nightPalette(const QPalette &base)
{
    // The night system colours: button face and highlights dark red, backgrounds black,
    // texts dim red; grey (disabled) text dark red.
    QPalette p = base;
    setAll(p, QPalette::Window, qc(128, 0, 0));
    setAll(p, QPalette::Button, qc(128, 0, 0));
    setAll(p, QPalette::ButtonText, qc(0, 0, 0));
    setAll(p, QPalette::WindowText, qc(0, 0, 0));
    setAll(p, QPalette::Base, qc(0, 0, 0));
    setAll(p, QPalette::AlternateBase, qc(0, 0, 0));
    setAll(p, QPalette::Text, qc(192, 48, 48));
    setAll(p, QPalette::Highlight, qc(128, 0, 0));
    setAll(p, QPalette::HighlightedText, qc(255, 64, 64));
    setAll(p, QPalette::ToolTipBase, qc(0, 0, 0));
    setAll(p, QPalette::ToolTipText, qc(192, 48, 48));
    setAll(p, QPalette::Light, qc(128, 0, 0));
    setAll(p, QPalette::Midlight, qc(192, 48, 48));
    setAll(p, QPalette::Dark, qc(0, 0, 0));
    setAll(p, QPalette::Mid, qc(64, 0, 0));
    setAll(p, QPalette::Shadow, qc(0, 0, 0));
    setAll(p, QPalette::BrightText, qc(255, 64, 64));
    setAll(p, QPalette::Link, qc(192, 48, 48));
    setAll(p, QPalette::PlaceholderText, qc(128, 0, 0));
    p.setColor(QPalette::Disabled, QPalette::Text, qc(128, 0, 0));
    p.setColor(QPalette::Disabled, QPalette::WindowText, qc(128, 0, 0));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, qc(128, 0, 0));
    return p;
}

QPalette NightVision::toggle(ChartColourArray &colourPreferences, const ChartColourArray &nightColours,
                             std::int16_t &coloredSaoStars, const QPalette &current)
{
    if (!m_on) {
        m_on = true;
        m_savedPalette = current;
        m_savedColourPreferences = colourPreferences;
        colourPreferences = nightColours;
        m_savedColoredSaoStars = coloredSaoStars;
        coloredSaoStars = 0;
        return nightPalette(current);
    }
    m_on = false;
    colourPreferences = m_savedColourPreferences;
    coloredSaoStars = m_savedColoredSaoStars;
    return m_savedPalette;
}

NightLabelColours nightLabelColours(bool nightOn)
{
    NightLabelColours c;
    if (nightOn) {
        c.textIsWindowText = true;
        c.jdStBackground = rgb(192, 0, 0);
        c.jdStText = rgb(0, 0, 0);
    } else {
        c.equaPosText = rgb(128, 0, 0);
        c.posText = rgb(0, 64, 0);
        c.locText = rgb(64, 64, 64);
        c.jdStBackground = rgb(224, 224, 224);
        c.jdStText = rgb(128, 0, 0);
    }
    return c;
}

QString substitutedInterfaceFont(const QString &family, bool bold)
{
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return bold ? QStringLiteral("Helvetica") : QStringLiteral("Microsoft Sans Serif");
    if (family.compare(QLatin1String("Small Fonts"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Arial");
    return {};
}

void registerInterfaceFontSubstitutes()
{
    // The old Windows families stand for the program's own sans-serif family (core/fonts.h),
    // not for whichever look-alike a machine happens to carry (Liberation, Nimbus...).
    const QStringList sans = {core::FontFamilyOfKind(core::FontKind::Sans)};
    for (const char *family : {"MS Sans Serif", "Microsoft Sans Serif", "Small Fonts", "Arial", "Helvetica"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
}

void ApplyInterfaceFont(QWidget *form, int fontInterfaceTruetype)
{
    if (!form || fontInterfaceTruetype == 0)
        return;
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        const bool textControl = qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w)
                                 || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
                                 || qobject_cast<QAbstractButton *>(w) || qobject_cast<QGroupBox *>(w)
                                 || qobject_cast<QTabWidget *>(w) || qobject_cast<QComboBox *>(w)
                                 || qobject_cast<QAbstractItemView *>(w);
        if (!textControl)
            continue;
        QFont f = w->font();
        const QString replacement = substitutedInterfaceFont(f.family(), f.bold());
        if (replacement.isEmpty())
            continue;
        f.setFamily(replacement);
        w->setFont(f);
    }
}

void SetWindowIcon(QWidget *window, bool alsoOwner)
{
    const QIcon icon(QStringLiteral(":/qor/images/qor.svg"));
    if (icon.isNull())
        return;
    if (window)
        window->setWindowIcon(icon);
    if (alsoOwner)
        QApplication::setWindowIcon(icon);
}

} // namespace qor::options

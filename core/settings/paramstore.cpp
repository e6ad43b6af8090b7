#include "core/settings/paramstore.h"

#include "vur/vur.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qor::core {

// ---------------------------------------------------------------- environment

QString SettingsEnvironment::defaultProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString SettingsEnvironment::defaultDocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

namespace {
QScreen *primaryScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                          : nullptr;
}
} // namespace

int SettingsEnvironment::defaultScreenWidthPx()
{
    const QScreen *screen = primaryScreen();
    return screen && screen->size().width() > 0 ? screen->size().width() : 1920;
}

int SettingsEnvironment::defaultScreenHeightPx()
{
    const QScreen *screen = primaryScreen();
    return screen && screen->size().height() > 0 ? screen->size().height() : 1080;
}

double SettingsEnvironment::defaultTwipsPerPixel()
{
    // 1440 twips make an inch; the logical DPI says how many pixels make one.
    const QScreen *screen = primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QString SettingsEnvironment::defaultTextEditor()
{
    // Looked up once per run: stores are built often (tests, restore points) and the
    // answer does not change while the program runs.
    static const QString editor = [] {
        // A graphical editor first: the program is started from the desktop, where a
        // terminal editor named by $EDITOR would open nowhere visible.
        static const char *const kEditors[] = {"gnome-text-editor", "gedit", "kate",   "kwrite",  "mousepad",
                                               "xed",               "pluma", "featherpad", "leafpad"};
        for (const char *name : kEditors) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty())
                return path;
        }
        const QString visual = qEnvironmentVariable("VISUAL");
        return visual.isEmpty() ? QStringLiteral("xdg-open") : visual;
    }();
    return editor;
}

QChar SettingsEnvironment::localeDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// ---------------------------------------------------------------- text conversions

namespace {
bool breaksSettingLine(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}
} // namespace

QString SettingText(const QString &text)
{
    const qsizetype first = std::find_if(text.begin(), text.end(), breaksSettingLine) - text.begin();
    if (first == text.size())
        return text;
    QString clean = text;
    for (qsizetype i = first; i < clean.size(); ++i)
        if (breaksSettingLine(clean[i]))
            clean[i] = QChar(u' ');
    return clean;
}

QString CutAtNulParam(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedBlanks(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && isBlank(text[a]))
        ++a;
    while (b > a && isBlank(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

template <typename T>
bool parseInteger(const QString &text, T &out)
{
    const QString t = trimmedBlanks(text);
    if (t.isEmpty())
        return false;
    QByteArray ascii;
    ascii.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            ascii.append(char(c.unicode()));
        else if (i == 0 && (c == u'-' || c == u'+'))
            ascii.append(c == u'-' ? '-' : '+');
        else
            return false;
    }
    const char *first = ascii.constData();
    const char *last = first + ascii.size();
    if (*first == '+')
        ++first;
    if (first == last)
        return false;
    T value{};
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return false;
    out = value;
    return true;
}

bool isRealChar(QChar c, QChar sep)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' || c == u'e' || c == sep;
}

// The locale-tolerant reading: a text that does not use only the locale's characters has
// every foreign character turned into the locale's separator, so "0.5" and "0,5" read alike.
template <typename T>
bool parseReal(const QString &text, QChar sep, T &out)
{
    QString t = trimmedBlanks(text);
    if (t.isEmpty())
        return false;
    for (QChar &c : t) {
        if (!isRealChar(c, sep))
            c = sep;
    }
    // Now: sign? digits [sep digits] [e sign? digits], with the separator read as a point.
    QByteArray ascii;
    ascii.reserve(t.size());
    for (QChar c : t)
        ascii.append(c == sep ? '.' : char(c.unicode()));
    const char *first = ascii.constData();
    const char *last = first + ascii.size();
    if (*first == '+')
        ++first;
    if (first == last || *first == '+')
        return false;
    T value{};
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

QString formatReal(double value, int digits, QChar sep)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QChar(u'.'), sep);
    return text;
}

} // namespace

bool parseParamInt16(const QString &text, std::int16_t &out)
{
    return parseInteger(text, out);
}

bool parseParamInt32(const QString &text, std::int32_t &out)
{
    return parseInteger(text, out);
}

bool parseParamSingle(const QString &text, QChar decimalSeparator, float &out)
{
    return parseReal(text, decimalSeparator, out);
}

bool parseParamDouble(const QString &text, QChar decimalSeparator, double &out)
{
    return parseReal(text, decimalSeparator, out);
}

QString formatParamSingle(float value, QChar decimalSeparator)
{
    return formatReal(value, 7, decimalSeparator);
}

QString formatParamDouble(double value, QChar decimalSeparator)
{
    return formatReal(value, 15, decimalSeparator);
}

// ---------------------------------------------------------------- store

ParamStore::ParamStore() : ParamStore(SettingsEnvironment{}) {}

ParamStore::ParamStore(const SettingsEnvironment &env) : m_env(env)
{
    buildDefaults();
    resetToDefaults();
}

void ParamStore::buildDefaults()
{
    const double widthTwips = m_env.screenWidthPx * m_env.twipsPerPixel;
    const double heightTwips = m_env.screenHeightPx * m_env.twipsPerPixel;
    const QChar sep = m_env.decimalSeparator;
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        auto &defaults = m_defaults[static_cast<std::size_t>(table)];
        defaults.assign(static_cast<std::size_t>(count), QString());
        for (int i = 0; i < count; ++i) {
            const detail::ParamKeyRow &row = detail::paramRow(table, i);
            const QString argument = QString::fromUtf8(row.defaultText);
            QString &text = defaults[static_cast<std::size_t>(i)];
            switch (row.computed) {
            case ComputedDefault::None: text = argument; break;
            case ComputedDefault::ScreenWidth:
                text = formatParamSingle(static_cast<float>(argument.toDouble() * widthTwips), sep);
                break;
            case ComputedDefault::ScreenHeight:
                text = formatParamSingle(static_cast<float>(argument.toDouble() * heightTwips), sep);
                break;
            case ComputedDefault::Day: text = QString::number(m_env.today.day()); break;
            case ComputedDefault::Month: text = QString::number(m_env.today.month()); break;
            case ComputedDefault::Year: text = QString::number(m_env.today.year()); break;
            case ComputedDefault::Hour: text = QString::number(m_env.now.hour()); break;
            case ComputedDefault::Minute: text = QString::number(m_env.now.minute()); break;
            case ComputedDefault::FieldValue: text = formatParamDouble(6.28318530718 / 3.0, sep); break;
            case ComputedDefault::ProgramFolder: text = m_env.programFolder + argument; break;
            case ComputedDefault::DocumentsFolder: text = m_env.documentsFolder + argument; break;
            case ComputedDefault::TextEditor: text = m_env.textEditor; break;
            }
        }
    }
}

const QString &ParamStore::defaultText(ParamTable table, int index) const
{
    return m_defaults[static_cast<std::size_t>(table)][static_cast<std::size_t>(index)];
}

void ParamStore::resetToDefaults()
{
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        for (int i = 0; i < count; ++i) {
            // Every default converts in every locale; a failure would leave zero or empty.
            if (!setValueFromText(table, i, defaultText(table, i), m_env.decimalSeparator))
                clearValue(table, i);
        }
    }
}

void ParamStore::clearValue(ParamTable table, int index)
{
    const auto i = static_cast<std::size_t>(index);
    switch (table) {
    case ParamTable::Int: m_int[i] = 0; break;
    case ParamTable::Sng: m_sng[i] = 0; break;
    case ParamTable::Dbl: m_dbl[i] = 0; break;
    case ParamTable::Str: m_str[i].clear(); break;
    case ParamTable::Lng: m_lng[i] = 0; break;
    }
}

QString ParamStore::valueText(ParamTable table, int index, QChar decimalSeparator) const
{
    const auto i = static_cast<std::size_t>(index);
    switch (table) {
    case ParamTable::Int: return QString::number(m_int[i]);
    case ParamTable::Sng:
        return std::isfinite(m_sng[i]) ? formatParamSingle(m_sng[i], decimalSeparator) : defaultText(table, index);
    case ParamTable::Dbl:
        return std::isfinite(m_dbl[i]) ? formatParamDouble(m_dbl[i], decimalSeparator) : defaultText(table, index);
    case ParamTable::Str: return SettingText(m_str[i]);
    case ParamTable::Lng: return QString::number(m_lng[i]);
    }
    return QString();
}

namespace {
template <typename T, typename Parse>
ParamStore::TextValue storeChecked(ParamTable table, int index, T &slot, Parse parse)
{
    T value{};
    if (!parse(value))
        return ParamStore::TextValue::NotConverted;
    if (!isInParamRange(table, index, static_cast<double>(value)))
        return ParamStore::TextValue::OutOfRange;
    slot = value;
    return ParamStore::TextValue::Stored;
}
} // namespace

namespace {
template <typename T>
bool setOrDefault(ParamStore &store, ParamTable table, int index, T &slot, T value)
{
    if (isInParamRange(table, index, static_cast<double>(value))) {
        slot = value;
        return true;
    }
    store.setValueFromText(table, index, store.defaultText(table, index), store.environment().decimalSeparator);
    return false;
}
} // namespace

bool ParamStore::setMeaningful(IntKey k, std::int16_t v)
{
    return setOrDefault(*this, ParamTable::Int, static_cast<int>(k), m_int[static_cast<std::size_t>(k)], v);
}

bool ParamStore::setMeaningful(SngKey k, float v)
{
    return setOrDefault(*this, ParamTable::Sng, static_cast<int>(k), m_sng[static_cast<std::size_t>(k)], v);
}

bool ParamStore::setMeaningful(DblKey k, double v)
{
    return setOrDefault(*this, ParamTable::Dbl, static_cast<int>(k), m_dbl[static_cast<std::size_t>(k)], v);
}

bool ParamStore::setMeaningful(LngKey k, std::int32_t v)
{
    return setOrDefault(*this, ParamTable::Lng, static_cast<int>(k), m_lng[static_cast<std::size_t>(k)], v);
}

ParamStore::TextValue ParamStore::storeValueText(ParamTable table, int index, const QString &text,
                                                 QChar decimalSeparator)
{
    const auto i = static_cast<std::size_t>(index);
    switch (table) {
    case ParamTable::Int:
        return storeChecked(table, index, m_int[i], [&](std::int16_t &v) { return parseParamInt16(text, v); });
    case ParamTable::Sng:
        return storeChecked(table, index, m_sng[i],
                            [&](float &v) { return parseParamSingle(text, decimalSeparator, v); });
    case ParamTable::Dbl:
        return storeChecked(table, index, m_dbl[i],
                            [&](double &v) { return parseParamDouble(text, decimalSeparator, v); });
    case ParamTable::Str: m_str[i] = SettingText(text); return TextValue::Stored;
    case ParamTable::Lng:
        return storeChecked(table, index, m_lng[i], [&](std::int32_t &v) { return parseParamInt32(text, v); });
    }
    return TextValue::NotConverted;
}

} // namespace qor::core

namespace qor::core {

namespace {

double sexagesimal(std::int16_t d, std::int16_t m, double s)
{
    return std::abs(double(d)) + m / 60.0 + s / 3600.0;
}

constexpr ParamTable tableOf(IntKey) { return ParamTable::Int; }
constexpr ParamTable tableOf(DblKey) { return ParamTable::Dbl; }

template <typename Key>
void resetToDefault(ParamStore &store, Key k)
{
    store.setValueFromText(tableOf(k), static_cast<int>(k), store.defaultText(k), store.environment().decimalSeparator);
}

} // namespace

QStringList KeepCombinedSettingsMeaningful(ParamStore &p)
{
    QStringList reset;
    auto group = [&](bool meaningful, const char *name, auto... keys) {
        if (meaningful)
            return;
        (resetToDefault(p, keys), ...);
        reset << QString::fromLatin1(name);
    };
    group(sexagesimal(p.get(IntKey::Latitude_d), p.get(IntKey::Latitude_m), p.get(DblKey::Latitude_s)) <= 90.0,
          "Latitude", IntKey::Latitude_d, IntKey::Latitude_m, DblKey::Latitude_s, IntKey::Latitude_south);
    group(sexagesimal(p.get(IntKey::Longitude_d), p.get(IntKey::Longitude_m), p.get(DblKey::Longitude_s)) <= 180.0,
          "Longitude", IntKey::Longitude_d, IntKey::Longitude_m, DblKey::Longitude_s, IntKey::Longitude_east);
    group(sexagesimal(p.get(IntKey::De_d), p.get(IntKey::De_m), p.get(IntKey::De_s)) <= 90.0, "De", IntKey::De_d,
          IntKey::De_m, IntKey::De_s, IntKey::De_negzero);
    group(vur::IsCalendarDate(p.get(IntKey::Date_day), p.get(IntKey::Date_month), p.get(IntKey::Date_year)), "Date",
          IntKey::Date_day, IntKey::Date_month, IntKey::Date_year);
    return reset;
}

} // namespace qor::core

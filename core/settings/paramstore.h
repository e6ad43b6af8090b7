#pragma once
// ParamStore: the settings of the whole application, five typed tables read and written by
// key in memory. Values reach the disk through qor.ini (inifile.h) and configuration files
// (configfile.h). Reading or writing a value is one array access.
#include "core/settings/paramkeys.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <vector>
#include <cstdint>

namespace qor::core {

// What the computed default texts are made of; captured once when the store is built.
// A default-constructed environment describes this computer at this moment.
struct SettingsEnvironment {
    QString programFolder = defaultProgramFolder();
    QString documentsFolder = defaultDocumentsFolder();
    // Screen size in pixels and the twips in one pixel (1440 / logical DPI).
    int screenWidthPx = defaultScreenWidthPx();
    int screenHeightPx = defaultScreenHeightPx();
    double twipsPerPixel = defaultTwipsPerPixel();
    QDate today = QDate::currentDate();
    QTime now = QTime::currentTime();
    QString textEditor = defaultTextEditor();
    // The user's decimal separator, used to write computed real defaults.
    QChar decimalSeparator = localeDecimalSeparator();

    static QString defaultProgramFolder();
    static QString defaultDocumentsFolder();
    static int defaultScreenWidthPx();
    static int defaultScreenHeightPx();
    static double defaultTwipsPerPixel();
    // $VISUAL, else $EDITOR, else a desktop text editor found on PATH, else "xdg-open".
    static QString defaultTextEditor();
    // Decimal separator of the default QLocale.
    static QChar localeDecimalSeparator();
};

// The text with every control character (C0, DEL and C1, line ends and NUL included) and
// the Unicode line and paragraph separators turned into blanks: a setting's text is one line
// of qor.ini and of the configuration files. The same text when it holds none.
QString SettingText(const QString &text);

class ParamStore {
public:
    // Builds the default texts from a default SettingsEnvironment and applies them.
    ParamStore();
    explicit ParamStore(const SettingsEnvironment &env);

    std::int16_t get(IntKey k) const { return m_int[static_cast<std::size_t>(k)]; }
    void set(IntKey k, std::int16_t v) { m_int[static_cast<std::size_t>(k)] = v; }
    float get(SngKey k) const { return m_sng[static_cast<std::size_t>(k)]; }
    void set(SngKey k, float v) { m_sng[static_cast<std::size_t>(k)] = v; }
    double get(DblKey k) const { return m_dbl[static_cast<std::size_t>(k)]; }
    void set(DblKey k, double v) { m_dbl[static_cast<std::size_t>(k)] = v; }
    QString get(StrKey k) const { return m_str[static_cast<std::size_t>(k)]; }
    const QString &ref(StrKey k) const { return m_str[static_cast<std::size_t>(k)]; }
    // Every text is kept on one line: a line end or another control character becomes a
    // blank (see SettingText), so that no value can add a line, and with it a key, to the
    // settings files.
    void set(StrKey k, const QString &v) { m_str[static_cast<std::size_t>(k)] = SettingText(v); }
    std::int32_t get(LngKey k) const { return m_lng[static_cast<std::size_t>(k)]; }
    void set(LngKey k, std::int32_t v) { m_lng[static_cast<std::size_t>(k)] = v; }

    // Sets a value that came from outside the program (a file): a number outside the
    // setting's meaningful range (paramranges.tsv), or a real that is not finite, gives the
    // setting's default instead. False when the default was taken.
    bool setMeaningful(IntKey k, std::int16_t v);
    bool setMeaningful(SngKey k, float v);
    bool setMeaningful(DblKey k, double v);
    bool setMeaningful(StrKey k, const QString &v)
    {
        set(k, v);
        return true;
    }
    bool setMeaningful(LngKey k, std::int32_t v);

    // Sets every value from its default text, tables in the order Int, Sng, Dbl, Str, Lng.
    void resetToDefaults();

    // Default text of a setting as built for this run (computed ones included).
    const QString &defaultText(ParamTable table, int index) const;
    const QString &defaultText(IntKey k) const { return m_defaults[0][static_cast<std::size_t>(k)]; }
    const QString &defaultText(SngKey k) const { return m_defaults[1][static_cast<std::size_t>(k)]; }
    const QString &defaultText(DblKey k) const { return m_defaults[2][static_cast<std::size_t>(k)]; }
    const QString &defaultText(StrKey k) const { return m_defaults[3][static_cast<std::size_t>(k)]; }
    const QString &defaultText(LngKey k) const { return m_defaults[4][static_cast<std::size_t>(k)]; }

    // The value as the settings files write it: integers in decimal, reals in their shortest
    // form up to 7 (single) or 15 (double) significant digits with the given separator,
    // texts unchanged. A real that is not finite (an overflow in memory) is written as the
    // setting's default text: the files hold finite numbers only.
    QString valueText(ParamTable table, int index, QChar decimalSeparator) const;

    enum class TextValue {
        Stored,
        NotConverted, // not a number of the type, or beyond the type's limits
        OutOfRange,   // a number outside the setting's meaningful range (paramranges.tsv)
    };
    // Converts a text by the table's rule (reals accept "." or ","; texts unchanged) and
    // stores it. The value is left unchanged unless the result is Stored.
    TextValue storeValueText(ParamTable table, int index, const QString &text, QChar decimalSeparator);
    // storeValueText that says only whether the value was stored.
    bool setValueFromText(ParamTable table, int index, const QString &text, QChar decimalSeparator)
    {
        return storeValueText(table, index, text, decimalSeparator) == TextValue::Stored;
    }

    const SettingsEnvironment &environment() const { return m_env; }

private:
    void buildDefaults();
    void clearValue(ParamTable table, int index);

    SettingsEnvironment m_env;
    std::array<std::int16_t, kIntKeyCount> m_int{};
    std::array<float, kSngKeyCount> m_sng{};
    std::array<double, kDblKeyCount> m_dbl{};
    std::array<QString, kStrKeyCount> m_str;
    std::array<std::int32_t, kLngKeyCount> m_lng{};
    std::array<std::vector<QString>, kParamTableCount> m_defaults;
};

// Settings whose meaning lies in several fields together, checked once the fields are read
// (from qor.ini or a configuration file): a latitude of more than 90 degrees, a longitude of
// more than 180, a centre declination beyond a pole, a fixed date that no calendar has
// (31 February). Each such group takes its defaults; returns the keys of the groups reset.
QStringList KeepCombinedSettingsMeaningful(ParamStore &store);

// Text conversions shared by the store and its files.

// The text up to, not including, its first NUL character.
QString CutAtNulParam(const QString &text);
// Decimal integer with optional sign and surrounding blanks; false when not a number or out
// of range.
bool parseParamInt16(const QString &text, std::int16_t &out);
bool parseParamInt32(const QString &text, std::int32_t &out);
// Real number written with "." or "," (either is taken as the decimal separator: a text
// that does not use the locale's separator has its other characters turned into it first),
// with an optional exponent.
bool parseParamSingle(const QString &text, QChar decimalSeparator, float &out);
bool parseParamDouble(const QString &text, QChar decimalSeparator, double &out);
// Shortest text with up to 7 / 15 significant digits, an exponent where printf's %g uses one.
QString formatParamSingle(float value, QChar decimalSeparator);
QString formatParamDouble(double value, QChar decimalSeparator);

} // namespace qor::core

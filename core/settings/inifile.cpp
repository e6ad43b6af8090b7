#include "core/settings/inifile.h"

#include "core/fileio.h"
#include "core/folders.h"
#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::core {

namespace {
constexpr int kSettingsKeptAsBackup = 9533;
constexpr int kSettingsUnreadable = 9534;
constexpr int kSettingsNotSetAside = 9440;

// Settings whose stored value, when it does not convert, must not become the default: the
// default would switch on what the user's text tried to set (a command socket listening on
// its default port). They read as a value their user refuses with a message instead.
struct UnreadableValue {
    ParamTable table;
    int index;
    const char *text;
};
constexpr UnreadableValue kUnreadableValues[] = {
    {ParamTable::Lng, static_cast<int>(LngKey::Command_socket_port), "-1"},
};

const char *unreadableValue(ParamTable table, int index)
{
    for (const UnreadableValue &u : kUnreadableValues)
        if (u.table == table && u.index == index)
            return u.text;
    return nullptr;
}
} // namespace

int maxIniValueLength(ParamTable table)
{
    switch (table) {
    case ParamTable::Int: return 15;
    case ParamTable::Sng: return 31;
    case ParamTable::Dbl: return 63;
    case ParamTable::Str: return 1023;
    case ParamTable::Lng: return 31;
    }
    return 0;
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// Lines of a text whose lines end in CR LF, LF or CR alone (older Macintosh editors).
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// Keys of the wanted section, folded to lower case, with their values. Of duplicate keys
// the last one wins: the writer puts each key once, at its place in the table order, so an
// earlier line of the same key can only come from a value that once broke its line (or from
// a hand edit), and must not override what the writer wrote. Every section of that name
// counts.
// Keys above the first section line belong to the wanted section: the file has only that
// one, and a hand-edited file that lost its section line keeps its settings.
QHash<QString, QString> readSection(const QString &fileText, const QString &section)
{
    QHash<QString, QString> values;
    const QString wanted = section.toLower();
    bool inSection = true;
    for (QStringView line : splitLines(fileText)) {
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QStringView name = close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1);
            inSection = trimBlanks(name).toString().toLower() == wanted;
            continue;
        }
        if (!inSection || trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = trimBlanks(trimmed.left(eq)).toString().toLower();
        QStringView value = trimBlanks(trimmed.mid(eq + 1));
        // A value in matching double quotes loses them.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        if (!key.isEmpty())
            values.insert(key, value.toString());
    }
    return values;
}

} // namespace

ParamsFileRead ReadParamsFile(ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    ParamsFileRead result;
    QByteArray bytes;
    // A settings file is a few tens of kilobytes: a larger one is no settings file.
    constexpr qint64 kLimit = 64 * 1024 * 1024;
    result.status = ReadRegularFile(path, bytes, kLimit, &result.error);
    result.readable = result.status == FileReadStatus::Read;
    result.size = bytes.size();
    const QHash<QString, QString> values = readSection(decodeAnsiText(bytes), section);
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        const int limit = maxIniValueLength(table);
        for (int i = 0; i < count; ++i) {
            const auto found = values.constFind(QString::fromLatin1(paramKey(table, i)).toLower());
            const QString &defaultText = store.defaultText(table, i);
            if (found != values.constEnd())
                ++result.settingsRead;
            QString value = found == values.constEnd() ? defaultText : *found;
            value = CutAtNulParam(value.left(limit));
            // A stored value that does not convert, or lies outside the setting's meaningful
            // range, falls back to the default text, so that start-up always ends with every
            // setting holding a usable value of its type.
            if (store.setValueFromText(table, i, value, decimalSeparator))
                continue;
            const char *unreadable = found == values.constEnd() ? nullptr : unreadableValue(table, i);
            if (unreadable)
                store.setValueFromText(table, i, QString::fromLatin1(unreadable), decimalSeparator);
            else
                store.setValueFromText(table, i, CutAtNulParam(defaultText.left(limit)), decimalSeparator);
        }
    }
    KeepCombinedSettingsMeaningful(store);
    return result;
}

bool ReadParams(ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    return ReadParamsFile(store, section, path, decimalSeparator).readable;
}

QString KeepUnreadSettingsFile(const ParamsFileRead &read, const QString &path, int *why)
{
    if (why)
        *why = 0;
    if (!read.readable || read.size == 0 || read.settingsRead > 0)
        return QString();
    QByteArray bytes;
    if (ReadRegularFile(path, bytes) != FileReadStatus::Read)
        return QString();
    // Already kept (a second start-up run of the same session, or a file still unread since
    // the last one): nothing new to say.
    bool already = false;
    int error = 0;
    const QString backup = KeepBackupCopy(path, bytes, &already, &error);
    if (already)
        return QString();
    if (!backup.isEmpty())
        return backup;
    // No room for a copy (a full disk, a quota): the file itself takes the backup name, which
    // needs no space; the next write makes a new one in its place.
    const QString moved = MoveToFreeBackupName(path);
    if (moved.isEmpty() && why)
        *why = error;
    return moved;
}

QString KeepUnkeptSettingsFile(const QString &path, int *error)
{
    errno = 0;
    const QString moved = MoveToFreeBackupName(path);
    if (moved.isEmpty() && error)
        *error = errno != 0 ? errno : vur::files::ReadOnlyError; // the writer leaves it as it is
    return moved;
}

QString SetUnreadSettingsFileAside(FileReadStatus status, const QString &path)
{
    if (status != FileReadStatus::TooLarge && status != FileReadStatus::Unreadable
        && status != FileReadStatus::CannotOpen)
        return QString();
    return MoveToFreeBackupName(path);
}

namespace {

enum class PlaceKind { Path, Program, Source };

struct PlaceSetting {
    StrKey key;
    PlaceKind kind;
};

const PlaceSetting kPlaceSettings[] = {
    // The data folder and the catalogue and user folders of the options.
    {StrKey::Catalog_path, PlaceKind::Path}, {StrKey::BT_images_path, PlaceKind::Path},
    {StrKey::User_images_path, PlaceKind::Path}, {StrKey::User_obs_path, PlaceKind::Path},
    {StrKey::GuideStar_path, PlaceKind::Path}, {StrKey::Tycho2_path, PlaceKind::Path},
    {StrKey::Usnoa_path, PlaceKind::Path}, {StrKey::Usnoa_path_alt, PlaceKind::Path},
    {StrKey::Ucac1_path, PlaceKind::Path}, {StrKey::Ucac2_path, PlaceKind::Path},
    {StrKey::Ucac3_path, PlaceKind::Path}, {StrKey::Ucac4_path, PlaceKind::Path},
    {StrKey::Nomad_path, PlaceKind::Path}, {StrKey::Ppmxl_path, PlaceKind::Path},
    {StrKey::Cmc15_path, PlaceKind::Path}, {StrKey::Urat1_path, PlaceKind::Path},
    {StrKey::Gaia_path, PlaceKind::Path}, {StrKey::Logbook_path, PlaceKind::Path},
    {StrKey::User_horizon_path, PlaceKind::Path},
    // The plate solver's catalogue folders.
    {StrKey::FITS_path_guide_star_1_1, PlaceKind::Path}, {StrKey::FITS_path_guide_star_act, PlaceKind::Path},
    {StrKey::FITS_path_tycho2, PlaceKind::Path}, {StrKey::FITS_path_ucac2, PlaceKind::Path},
    {StrKey::FITS_path_ucac3, PlaceKind::Path}, {StrKey::FITS_path_usno_a_2_0, PlaceKind::Path},
    {StrKey::FITS_path_usno_b_1_0, PlaceKind::Path}, {StrKey::FITS_path_usno_sa_2_0, PlaceKind::Path},
    // Files read or written later.
    {StrKey::Solsys_astorb_path, PlaceKind::Path}, {StrKey::Thc_debug_trace_file, PlaceKind::Path},
    {StrKey::Tarv_image_path, PlaceKind::Path}, {StrKey::Tarv_cw_log_kst_file, PlaceKind::Path},
    {StrKey::Tarv_guiding_log_kst_file, PlaceKind::Path}, {StrKey::ACQ_log_file_path, PlaceKind::Path},
    {StrKey::Tracking_test_file, PlaceKind::Path}, {StrKey::Tracking_test_path, PlaceKind::Path},
    {StrKey::Oe_out_dir, PlaceKind::Path}, {StrKey::Oe_autoimport_asteroid_list, PlaceKind::Path},
    {StrKey::Ac_exp_a_file, PlaceKind::Path}, {StrKey::Ac_exp_c_file, PlaceKind::Path},
    {StrKey::Image_path, PlaceKind::Path}, {StrKey::Export_path, PlaceKind::Path},
    {StrKey::Logbook_pdf_path, PlaceKind::Path}, {StrKey::Thc_polar_pdf_path, PlaceKind::Path},
    // The folders the file dialogs start from.
    {StrKey::Art_sat_dir_path, PlaceKind::Path}, {StrKey::Bt_save_dir_path, PlaceKind::Path},
    {StrKey::Config_default_dir, PlaceKind::Path}, {StrKey::Ephem_dir_path, PlaceKind::Path},
    {StrKey::Field_markers_default_dir, PlaceKind::Path}, {StrKey::FITS_export_dir_path, PlaceKind::Path},
    {StrKey::Imaa_dir_path, PlaceKind::Path}, {StrKey::Logbook_ie_dir_path, PlaceKind::Path},
    {StrKey::Moon_thumb_dir, PlaceKind::Path}, {StrKey::Objectvisi_thumb_dir, PlaceKind::Path},
    {StrKey::Picture_dir_path, PlaceKind::Path}, {StrKey::Planetvisi_thumb_dir, PlaceKind::Path},
    {StrKey::Plnr_dir_path, PlaceKind::Path}, {StrKey::Plnr_text_dir_path, PlaceKind::Path},
    {StrKey::Scheduler_dir_path, PlaceKind::Path}, {StrKey::Scheduler_text_dir_path, PlaceKind::Path},
    {StrKey::Tarv_obsprog_default_path, PlaceKind::Path}, {StrKey::User_cata_dir_path, PlaceKind::Path},
    // Programs started by the program.
    {StrKey::Python_interpreter, PlaceKind::Program}, {StrKey::Text_editor, PlaceKind::Program},
    // The element update's sources: files or addresses.
    {StrKey::Oe_path_astorb, PlaceKind::Source}, {StrKey::Oe_path_astbrgt, PlaceKind::Source},
    {StrKey::Oe_path_astcrit, PlaceKind::Source}, {StrKey::Oe_path_astnea, PlaceKind::Source},
    {StrKey::Oe_path_astdist, PlaceKind::Source}, {StrKey::Oe_path_comobs, PlaceKind::Source},
};

} // namespace

void TakeSettingPlacesWhole(ParamStore &store)
{
    for (const PlaceSetting &s : kPlaceSettings) {
        const QString &value = store.ref(s.key);
        const QString whole = s.kind == PlaceKind::Program ? WholeProgramPath(value)
                              : s.kind == PlaceKind::Source ? WholeSourcePath(value)
                                                            : WholePath(value);
        if (whole != value)
            store.set(s.key, whole);
    }
}

void ReadSettingsAtStart(ParamStore &store, Messages &messages, const QString &section, const QString &path,
                         bool *unkept)
{
    if (unkept)
        *unkept = false;
    const ParamsFileRead read = ReadParamsFile(store, section, path);
    TakeSettingPlacesWhole(store);
    if (read.status != FileReadStatus::Read && read.status != FileReadStatus::Missing) {
        QString text = QDir::toNativeSeparators(path) + kCrLf
                       + FileReadStatusText(messages.texts(), read.status, read.error);
        const QString aside = SetUnreadSettingsFileAside(read.status, path);
        if (!aside.isEmpty())
            // "L'ancien fichier est conservé sous le nom :", the last line of the backup's box.
            text += kCrLf + messages.texts().text(kSettingsKeptAsBackup).section(QLatin1Char('\n'), -1) + QLatin1Char(' ')
                    + QDir::toNativeSeparators(aside);
        messages.MsgResText(kSettingsUnreadable, text, 0);
        return;
    }
    int error = 0;
    const QString backup = KeepUnreadSettingsFile(read, path, &error);
    if (!backup.isEmpty()) {
        messages.MsgResText(kSettingsKeptAsBackup, backup, 0);
    } else if (error != 0) {
        // Neither copied nor moved: the file named, why, and that it stays as it is.
        if (unkept)
            *unkept = true;
        const UiTexts &t = messages.texts();
        messages.MsgText(t.text(kSettingsKeptAsBackup).section(QLatin1Char('\n'), 0, 0) + kCrLf
                             + QDir::toNativeSeparators(path) + kCrLf + t.text(kSettingsNotSetAside) + kCrLf
                             + FileErrorText(t, error),
                         0);
    }
}

QString paramsFileText(const ParamStore &store, const QString &section, QChar decimalSeparator)
{
    static const QString kCrLf = QStringLiteral("\r\n");
    QString text;
    text.reserve(64 * 1024);
    text += u'[' + section + u']' + kCrLf;
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        for (int i = 0; i < count; ++i) {
            text += QLatin1StringView(paramKey(table, i));
            text += u'=';
            text += store.valueText(table, i, decimalSeparator);
            text += kCrLf;
        }
    }
    text += kCrLf;
    return text;
}

bool WriteParams(const ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator,
                 int *error)
{
    return WriteFileAtomically(path, encodeAnsiText(paramsFileText(store, section, decimalSeparator)),
                               Durability::Kept, error);
}

} // namespace qor::core

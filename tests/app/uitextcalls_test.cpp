// Every UI text the program asks for by number exists in its text table. The calls are read
// from the program's sources at test time (the functions that take UI-text numbers, with
// the places of their number arguments), so a new call is checked as soon as it is written;
// the caption and tool-tip tables are checked through the program's own data.
#include "app/captions.h"
#include "app/toolbars/toolbartable.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace qor;

namespace {

// A function that takes UI-text numbers and the 0-based places of those arguments. The
// single-argument look-ups count only when called with exactly one argument.
struct TextCall {
    const char *name;
    std::set<int> places;
    bool singleArgument = false;
};

const std::vector<TextCall> &textCalls()
{
    static const std::vector<TextCall> calls = {
        // Look-ups of one text: the table itself and the helpers built on it.
        {"text", {0}, true},
        {"texts", {0}, true},
        {"m_texts", {0}, true},
        {"t", {0}, true},
        {"ui", {0}, true},
        {"uiText", {0}, true},
        // Hooks that show a box or a caption from one text.
        {"warning", {0}, true},
        {"message", {0}, true},
        {"messageBox", {0}, true},
        {"unavailable", {0}, true},
        {"flashLimitMessage", {0}, true},
        // The message family and the checks that show its boxes.
        {"MsgInfoRes", {0}},
        {"MsgInfoRes3", {0, 1, 2}},
        {"MsgRes", {0}},
        {"MsgRes2", {0, 1}},
        {"MsgResText", {0}},
        {"MsgRes2Text", {0, 2}},
        {"MsgRes2TextLast", {0, 1}},
        {"Ask", {0}},
        {"ValidateIntegerText", {2, 3, 4}},
        {"ValidateSingleText", {2, 3, 4}},
    };
    return calls;
}

// The top-level arguments of the call whose "(" is at `open`; empty when unbalanced.
QStringList arguments(const QString &source, qsizetype open)
{
    QStringList out;
    int depth = 0;
    QString current;
    bool inString = false;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (inString) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < source.size())
                current += source.at(++i);
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            current += c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (depth++ > 0)
                current += c;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                out << current.trimmed();
                return out;
            }
            current += c;
        } else if (c == QLatin1Char(',') && depth == 1) {
            out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    return {};
}

struct Use {
    int number;
    QString where;
};

// The numbers an argument names: a literal, a constant of the same file ("constexpr int
// kName = 123;"), the literals of an initialiser list ({7631, 8959}), or every number of an
// array of the same file indexed in the call ("static const int typeTexts[3] = {230, 231,
// 232};" and text(typeTexts[i])).
QList<int> numbersOf(const QString &argument, const QHash<QString, int> &constants,
                     const QHash<QString, QList<int>> &arrays = {})
{
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\s*\\[[^\\]]*\\]$"));
    if (const auto m = indexed.match(argument); m.hasMatch() && arrays.contains(m.captured(1)))
        return arrays.value(m.captured(1));
    static const QRegularExpression literal(QStringLiteral("^\\d{1,5}$"));
    static const QRegularExpression list(QStringLiteral("^\\{([\\d\\s,]+)\\}$"));
    QList<int> out;
    if (literal.match(argument).hasMatch()) {
        out << argument.toInt();
    } else if (constants.contains(argument)) {
        out << constants.value(argument);
    } else if (const auto m = list.match(argument); m.hasMatch()) {
        for (const QString &part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << part.trimmed().toInt();
    }
    return out;
}

std::vector<Use> textUsesIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(f.readAll());
    QHash<QString, int> constants;
    static const QRegularExpression constant(
        QStringLiteral("constexpr\\s+(?:int|std::int16_t|short)\\s+(k\\w+)\\s*=\\s*(\\d{1,5})\\s*;"));
    for (auto it = constant.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        constants.insert(m.captured(1), m.captured(2).toInt());
    }
    QHash<QString, QList<int>> arrays;
    static const QRegularExpression array(QStringLiteral(
        "(?:const|constexpr)\\s+(?:int|std::int16_t|short)\\s+(\\w+)\\s*\\[\\s*\\w*\\s*\\]\\s*=\\s*\\{([\\d\\s,]+)\\}"));
    for (auto it = array.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        QList<int> numbers;
        // A 0 holds the place of an entry without text.
        for (const QString &part : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (part.trimmed().toInt() != 0)
                numbers << part.trimmed().toInt();
        arrays.insert(m.captured(1), numbers);
    }
    std::vector<Use> uses;
    for (const TextCall &call : textCalls()) {
        const QRegularExpression re(QStringLiteral("(?<![\\w])%1\\s*\\(").arg(QLatin1String(call.name)));
        for (auto it = re.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            // A declaration or definition names parameters, not numbers.
            const QString before = source.mid(std::max<qsizetype>(0, m.capturedStart() - 12), 12);
            if (before.contains(QLatin1String("QString ")) || before.contains(QLatin1String("void ")))
                continue;
            const QStringList args = arguments(source, m.capturedEnd() - 1);
            if (args.isEmpty() || (call.singleArgument && args.size() != 1))
                continue;
            const int line = int(source.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            for (int place : call.places)
                if (place < args.size())
                    for (int n : numbersOf(args[place], constants, arrays))
                        uses.push_back({n, QStringLiteral("%1:%2 %3(…)").arg(path).arg(line).arg(QLatin1String(call.name))});
        }
    }
    return uses;
}

} // namespace

TEST(UiTextCalls, EveryNumberTheSourcesAskForHasItsText)
{
    const core::UiTexts texts;
    const QString root = test::sourceDir();
    int checked = 0;
    std::map<int, QStringList> missing;
    // Every folder of the program's own sources, so that a new capability folder is read too;
    // the computation libraries, the tools, the tests and the build folders ask for no texts.
    const QStringList notProgram = {QStringLiteral("libraries"), QStringLiteral("tools"), QStringLiteral("tests"),
                                    QStringLiteral("benchmarks"), QStringLiteral("cmake"), QStringLiteral("scripts"),
                                    QStringLiteral("resources")};
    QStringList folders;
    for (const QFileInfo &f : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!notProgram.contains(f.fileName()) && QFileInfo::exists(f.filePath() + QStringLiteral("/CMakeLists.txt")))
            folders << f.fileName();
    EXPECT_TRUE(folders.contains(QStringLiteral("planning")) && folders.contains(QStringLiteral("app"))) << folders.join(QLatin1Char(' ')).toStdString();
    for (const QString &folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            for (const Use &u : textUsesIn(it.next())) {
                ++checked;
                if (!texts.has(u.number))
                    missing[u.number] << u.where.mid(root.size() + 1);
            }
    }
    // The sources ask for texts in well over a thousand places: a much smaller count means
    // the reading of the calls broke, not that the texts are all there.
    EXPECT_GT(checked, 1200);
    for (const auto &[number, places] : missing)
        ADD_FAILURE() << "UI text " << number << " is missing, asked for at " << places.join(QStringLiteral(", ")).toStdString();
}

TEST(UiTextCalls, CaptionsAndToolTipsHaveTheirTexts)
{
    const core::UiTexts texts;
    for (const app::CaptionRow &row : app::captionRows()) {
        if (row.text != 0) {
            EXPECT_TRUE(texts.has(row.text)) << row.control << " names UI text " << row.text;
        }
    }
    for (const auto rows : {app::mainToolBarRows(), app::secondaryToolBarRows()}) {
        for (const app::ToolBarRow &row : rows) {
            if (row.tip != 0) {
                EXPECT_TRUE(texts.has(row.tip)) << row.key << " names UI text " << row.tip;
            }
        }
    }
}

// The reading itself, on a small fixture: literals, constants, lists and the places of the
// numbers; declarations and calls with other arguments are left alone.
TEST(UiTextCalls, TheReadingFindsTheNumbersOfEachKindOfCall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.cpp"));
    test::writeFile(path, QByteArrayLiteral("constexpr int kRetry = 9532;\n"
                                            "QString text(int n) const;\n"
                                            "void f() {\n"
                                            "  m.MsgRes2Text(43, name + QStringLiteral(\"(a, b)\"), 429, -1);\n"
                                            "  m.Ask({7631, 8959}, Yes | No, Yes);\n"
                                            "  ValidateIntegerText(m, box->text(), 360, 361, kRetry, 1, 12);\n"
                                            "  status(4); c.text(12, 3); t(5);\n"
                                            "  static const int kinds[3] = {230, 231, 251};\n"
                                            "  static const int widths[2] = {7, 8};\n"
                                            "  for (int i = 0; i < 3; ++i) box(texts.text(kinds[i]), widths[i % 2]);\n"
                                            "}\n"));
    std::vector<int> found;
    for (const Use &u : textUsesIn(path))
        found.push_back(u.number);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int>{5, 43, 230, 231, 251, 360, 361, 429, 7631, 8959, 9532}));
}

// Every hook the screen's chart painter fills for a layer that the printed page draws too is
// filled for the print. The layers both draw are read from the declarations of the two hook
// tables at test time, so that a layer declared in both later is checked at once (the test
// then asks for its pair of members below); the running program's hooks are compared.
#include "support/runningprogram.h"

#include "chart/wiring/chartdrawing.h"
#include "output/wiring/printingservice.h"
#include "output/chartprint.h"

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace qor;
using qor::test::RunningProgram;

namespace {

using LayerHook = std::function<void(chart::LayerContext &)>;

// The layer hooks (one LayerContext argument) declared in `structName` of a source file.
std::set<QString> layerHooksDeclared(const char *file, const char *structName)
{
    QFile f(test::sourceDir() + QLatin1Char('/') + QLatin1String(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const QString source = QString::fromUtf8(f.readAll());
    const qsizetype start = source.indexOf(QStringLiteral("struct %1 {").arg(QLatin1String(structName)));
    EXPECT_GE(start, 0) << structName << " in " << file;
    const qsizetype end = source.indexOf(QStringLiteral("\n};"), start);
    const QString body = source.mid(start, end - start);
    std::set<QString> names;
    static const QRegularExpression hook(
        QStringLiteral("std::function<void\\((?:chart::)?LayerContext &\\)>\\s+(\\w+);"));
    for (auto it = hook.globalMatch(body); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// The members of each layer both tables declare.
const std::map<QString, std::pair<LayerHook chart::PainterHooks::*, LayerHook output::PrintHooks::*>> &members()
{
    using P = chart::PainterHooks;
    using O = output::PrintHooks;
    static const std::map<QString, std::pair<LayerHook P::*, LayerHook O::*>> table = {
        {QStringLiteral("FieldMarkers"), {&P::FieldMarkers, &O::FieldMarkers}},
        {QStringLiteral("Asterisms"), {&P::Asterisms, &O::Asterisms}},
        {QStringLiteral("Satellites"), {&P::Satellites, &O::Satellites}},
        {QStringLiteral("AsteroidsAndComets"), {&P::AsteroidsAndComets, &O::AsteroidsAndComets}},
        {QStringLiteral("Trajectories"), {&P::Trajectories, &O::Trajectories}},
        {QStringLiteral("SunAnalemma"), {&P::SunAnalemma, &O::SunAnalemma}},
        {QStringLiteral("PrepointTrack"), {&P::PrepointTrack, &O::PrepointTrack}},
    };
    return table;
}

class PrintHooks : public RunningProgram {};

} // namespace

TEST_F(PrintHooks, EveryLayerTheScreenFillsIsFilledForThePrintToo)
{
    const std::set<QString> screen = layerHooksDeclared("chart/painter/chartframe.h", "PainterHooks");
    const std::set<QString> page = layerHooksDeclared("output/chartprint.h", "PrintHooks");
    std::set<QString> both;
    for (const QString &name : screen)
        if (page.count(name))
            both.insert(name);
    // The reading found the tables (the screen has more layers than the page).
    EXPECT_GT(screen.size(), both.size());
    EXPECT_GE(both.size(), 6u);

    const chart::PainterHooks &screenHooks = app->services()->drawing().hooks();
    const output::PrintHooks printed = app->services()->printing().printHooks();
    int filled = 0;
    for (const QString &name : both) {
        const auto it = members().find(name);
        if (it == members().end()) {
            ADD_FAILURE() << name.toStdString() << " is a layer of the screen and of the page: add its members here";
            continue;
        }
        const auto [onScreen, onPage] = it->second;
        if (!(screenHooks.*onScreen))
            continue;
        ++filled;
        EXPECT_TRUE(bool(printed.*onPage)) << name.toStdString() << " is drawn on the screen but not on the page";
    }
    // The program fills these layers' screen hooks as it starts.
    EXPECT_GE(filled, 6);
}

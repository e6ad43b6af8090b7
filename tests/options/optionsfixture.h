#pragma once
// A complete options context on fixed settings, a fixed clock, a French locale and a UI-text
// table in which every text is its own number, so tests read the message numbers shown.
#include "options/afterapply.h"
#include "options/apply.h"
#include "options/fill.h"
#include "support/fixedsettings.h"

#include <QStringList>
#include <map>

namespace qor::test {

struct FixedClock : core::Clock {
    vur::DateRecord date;
    FixedClock()
    {
        date.Day = 15;
        date.Month = 1;
        date.Year = 2024;
        date.Hour = 21;
        date.Minute = 0;
        date.Second = 0;
    }
    vur::DateRecord read() const override { return date; }
};

struct RecordingMirrors : options::MainWindowMirrors {
    std::map<QString, bool> menus;
    std::map<QString, int> buttons;
    QString locationLabel;
    int toolBarBuilds = 0;
    void setMenuChecked(const QString &name, bool on) override { menus[name] = on; }
    void setToolButton(const QString &key, int value) override { buttons[key] = value; }
    void buildToolBars() override { ++toolBarBuilds; }
    void setLocationLabel(const QString &text) override { locationLabel = text; }
};

// Each text is its own number, so a test reads which text a box used; the texts that carry
// an argument the box must show (the internal fault's caption) are the program's own.
inline core::UiTexts numberedTexts()
{
    QString tsv;
    for (int n = 1; n < 10000; ++n)
        tsv += QString::number(n) + QLatin1Char('\t') + QString::number(n) + QLatin1Char('\n');
    core::UiTexts texts = core::UiTexts::fromTsv(tsv);
    const core::UiTexts program;
    for (int n = 10000; n < 20000; ++n)
        if (program.has(n))
            texts.set(n, program.text(n));
    return texts;
}

struct OptionsFixture {
    core::ParamStore params{fixedSettingsEnvironment()};
    core::UiTexts texts = numberedTexts();
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ObserverSite site;
    vur::ChartInstant instant;
    core::LocationList locations;
    FixedClock clock;
    chart::ConstellationNameTable names;
    options::ChartColourArray colours{};
    RecordingMirrors mirrors;
    options::OptionsContext context{params, messages, site, instant, locations, clock, names, colours, mirrors,
                                    QLocale(QLocale::French, QLocale::France)};
    options::OptionsState state;

    OptionsFixture()
    {
        params.set(core::IntKey::Date_PC_time, 0);
        params.set(core::IntKey::Date_year, 2024);
        params.set(core::IntKey::Date_month, 1);
        params.set(core::IntKey::Date_day, 15);
        params.set(core::IntKey::Date_hours, 21);
        params.set(core::IntKey::Date_minutes, 0);
        params.set(core::IntKey::Date_seconds, 0);
        for (int i = 0; i < chart::kConstellationCount; ++i) {
            names.LatinNames[i] = QStringLiteral("Latin%1").arg(i);
            names.Abbreviations[i] = QStringLiteral("A%1").arg(i);
            names.FrenchNames[i] = QStringLiteral("Français%1").arg(i);
        }
        core::UpdateObserverSite(site, params, locations);
        core::UpdateChartInstant(instant, site, params, clock);
        fill();
    }
    void fill()
    {
        state.flags.OptionsDialogFilled = 0;
        options::FillOptions(state, context);
        sink.clear();
    }
    // Message numbers shown since the last fill, in order.
    QStringList shown() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out;
    }
};

} // namespace qor::test

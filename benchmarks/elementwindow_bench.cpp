// The element window over a full MPCORB import (1.3 M generated lines, one core): from the
// import dialog's OK to a window that answers again, with the longest time its events waited,
// and the list's rebuild over the whole table.
#include "elements/elementtransfer.h"
#include "elements/windows/elementwindow.h"
#include "elements/windows/importdialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "tests/elements/elementsenv.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace qor;

constexpr int MpcorbLines = 1300000;

QApplication &application()
{
    static int argc = 1;
    static char name[] = "elementwindow_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

const std::string &mpcorbPath()
{
    static QTemporaryDir dir;
    static std::string path;
    if (!path.empty())
        return path;
    path = dir.filePath("MPCORB.DAT").toStdString();
    std::string text = "MPCORB.DAT generated\n"
                       "-----------------------------------------------------------------------------------------------\n";
    text.reserve(std::size_t(MpcorbLines) * 203 + 400);
    char line[256];
    for (int i = 1; i <= MpcorbLines; ++i) {
        const char head = static_cast<char>(i < 100000 ? '0' + i / 10000 : 'A' + (i / 10000 - 10) % 26);
        std::snprintf(line, sizeof line,
                      "%c%04d   %5.2f  0.15 K2555 %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f  0 E2024-V47  7686 125 "
                      "1801-2024 0.80 M-v 30l MPCLINUX   4000 (%d) Object%-17d 20241101\n",
                      head, i % 10000, 10.0 + (i % 900) / 100.0, (i * 7) % 36000 / 100.0, (i * 13) % 36000 / 100.0,
                      (i * 17) % 36000 / 100.0, (i % 3000) / 100.0, (i % 400) / 1000.0, 0.2, 1.8 + (i % 3000) / 1000.0,
                      i, i);
        text += line;
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// The import as the program runs it: the file read off the window's thread, the table filled in
// slices between which the windows repaint. Counters: the longest wait of the window's events
// (a 1 ms timer's longest gap) and the time until the list is shown again.
void BM_ImportToResponsiveWindow(benchmark::State &state)
{
    application();
    const QString in = QString::fromStdString(mpcorbPath());
    double longest = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<test::ElementsEnv>();
        db->params.set(core::IntKey::Ac_filter_auto_pos, 0);
        elements::ElementImport import(db->repo, db->params, db->messages,
                                       {db->dir.path(), [] { return 2460600.5; },
                                        [](const std::function<void()> &r) { elements::RunWhileEventsRun(r); }});
        elements::ElementWindow window(db->repo, db->params, db->messages, {});
        window.show();
        elements::ImportDialog dialog(import, db->repo, db->params, db->messages, db->dir.path(), {});
        elements::ElementProgress progress;
        progress.step = [&](std::int64_t done, std::int64_t all) {
            window.setProgress(done, all);
            dialog.setProgress(done, all);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        db->repo.setProgress(progress);
        dialog.findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->setChecked(true);
        dialog.findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(in);
        auto *format = dialog.findChild<QComboBox *>(QStringLiteral("cmbFormat"));
        format->setCurrentIndex(format->findData(546));
        dialog.show();
        QCoreApplication::processEvents();
        QElapsedTimer since;
        qint64 gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, since.restart());
        });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        since.start();
        tick.start(1);
        dialog.runImport();
        window.UpdateForm();
        QCoreApplication::processEvents();
        gap = std::max(gap, since.elapsed());
        tick.stop();
        total = double(clock.elapsed());
        longest = double(gap);
        state.PauseTiming();
        if (db->repo.ElementCount() != MpcorbLines)
            state.SkipWithError("not every line imported");
        db.reset();
        state.ResumeTiming();
    }
    state.counters["longest_wait_ms"] = longest;
    state.counters["to_responsive_ms"] = total;
}
BENCHMARK(BM_ImportToResponsiveWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list rebuilt over a full table (filter of the kind, 3,000 rows, name order).
void BM_ListOver1300k(benchmark::State &state)
{
    application();
    test::ElementsEnv db;
    for (int i = 0; i < MpcorbLines; ++i) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = 1;
        r.Name = QStringLiteral("Object%1").arg(i);
        r.Number = i;
        db.table.append(r);
    }
    db.params.set(core::IntKey::AC_a_sort, 0);
    elements::ElementWindow window(db.repo, db.params, db.messages, {});
    window.show();
    for (auto _ : state)
        window.UpdateForm();
}
BENCHMARK(BM_ListOver1300k)->Unit(benchmark::kMillisecond);

} // namespace

// Boxes raised inside show, resize, paint and timer handlers wait for the end of the event.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "core/messagequeue.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::MessageIcon;

namespace {

// Notes, for every box, what the program was doing when the box was shown.
class WhereSink : public qor::core::RecordingMessageSink {
public:
    // The label is taken at the moment the box is shown, not when it was raised, so a box that
    // waited gets the label of the later moment.
    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        RecordingMessageSink::show(icon, title, text);
        where << (context ? context() : QString());
    }
    // While this is unset, a box is noted as an empty string, which matches none of the labels
    // checked below.
    std::function<QString()> context;
    QStringList where;
};

} // namespace

TEST(MessageQueue, NoBoxOpensWhileTheWindowShowsResizesOrPaints)
{
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    WhereSink sink;
    auto app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
    QString step;
    bool inPaint = false;
    app->hooks.trace = [&](const char *s) { step = QString::fromLatin1(s); };
    app->hooks.checkDataFolder = [] {};
    app->hooks.loadLocations = [] {};
    app->hooks.loadExtendedObjects = [] {};
    app->hooks.loadExtendedObjectNames = [] {};
    // Every computation and every drawing fails with a message, as with a damaged data file.
    int computations = 0;
    // This counts its runs and fails each time, so every computation raises a box.
    app->hooks.computeChart = [&](std::int16_t, std::int16_t) {
        ++computations;
        app->messages().MsgText(QStringLiteral("calcul impossible"), -1);
    };
    // A refresh goes through the failing computation too, so it is counted and raises a box as
    // well.
    app->hooks.refreshChart = [&](std::int16_t, std::int16_t) { app->hooks.computeChart(0, 1); };
    // The flag is up only during the MsgText call: a box shown inside that call is noted as
    // "paint", one held back until later is not.
    app->hooks.drawChart = [&](QImage &) {
        inPaint = true;
        app->messages().MsgText(QStringLiteral("dessin impossible"), -1);
        inPaint = false;
    };
    // Painting is tested first because a paint can also run while the last traced step is still
    // StartMode.
    sink.context = [&] {
        MainWindow *w = app->mainWindow();
        if (inPaint)
            return QStringLiteral("paint");
        if (step == u"StartMode")
            return QStringLiteral("show");
        return w && w->isVisible() ? QStringLiteral("idle") : QStringLiteral("start");
    };
    ASSERT_TRUE(app->start());
    MainWindow *w = app->mainWindow();
    // The size must really change, or Qt sends no resize event; repaint then draws at once instead
    // of waiting for the event loop.
    w->resize(w->width() + 40, w->height() + 30);
    w->picMap()->repaint();
    // Boxes held back by the handlers get their chance to appear here, before the checks.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GE(computations, 2);
    EXPECT_FALSE(sink.where.contains(QStringLiteral("show"))) << sink.where.join(u',').toStdString();
    EXPECT_FALSE(sink.where.contains(QStringLiteral("paint"))) << sink.where.join(u',').toStdString();
    EXPECT_TRUE(sink.where.contains(QStringLiteral("start"))) << "the first computation, before the show";
    // A box that was simply lost would also satisfy the "paint" check above, so its arrival is
    // checked separately.
    bool drawingReported = false;
    for (const auto &b : sink.boxes())
        drawingReported = drawingReported || b.text == u"dessin impossible";
    EXPECT_TRUE(drawingReported) << "a box raised while painting is shown afterwards";
    w->close();
}

#include "app/commands/help.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace qor::app {

namespace {

constexpr const char *kContextProperty = "qorHelpContext";

constexpr HelpTopic kTopics[] = {
    {2, "Description de l'écran principal"},
    {4, "Options"},
    {5, "Recherche d'un objet"},
    {8, "Image de l'atlas"},
    {9, "Informations sur un objet"},
    {10, "Informations sur l'image et options de la fenêtre image"},
    {11, "Filtre des objets du ciel profond"},
    {12, "Couleurs"},
    {14, "Souris et clavier"},
    {16, "Mise en page"},
    {18, "Astéroïdes et comètes"},
    {20, "Générateur d'éphémérides"},
    {21, "Repères de champ"},
    {30, "Symboles associés aux objets"},
    {66, "Visibilité"},
    {67, "Trajectoires du Système Solaire"},
    {71, "Digitized Sky Survey"},
    {72, "Traitement d'images"},
    {74, "Phases de la Lune"},
    {75, "Images du DE-Zuziv"},
    {77, "Positions des planètes"},
    {78, "Options pour les positions des planètes"},
    {79, "Options télescope"},
    {80, "Polices de la carte"},
    {81, "Raquette télescope"},
    {82, "Satellites artificiels"},
    {83, "Planification d'observations"},
    {88, "Images et observations utilisateur"},
    {89, "Pré-pointage télescope"},
    {90, "Programme d'observations"},
    {91, "Visibilité des planètes"},
    {92, "Journal d'observations"},
    {93, "Analyse d'images"},
    {94, "Lever et coucher du Soleil"},
};

// Windows by object name and the context their F1 opens, for windows that do not carry a
// context of their own.
constexpr struct {
    const char *window;
    int context;
} kWindowContexts[] = {
    {"fmMainWindow", 2},  {"fmOptions", 4},       {"fmFind", 5},           {"fmInfo", 9},
    {"fmObjfilter", 11},  {"fmColors", 12},       {"fmPageSetup", 16},     {"fmToolAC", 18},
    {"fmEphemeris", 20},  {"fmFieldMarkers", 21}, {"fmVisibility", 66},    {"fmSsTraj", 67},
    {"fmDSS", 71},        {"fmPicture", 72},      {"fmMoonPhases", 74},    {"fmBrowseBT", 75},
    {"fmPpos", 77},       {"fmPposOpt", 78},       {"fmThcOptions", 79},
    {"fmMapFonts", 80},   {"fmThc", 81},          {"fmArtificialSatellites", 82}, {"fmPlanner", 83},
    {"fmUserImaObs", 88}, {"fmPrepoint", 89},     {"fmScheduler", 90},     {"fmPlanetVisibility", 91},
    {"fmLogbookTool", 92}, {"fmImageAnalysis", 93}, {"fmSunRiseSet", 94},
};

} // namespace

std::span<const HelpTopic> helpTopics()
{
    return kTopics;
}

QString HelpFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("help"));
}

QString HelpPagePath(const QString &programFolder, int context)
{
    const QDir folder(HelpFolder(programFolder));
    if (context > 0) {
        const QString page = folder.filePath(QStringLiteral("%1.html").arg(context));
        if (QFileInfo::exists(page))
            return page;
    }
    return folder.filePath(QStringLiteral("index.html"));
}

bool OpenHelp(int context, const QString &programFolder, const std::function<int(const QString &)> &shellOpen,
              core::Messages &messages)
{
    const QString folder = HelpFolder(programFolder);
    const QString page = HelpPagePath(programFolder, context);
    if (!QFileInfo(folder).isDir() || !QFileInfo::exists(page)) {
        messages.MsgText(QStringLiteral("L'aide est introuvable : le dossier %1 manque ou est incomplet.")
                             .arg(QDir::toNativeSeparators(folder)),
                         0);
        return false;
    }
    return shellOpen(page) > 32;
}

void SetHelpContext(QWidget *window, int context)
{
    if (window)
        window->setProperty(kContextProperty, context);
}

int HelpContextOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QVariant v = w->property(kContextProperty);
        if (v.isValid())
            return v.toInt();
        if (w->isWindow()) {
            for (const auto &wc : kWindowContexts)
                if (w->objectName() == QLatin1String(wc.window))
                    return wc.context;
            break;
        }
    }
    return 0;
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return false;
            }
            const auto *w = static_cast<QWidget *>(watched);
            if (m_open)
                m_open(HelpContextOf(w->window()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qor::app

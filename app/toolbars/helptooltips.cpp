#include "app/toolbars/helptooltips.h"

#include "app/toolbars/toolbartable.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QWidget>

namespace qor::app {

namespace {

constexpr HelpTipRow kRows[] = {
    {"fmMainWindow", "picStarMagFilter", 1417},
    {"fmMainWindow", "picDeepSkyMagFilter", 1418},
    {"fmMainWindow", "cmdMagAdjust(0)", 1419},
    {"fmMainWindow", "cmdMagAdjust(1)", 1420},
    {"fmMainWindow", "sldSizeShift", 1421},
    {"fmMainWindow", "sldLUT", 1422},
    {"fmMainWindow", "cmdBufferCopy", 1836},
    {"fmMainWindow", "cmdBufferClear", 1837},
    {"fmMainWindow", "cmdBufferClose", 1838},
    {"fmMainWindow", "txtFieldVal", 1909},
    {"fmMainWindow", "txtTimeIncr", 2416},
    {"fmMainWindow", "cmbTimeIncrType", 2417},
    {"fmMainWindow", "txtRot", 1910},
    {"fmMainWindow", "cmd2I(6)", 2348},
    {"fmMainWindow", "lblViewType(0)", 2361},
    {"fmMainWindow", "lblViewType(1)", 2362},
    {"fmOptionsSystem", "chkProxy", 1181},
    {"fmOptionsSystem", "txtProxyAddress", 1182},
    {"fmOptionsSystem", "txtProxyPort", 1183},
    {"fmOptionsSystem", "chkEnablePython", 2379},
    {"fmOptionsWindows", "chkOptionsWinMgtInfoOnTop", 1061},
    {"fmOptionsWindows", "chkOptionsWinMgtInfoAutoPlace", 1062},
    {"fmOptionsWindows", "chkOptionsWinMgtInfoIntegrate", 1898},
    {"fmOptionsWindows", "chkOptionsWinMgtInfoGreenOnBlack", 1901},
    {"fmOptionsWindows", "chkOptionsWinMgtFindOnTop", 1103},
    {"fmOptionsWindows", "chkOptionsWinMgtFindIntegrate", 1899},
    {"fmOptionsWindows", "chkOptionsWinMgtFindCenter", 2319},
    {"fmOptionsWindows", "chkOptionsWinMgtFieldOnTop", 1104},
    {"fmOptionsWindows", "chkOptionsWinMgtFieldIntegrate", 1900},
    {"fmOptionsWindows", "chkOptionsWinMgtControlPannel", 1902},
    {"fmOptionsWindows", "chkOptionsWinMgtSaveMsg", 2377},
    {"fmOptionsWindows", "chkOptionsWinMgtExitFullScreenClick", 2374},
    {"fmOptions", "chkOptionsDisplayStars", 1045},
    {"fmOptions", "chkOptionsColoredSAOstars", 1046},
    {"fmOptions", "chkOptionsStarDatabaseName", 1787},
    {"fmOptions", "chkOptionsStarMagFilterLabel", 2402},
    {"fmOptions", "chkOptionsDsoDatabaseName", 1787},
    {"fmOptions", "chkOptionsDsoFilterLabel", 2403},
    {"fmOptions", "txtOptionsStarMagFilter", 1047},
    {"fmOptions", "cmdOptionsStarMagFilterClear", 1048},
    {"fmOptions", "cmdOptionsStarMagAuto", 1112},
    {"fmOptions", "cmdOptionsLabelsStars", 2051},
    {"fmOptions", "cmdOptionsStarSynth", 1423},
    {"fmOptions", "chkOptionsIdentifyStarFirst", 1049},
    {"fmOptions", "chkOptionsHighContrastStars", 1954},
    {"fmOptions", "cmdHighContrastStars", 1955},
    {"fmOptions", "opOptionsStarsDatabasesSAO", 1077},
    {"fmOptions", "opOptionsStarsDatabasesGSC", 1078},
    {"fmOptions", "opOptionsStarsDatabasesUSNOA", 1106},
    {"fmOptions", "opOptionsStarsDatabasesUSNOB", 1272},
    {"fmOptions", "opOptionsStarsDatabasesTycho2", 1113},
    {"fmOptions", "opOptionsStarsDatabasesUcac1", 1440},
    {"fmOptions", "opOptionsStarsDatabasesUcac2", 1781},
    {"fmOptions", "opOptionsStarsDatabasesHipparcos", 1912},
    {"fmOptions", "opOptionsStarsDatabasesNomad", 1913},
    {"fmOptions", "opOptionsStarsDatabasesUCAC3", 1974},
    {"fmOptions", "opOptionsStarsDatabasesUCAC4", 2213},
    {"fmOptions", "opOptionsStarsDatabasesPPMXL", 2214},
    {"fmOptions", "opOptionsStarsDatabasesCMC15", 2339},
    {"fmOptions", "opOptionsStarsDatabasesOther", 1990},
    {"fmOptions", "cmbOptionsStarsDatabasesOther", 1991},
    {"fmOptions", "chkStarsLabelNames", 1432},
    {"fmOptions", "cmdOptionsStarAdvancedOptions", 1114},
    {"fmOptions", "cmdOptionsDeepSkyAdvancedOptions", 1619},
    {"fmOptions", "chkOptionsDisplayDeepSky", 1050},
    {"fmOptions", "txtOptionsDeepSkyMagFilter", 1051},
    {"fmOptions", "cmdOptionsLabelsDeepSky", 2052},
    {"fmOptions", "cmdOptionsDeepSkyObjectFilter", 1085},
    {"fmOptions", "cmdOptionsClearDeepSkyObjectFilter", 1957},
    {"fmOptions", "cmdOptionsDeepSkyMagFilterClear", 1052},
    {"fmOptions", "cmdOptionsDeepSkyMagAuto", 1120},
    {"fmOptions", "chkDeepSkyLabelNames", 1433},
    {"fmOptions", "opOptionsDSDatabaseBT", 1095},
    {"fmOptions", "opOptionsDSDatabaseDeepSky", 1096},
    {"fmOptions", "opOptionsDSDatabaseRngcic", 1431},
    {"fmOptions", "opOptionsDSDatabasePgc", 2053},
    {"fmOptions", "opOptionsDSDatabaseSac", 2367},
    {"fmOptions", "chkOptionsIdentifyDSOfirst", 1053},
    {"fmOptions", "chkOptionsExtendedObjects", 1857},
    {"fmOptions", "chkOptionsFFV", 1054},
    {"fmOptions", "chkOptionsRefraction", 2226},
    {"fmOptions", "chkOptionsZoomBeep", 2351},
    {"fmOptions", "chkOptionsIdentificationTarget", 2320},
    {"fmOptions", "chkOptionsMapTypeToggle", 2363},
    {"fmOptions", "chkOptionsSquareField", 1055},
    {"fmOptions", "chkOptionsDisplayCircle", 1056},
    {"fmOptions", "chkOptionsDisplayBorder", 1057},
    {"fmOptions", "chkOptionsDisplayHorizon", 1145},
    {"fmOptions", "chkOptionsDisplayMapType", 2401},
    {"fmOptions", "txtOptionsUserHorizonPath", 2016},
    {"fmOptions", "txtOptionsUserHorizonName", 2019},
    {"fmOptions", "cmdOptionsDirUserHorizon", 2017},
    {"fmOptions", "chkOptionsUserHorizon", 2018},
    {"fmOptions", "txtOptionsZoomFactor", 1058},
    {"fmOptions", "txtOptionsTransFactor", 1380},
    {"fmOptions", "cmbOptionsGlobalFieldValue", 1438},
    {"fmOptions", "chkOptionsFieldGrid", 1059},
    {"fmOptions", "chkOptionsFieldMeridian", 1381},
    {"fmOptions", "optGridTypeEqu", 1146},
    {"fmOptions", "optGridTypeAz", 1147},
    {"fmOptions", "chkOptionsFieldConstell", 1060},
    {"fmOptions", "chkOptionsFieldConstellNames", 1093},
    {"fmOptions", "chkOptionsFieldDisplayBoundary", 1086},
    {"fmOptions", "chkOptionsFieldDisplayFillBoundary", 1572},
    {"fmOptions", "chkOptionsFieldMilkyWay", 1839},
    {"fmOptions", "chkOptionsFieldFillMilkyWay", 1840},
    {"fmOptions", "cmbConstellNameType", 1293},
    {"fmOptions", "cmbOptionsFieldDisplayBoundary", 1087},
    {"fmOptions", "chkOptionsMiscHA12", 2029},
    {"fmOptions", "chkOptionsMiscEnableCNV", 2238},
    {"fmOptions", "chkOptionsAlwaysLoadDefaultConfig", 2412},
    {"fmOptions", "chkOptionsMiscToolTips", 1063},
    {"fmOptions", "txtTextEditor", 2300},
    {"fmOptions", "txtOptionsPath(0)", 1064},
    {"fmOptions", "txtOptionsPath(1)", 1065},
    {"fmOptions", "txtOptionsPath(2)", 1872},
    {"fmOptions", "txtOptionsPath(3)", 1926},
    {"fmOptions", "txtOptionsPath(4)", 1175},
    {"fmOptions", "txtOptionsPath(5)", 1177},
    {"fmOptions", "txtOptionsPath(6)", 1176},
    {"fmOptions", "txtOptionsPath(7)", 1437},
    {"fmOptions", "txtOptionsPath(8)", 1439},
    {"fmOptions", "txtOptionsPath(9)", 1782},
    {"fmOptions", "txtOptionsPath(10)", 2156},
    {"fmOptions", "txtOptionsPath(11)", 2192},
    {"fmOptions", "txtOptionsPath(12)", 1915},
    {"fmOptions", "txtOptionsPath(13)", 2157},
    {"fmOptions", "txtOptionsPath(14)", 8234},
    {"fmOptions", "txtOptionsPath(15)", 2366},
    {"fmOptions", "txtOptionsPath(16)", 2405},
    {"fmOptions", "txtOptionsPath(17)", 2282},
    {"fmOptions", "cmdOptionsOK", 1066},
    {"fmOptions", "cmdOptionsCancel", 1067},
    {"fmOptions", "chkAutoDSFilter", 1084},
    {"fmOptions", "chkWarningOnSearch", 2287},
    {"fmOptions", "cmdOptionsMiscColors", 1088},
    {"fmOptions", "cmdOptionsMiscWindowsManagement", 1897},
    {"fmOptions", "cmdOptionsMiscExportedImages", 2291},
    {"fmOptions", "cmdOptionsMiscMouse", 2349},
    {"fmOptions", "cmdOptionsMiscSystem", 2378},
    {"fmOptions", "cmdOptionsMiscFonts", 1574},
    {"fmOptions", "cmdOptionsMiscLines", 1978},
    {"fmOptions", "cmdDirAuto", 2180},
    {"fmOptions", "cmdDirClear", 2181},
    {"fmOptions", "txtGPSComPortNumber", 2297},
    {"fmOptions", "cmbGPSBaudRate", 2372},
    {"fmOptions", "chkSolsysDisplay", 1121},
    {"fmOptions", "chkSolsysEcliptic", 1122},
    {"fmOptions", "chkSolsysEquator", 2334},
    {"fmOptions", "chkACDisplay", 1123},
    {"fmOptions", "chkArtSatDisplay", 2397},
    {"fmOptions", "chkSolsysPaths", 1403},
    {"fmOptions", "chkSolsysLabelNames", 1124},
    {"fmOptions", "chkSolsysPlanetImages", 1584},
    {"fmOptions", "chkCometTail", 1788},
    {"fmOptions", "chkAnalemma", 2235},
    {"fmOptions", "chkSolsysLabelDates", 1125},
    {"fmOptions", "optSolsysEquaCoordGeoTopo(0)", 1126},
    {"fmOptions", "optSolsysEquaCoordGeoTopo(1)", 1127},
    {"fmOptions", "optSolsysPlanetaryPos(0)", 1834},
    {"fmOptions", "optSolsysPlanetaryPos(1)", 1833},
    {"fmOptions", "lblSolsysPlanetaryPosInfo", 1835},
    {"fmOptions", "optSolsysEquinoxDate(0)", 1128},
    {"fmOptions", "optSolsysEquinoxDate(1)", 1129},
    {"fmOptions", "chkSolsysEverySecond", 1130},
    {"fmOptions", "txtSolsysTrajSteps", 1441},
    {"fmOptions", "cmdOptionsSolsysAdvancedOptions", 2151},
    {"fmOptions", "optMapType(0)", 1131},
    {"fmOptions", "optMapType(1)", 1132},
    {"fmOptions", "txtMapFieldRotation", 1133},
    {"fmOptions", "cmdMapSetRot0", 1144},
    {"fmOptions", "chkSymmetryH", 1134},
    {"fmOptions", "chkSymmetryV", 1135},
    {"fmOptions", "optMapHorizon(0)", 1136},
    {"fmOptions", "optMapHorizon(1)", 1137},
    {"fmOptions", "optMapHorizon(2)", 1138},
    {"fmOptions", "optMapHorizon(3)", 1139},
    {"fmOptions", "optMapHorizon(4)", 1140},
    {"fmOptions", "txtMapHorizonAzimut", 1141},
    {"fmOptions", "cmdMapSetAzimut0", 1142},
    {"fmOptions", "cmbRefreshHorizon", 1143},
    {"fmOptions", "cmbRefreshAC", 2234},
    {"fmOptions", "cmbRefreshArtSat", 2399},
    {"fmOptions", "cmbMaxObjectLabels", 1434},
    {"fmOptions", "optDate(0)", 1148},
    {"fmOptions", "optDate(1)", 1149},
    {"fmOptions", "optDateLocalTUTime(0)", 1150},
    {"fmOptions", "optDateLocalTUTime(1)", 1151},
    {"fmOptions", "optDateLocalTUTime(2)", 2427},
    {"fmOptions", "txtDateTimeZone", 2428},
    {"fmOptions", "optTime(0)", 1544},
    {"fmOptions", "optTime(1)", 1545},
    {"fmOptions", "txtFixedDateDay", 1152},
    {"fmOptions", "txtFixedDateMonth", 1153},
    {"fmOptions", "txtFixedDateYear", 1154},
    {"fmOptions", "txtFixedDateHours", 1155},
    {"fmOptions", "txtFixedDateMinutes", 1156},
    {"fmOptions", "txtFixedDateSeconds", 1157},
    {"fmOptions", "imgDateTime", 1158},
    {"fmOptions", "cmdCurrentDate", 1159},
    {"fmOptions", "cmdJd", 2404},
    {"fmOptions", "cmdCurrentTime", 1160},
    {"fmOptions", "cmdCurrentTimeZero", 1592},
    {"fmOptions", "cmbTimeIncrementType", 1248},
    {"fmOptions", "cmbDateFormat", 2430},
    {"fmOptions", "txtTimeIncrementVal", 2415},
    {"fmOptions", "chkDisplayLocalTime", 1541},
    {"fmOptions", "chkDisplayBesselianDate", 2182},
    {"fmOptions", "cmdSyncGPSNMEADateAndTime", 2298},
    {"fmOptions", "cmdSetGPSNMEADateAndTime", 2299},
    {"fmOptions", "OptLonEastWest(0)", 1161},
    {"fmOptions", "OptLonEastWest(1)", 1162},
    {"fmOptions", "OptLatSouthNorth(0)", 1163},
    {"fmOptions", "OptLatSouthNorth(1)", 1164},
    {"fmOptions", "txtLonD", 1165},
    {"fmOptions", "txtLonM", 1166},
    {"fmOptions", "txtLonS", 1167},
    {"fmOptions", "cmdLonDecimal", 2388},
    {"fmOptions", "cmdLatDecimal", 2389},
    {"fmOptions", "txtLatD", 1168},
    {"fmOptions", "txtLatM", 1169},
    {"fmOptions", "txtLatS", 1170},
    {"fmOptions", "txtAltitude", 1171},
    {"fmOptions", "txtOffsetUTC", 1172},
    {"fmOptions", "cmbPredefLoc", 1173},
    {"fmOptions", "chkSummerTime", 1174},
    {"fmOptions", "chkSouthOriginAzimuth", 2061},
    {"fmOptions", "cmdEditUserLocationFile", 2380},
    {"fmOptions", "cmdReloadLocations", 2381},
    {"fmOptions", "cmdGPSNMEAPosition", 2296},
    {"fmOptions", "chkOptionsAutoRefresh", 1068},
    {"fmOptions", "optOptionsBTImageFormat(0)", 1435},
    {"fmOptions", "optOptionsBTImageFormat(1)", 1436},
    {"fmOptions", "chkOptionsTelescopeEnable", 1178},
    {"fmOptions", "chkOptionsTelescopeAutoTracking", 1105},
    {"fmOptions", "txtOptionsTelescopeIPAddress", 1179},
    {"fmOptions", "txtOptionsTelescopeIPSocket", 1180},
};

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

int applyToBar(QToolBar *bar, bool on, const core::UiTexts &texts)
{
    if (!bar)
        return 0;
    int n = 0;
    for (QAction *a : bar->actions()) {
        const ToolBarRow *row = toolBarRow(a->objectName());
        if (!row || row->tip == 0)
            continue;
        a->setToolTip(on ? texts.text(row->tip) : QString());
        ++n;
    }
    return n;
}

} // namespace

std::span<const HelpTipRow> helpToolTipRows()
{
    return kRows;
}

int ApplyHelpToolTips(int displayTooltipsHelp, const core::UiTexts &texts, const HelpTipTargets &targets)
{
    const bool on = displayTooltipsHelp != 0;
    int reached = 0;
    QString currentName;
    QWidget *current = nullptr;
    for (const HelpTipRow &row : kRows) {
        const QString windowName = QString::fromLatin1(row.window);
        if (windowName != currentName) {
            currentName = windowName;
            current = targets.window ? targets.window(windowName) : topLevel(windowName);
        }
        if (!current)
            continue;
        const QString controlName = QString::fromLatin1(row.control);
        QWidget *control = current->objectName() == controlName ? current : current->findChild<QWidget *>(controlName);
        if (!control)
            continue;
        control->setToolTip(on ? texts.text(row.text) : QString());
        ++reached;
    }
    reached += applyToBar(targets.tbMain, on, texts);
    reached += applyToBar(targets.tbSecondary, on, texts);
    return reached;
}

} // namespace qor::app

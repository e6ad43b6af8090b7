#pragma once
// The result of a catalogue information builder, and the services it takes from the
// object-information build (formatted positions, constellation names, dates) so that
// the builders stay pure: a builder reads the chart object and the catalogue record it
// asks for, and returns what the detail box, the other-information text and the side
// panel receive. One writer (ApplyCatalogueInfo) hands it to the windows.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "vur/chartrecords.h"
#include "vur/publishedstars.h"
#include "vur/tycho2text.h"

namespace qor::core {
class UiTexts;
}

namespace qor::info {

// One write of a panel cell (rows 0..33). A caption left unset keeps the row's default.
struct InfoCell {
    int row = 0;
    bool setCaption = false;
    QString caption;
    QString text;
    QString tip;
};

// What a builder produces, in the order it was written.
struct CatalogueInfo {
    QStringList detailLines;        // appended to the detail text, one line each
    QStringList otherItems;         // appended to the other-information text
    std::vector<InfoCell> cells;    // later writes of a row replace earlier ones
    std::vector<std::pair<int, std::int16_t>> colourGroups; // (row, InfoCellColourGroup)
    std::vector<std::pair<int, std::int16_t>> textStyles;   // (row, InfoCellTextStyle)
    // MsgRes2(first, second, error icon) when the look-up failed; 0 = none.
    int messageFirst = 0;
    std::int32_t messageSecond = 0;

    void line(const QString &text) { detailLines << text; }
    void other(const QString &text) { otherItems << text; }
    void cell(int row, const QString &text, const QString &tip) { cells.push_back({row, false, {}, text, tip}); }
    void cell(int row, const QString &caption, const QString &text, const QString &tip)
    {
        cells.push_back({row, true, caption, text, tip});
    }
};

// The chart object a builder reads: its designation bytes (Windows-1252), place and
// the catalogue's extra bytes.
struct InfoObject {
    char designation[24] = {};
    double rightAscension = 0.0;    // radians, J2000
    double declination = 0.0;
    std::uint8_t flags = 0;
    std::int32_t number = 0;

    static InfoObject from(const vur::ChartObject &o);
};

// Library look-ups and formatting services; an unset look-up reports the catalogue's
// failure with the "not available yet" text.
struct CatalogueInfoServices {
    const core::UiTexts *texts = nullptr;
    QLocale locale;
    std::function<std::int16_t(std::int16_t, std::int32_t, float, float, vur::catalog::Ucac4Star &,
                               std::int32_t &)>
        infoUcac4 = vur::InfoUcac4;
    std::function<std::int16_t(std::int16_t, std::int16_t, std::int16_t, float, float, vur::Tycho2Record &,
                               std::int32_t &)>
        infoTycho2 = [](std::int16_t a, std::int16_t b, std::int16_t c, float ra, float de, vur::Tycho2Record &r,
                        std::int32_t &e) { return vur::InfoTycho2(a, b, c, ra, de, r, e); };
    // The sexagesimal splits of the object information (ComputeRADetailsHp,
    // ComputeDEDetailsHp): hours, minutes, seconds of a right ascension; sign flag (1 =
    // negative), degrees, minutes, seconds of a declination. Unset: the value reads
    // "pas encore disponible".
    std::function<void(double, std::int16_t &, std::int16_t &, double &)> raDetailsHp;
    std::function<void(double, std::int16_t &, std::int16_t &, std::int16_t &, double &)> deDetailsHp;
};

// The identifier of step 2: the 24 designation bytes read as Windows-1252, cut at the
// first NUL, nothing trimmed.
QString IdentifierText(const InfoObject &object);

// Hands a result to the windows: lines to the detail text, items to the other
// information, cells in order, colours, then the message.
struct CatalogueInfoSink {
    std::function<void(const QString &)> appendLine;
    std::function<void(const QString &)> appendOther;
    std::function<void(const InfoCell &)> writeCell;
    std::function<void(int, std::int16_t)> setColourGroup;
    std::function<void(int, std::int16_t)> setTextStyle;
    std::function<void(int, std::int32_t)> showMessage;
};
void ApplyCatalogueInfo(const CatalogueInfo &info, const CatalogueInfoSink &sink);

// Catalogue 4; reads the object's flags byte as the entry kind.
CatalogueInfo BuildTycho2Information(const InfoObject &object, const CatalogueInfoServices &services);

// Catalogue 28.
CatalogueInfo BuildUcac4Information(const InfoObject &object, const CatalogueInfoServices &services);

} // namespace qor::info

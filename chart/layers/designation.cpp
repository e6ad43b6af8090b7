/*
 * Turns a chart object's catalogue code and raw fields into the name under which the user's files
 * are kept. The code selects one of three sources: the designation text itself, a name looked up
 * by index through the caller's functions, or a UI text prefix joined to the designation. A code
 * that none of them handles leaves the result unwritten.
 */
#include "chart/layers/designation.h"

#include "core/textcodec.h"
#include "core/uitexts.h"

namespace qor::chart {

namespace {

QString designationText(const char designation[24])
{
    return qor::core::decodeCatalogueField(designation, 24);
}

// An unset function gives an empty name while the result still counts as written.
QString byIndex(const std::function<QString(int)> &fn, int index) { return fn ? fn(index) : QString(); }

} // namespace

ObjectDesignation FormatObjectDesignation(std::int16_t catalogueCode, const char designation[24],
                                          std::int16_t firstValue, std::uint8_t messierByte,
                                          const qor::core::UiTexts &texts, const DesignationSources &sources)
{
    ObjectDesignation out;
    const QString text = designationText(designation);
    // Prefixes by catalogue code; each UI text ends with its blank or ": ".
    struct Prefix {
        std::int16_t code;
        int uiText;
    };
    // Searched only for codes the switch does not return for, so a code listed in both places
    // would never get its prefix.
    static const Prefix prefixes[] = {{4, 5882},  {12, 5883}, {15, 5881}, {17, 6140}, {19, 6344},
                                      {20, 6426}, {22, 6739}, {23, 6827}, {27, 7118}, {28, 7227},
                                      {31, 7935}, {32, 8237}, {33, 8487}, {36, 8794}};
    out.written = true;
    switch (catalogueCode) {
    case 1: case 14: case 21: case 24: case 25: case 34:
        out.designation = text;
        return out;
    case 6: case 11:
        out.designation = text;
        // Zero means no Messier number; a byte of 31 gives the alias "M31".
        if (messierByte > 0)
            out.alias = QStringLiteral("M") + QString::number(messierByte);
        return out;
    case 7:
        out.designation = byIndex(sources.solarSystemName, firstValue);
        return out;
    case 13:
        out.designation = text;
        return out;
    case 26:
        out.designation = byIndex(sources.asterismName, firstValue);
        return out;
    case 29:
        out.designation = byIndex(sources.extendedObjectName, firstValue);
        return out;
    case 35:
        out.designation = byIndex(sources.artificialSatelliteName, firstValue);
        return out;
    default:
        break;
    }
    for (const Prefix &p : prefixes)
        if (p.code == catalogueCode) {
            out.designation = texts.text(p.uiText) + text;
            return out;
        }
    // Reached only when neither the switch nor the table knows the code, so the flag set above is
    // taken back.
    out.written = false;
    return out;
}

} // namespace qor::chart

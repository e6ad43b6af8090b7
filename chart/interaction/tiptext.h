#pragma once
// Names shown by the chart's object tip for SAO stars (proper name, Bayer or Flamsteed
// name) and for objects of user catalogues.
#include "vur/chartrecords.h"

#include <QString>
#include <functional>
#include <optional>

namespace qor::chart {

struct SaoTipSources {
    // The star's record and proper name; false when the library has no details for it.
    std::function<bool(std::int32_t sao, vur::SaoStarRecord &, QString &properName)> infoSao;
    // The constellation's genitive form ("Orionis").
    std::function<QString(int constellation)> constellationForm;
    // The Greek letter's name ("alpha").
    std::function<QString(int letter)> greekName;
};

// "SAO 113271": the proper name, else the Bayer name (letter, superscript, constellation),
// else the Flamsteed name (1..999), else the designation.
QString SaoTipName(const QString &designation, const SaoTipSources &sources);

// A user-catalogue object as the catalogue list describes it: its catalogue's description
// (empty when none) and, when the catalogue file answered, the object's name.
struct UserCatalogueObject {
    QString description;
    std::optional<QString> name;
};

// The designation when there is one; else the name from the catalogue, preceded by the
// description and CR LF, or `unknown` ("Objet catalogue utilisateur") in its place; just
// `unknown` when the list could not be read or the object is not in it (lookup empty).
QString UserCatalogueTipText(const QString &designation, const std::optional<UserCatalogueObject> &lookup,
                             const QString &unknown);

} // namespace qor::chart

#pragma once
// The catalogue information builders (info/catalogues) seen from the object
// information: each pure builder runs on the chart object with the program's look-ups,
// texts and locale, and its result goes through the one writer into ObjectInfo.
#include "info/buildobjectinfo.h"
#include "info/catalogues/catalogueinfo.h"
#include "vur/gliese.h"

namespace qor::info {

// A pure builder of info/catalogues.
using PureCatalogueBuilder = std::function<CatalogueInfo(const InfoObject &, const CatalogueInfoServices &)>;

// The services of one build: the context's texts, the locale, the library look-ups and
// the sexagesimal splits of the computation library.
CatalogueInfoServices CatalogueServicesFor(const BuildContext &context, const QLocale &locale = QLocale());

// InfoIAUMetorShower and SearchETDbyNum over the lists at `path` (the work folder's
// vur.met and vur.etd), as the meteor-shower and transit builders take them.
std::function<void(int, int, MeteorShowerRecord &)> MeteorShowerLookUp(const QString &path);
std::function<std::int16_t(int, EtdRecord &)> EtdLookUp(const QString &path);

// What the Gliese builder reads of the library's record of a nearby star.
GlieseRecord GlieseRecordOf(const vur::GlieseStar &star);

// Writes a builder's result into the context's ObjectInfo: lines, items, cells, colour
// groups (back styles), text styles, then the message box.
void WriteCatalogueInfo(const CatalogueInfo &result, ObjectInfo &info);

// A registry entry that runs `builder` with CatalogueServicesFor and WriteCatalogueInfo;
// `adjust` may replace look-ups (tests, other folders).
CatalogueBuilder CatalogueBuilderFor(PureCatalogueBuilder builder,
                                     std::function<void(CatalogueInfoServices &)> adjust = {});

// Registers every catalogue information builder of info/catalogues.
void RegisterCatalogueInformationBuilders(CatalogueBuilderRegistry &registry);

} // namespace qor::info

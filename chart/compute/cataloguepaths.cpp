#include "chart/compute/cataloguepaths.h"

#include "core/settings/paramstore.h"

namespace qor::chart {

using core::StrKey;

namespace {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

std::string joined(const QString &folder, const char *name)
{
    return utf8(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

void FillCataloguePaths(vur::ChartRequest &r, const core::ParamStore &p, const QString &workFolder)
{
    const QString catalog = p.get(StrKey::Catalog_path);
    r.Catalog_path = utf8(catalog);
    r.GuideStar_path = utf8(p.get(StrKey::GuideStar_path));
    r.Usnoa_path = utf8(p.get(StrKey::Usnoa_path));
    r.Usnoa_path_alt = utf8(p.get(StrKey::Usnoa_path_alt));
    r.UsnobPath = joined(workFolder, "usnob");
    r.Tycho2_path = utf8(p.get(StrKey::Tycho2_path));
    r.Ucac1_path = utf8(p.get(StrKey::Ucac1_path));
    r.Ucac2_path = utf8(p.get(StrKey::Ucac2_path));
    r.Ucac3_path = utf8(p.get(StrKey::Ucac3_path));
    r.Ucac4_path = utf8(p.get(StrKey::Ucac4_path));
    r.Urat1_path = utf8(p.get(StrKey::Urat1_path));
    r.Gaia_path = utf8(p.get(StrKey::Gaia_path));
    r.Nomad_path = utf8(p.get(StrKey::Nomad_path));
    r.Ppmxl_path = utf8(p.get(StrKey::Ppmxl_path));
    r.PpmxlIndexPath = joined(catalog, "vur.ppi");
    r.PpmxlDataPath = joined(catalog, "vur.ppx");
    r.Cmc15_path = utf8(p.get(StrKey::Cmc15_path));
    r.Cmc15IndexPath = joined(catalog, "vur.cmi");
    r.Cmc15DataPath = joined(catalog, "vur.cmx");
}

} // namespace qor::chart

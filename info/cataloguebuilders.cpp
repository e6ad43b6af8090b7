#include "info/cataloguebuilders.h"

#include <cmath>

#include "core/textcodec.h"

#include "vur/dynamiclists.h"
#include "vur/gliese.h"
#include "vur/wdssummary.h"
#include "info/deepskynames.h"
#include "vur/objectinfo.h"
#include "vur/publishedstars.h"

namespace qor::info {

CatalogueInfoServices CatalogueServicesFor(const BuildContext &context, const QLocale &locale)
{
    CatalogueInfoServices sv;
    sv.texts = context.services.texts;
    sv.locale = locale;
    if (context.services.settings) {
        sv.dateFormat = std::int16_t(context.services.settings->get(core::IntKey::Date_format));
        sv.nomadFolder = context.services.settings->get(core::StrKey::Nomad_path);
    }
    if (const DeepSkyNames *names = context.services.deepSkyNames)
        sv.deepSkyName = [names](const QString &designation) { return names->GetDeepSkyName(designation); };
    if (InfoLibrary *library = context.services.library) {
        const core::ParamStore *settings = context.services.settings;
        const bool english = context.services.englishInterface;
        sv.constellationText = [library, settings, english](std::int16_t code) {
            ConstellationNames names;
            if (library->constellationName(code, english, names) != 0)
                return QString();
            // Constellation_name_type: 0 Latin, 1 abbreviation, else the usual name.
            switch (settings ? settings->get(core::IntKey::Constellation_name_type) : 0) {
            case 0: return names[0];
            case 1: return names[3];
            default: return names[2];
            }
        };
    }
    // Seconds to two decimals: the precision the catalogue positions are written with.
    sv.raDetailsHp = [](double ra, std::int16_t &h, std::int16_t &m, double &s) {
        vur::RADetailsHp d;
        d.RA = ra;
        vur::ComputeRADetailsHp(d, 2);
        h = d.Hours;
        m = d.Minutes;
        s = d.Seconds;
    };
    sv.deDetailsHp = [](double de, std::int16_t &sign, std::int16_t &deg, std::int16_t &m, double &s) {
        vur::DEDetailsHp d;
        d.DE = de;
        vur::ComputeDEDetailsHp(d, 2);
        sign = d.Sign;
        deg = d.Degrees;
        m = d.Minutes;
        s = d.Seconds;
    };
    // The published catalogues' readers, in the folders of the last chart request.
    sv.infoPpmxl = [](const QString &id, float ra, float de, PpmxlRecord &out, std::int32_t &error) {
        vur::catalog::PpmxlStar s;
        const std::int16_t r = vur::InfoPpmxl(id.toStdString(), ra, de, s, error);
        if (r == 0)
            out = PpmxlRecord{s.pmRa,  s.pmDec, s.epochRa, s.epochDec, s.raError, s.decError, s.pmRaError,
                              s.pmDecError, s.j, s.jError, s.h, s.hError, s.k, s.kError, s.b1, s.b2, s.r1, s.r2,
                              s.i, QString::fromLatin1(s.surveys), s.observations, s.flags, s.recordKind};
        return r;
    };
    sv.infoCmc15 = [](const QString &id, float ra, float de, Cmc15Record &out, std::int32_t &error) {
        vur::catalog::Cmc15Star s;
        const std::int16_t r = vur::InfoCmc15(id.toStdString(), ra, de, s, error);
        if (r == 0)
            out = Cmc15Record{s.raDeviation, s.decDeviation, s.magDeviation, s.r, s.j, s.h, s.k,
                              s.epochDays, s.observations, s.astrometric, s.photometric, s.photometricFlag};
        return r;
    };
    sv.infoUcac1 = [](std::int32_t number, float ra, float de, Ucac1Record &out, std::int32_t &error) {
        vur::catalog::Ucac1Star s;
        const std::int16_t r = vur::InfoUcac1(number, ra, de, s, error);
        if (r == 0)
            out = Ucac1Record{s.ra * M_PI / 180.0, s.dec * M_PI / 180.0, std::int16_t(s.raError),
                              std::int16_t(s.decError), std::int16_t(s.observations), s.epoch, s.pmRa, s.pmDec,
                              s.pmRaError, s.pmDecError, std::int16_t(s.positions)};
        return r;
    };
    // The LONEOS file of the data folder; designations and texts in Windows-1252.
    sv.infoLoneos = [](const QString &id, float ra, float de, LoneosRecord &out, std::int32_t &error) {
        vur::catalog::LoneosStar s;
        const std::int16_t r = vur::InfoLoneos(core::encodeWindows1252(id).toStdString(), ra, de, s, error);
        if (r == 0) {
            auto q = [](const std::string &t) { return core::decodeWindows1252(QByteArray::fromStdString(t)); };
            out = LoneosRecord{q(s.coordinateSource), q(s.gsc), s.v, s.bv, s.ub, s.vr, s.vi, q(s.publication),
                               q(s.comment)};
        }
        return r;
    };
    // The WDS summary file of the data folder.
    sv.infoWds = [](const QString &id, float, float, WdsRecord &out, std::int32_t &error) {
        vur::WdsPair p;
        const std::int16_t r = vur::InfoWDS(id.toStdString(), std::string(), p, error);
        if (r == 0) {
            auto q = [](const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); };
            out = WdsRecord{q(p.discoverer), q(p.components), q(p.spectralType), q(p.notes), q(p.durchmusterung),
                            p.firstYear,     p.lastYear,      p.measures,        p.firstAngle, p.lastAngle,
                            p.firstSeparation, p.lastSeparation, p.secondaryMagnitude, p.pmRaPrimary,
                            p.pmDecPrimary, p.pmRaSecondary, p.pmDecSecondary, p.pairs};
        }
        return r;
    };
    // The nearby-star catalogue of the data folder (catalog.dat, else the subset).
    sv.infoGliese = [](const QString &id, float ra, float de, GlieseRecord &out, std::int32_t &error) {
        vur::GlieseStar g;
        const std::int16_t r = vur::InfoGliese(core::encodeWindows1252(id).toStdString(), ra, de, g, error);
        if (r == 0)
            out = GlieseRecordOf(g);
        return r;
    };
    sv.gaiaCatalogueType = [] { return vur::GetGaiaCatalogueType(); };
    sv.infoGaia = [](const QString &id, double ra, double de, vur::catalog::GaiaStar &s, std::int32_t &error) {
        return vur::InfoGaia(id.toStdString(), ra, de, s, error);
    };
    sv.infoTrovikVar = [](const QString &id, vur::catalog::GaiaVariability &v, std::int32_t &error) {
        return vur::InfoTrovikVar(id.toStdString(), v, error);
    };
    if (context.services.settings)
        sv.trovikVar = context.services.settings->get(core::IntKey::Staradv_trovikvar) == 1;
    sv.designationCell = context.info.cells[2].text;
    const AtlasEntry &atlas = context.info.Atlas;
    sv.atlasEntry = AtlasEntryView{atlas.Number, atlas.Name, atlas.OtherName, atlas.Comment, atlas.Image};
    return sv;
}

GlieseRecord GlieseRecordOf(const vur::GlieseStar &g)
{
    auto q = [](const std::string &s) { return core::decodeWindows1252(QByteArray::fromStdString(s)); };
    GlieseRecord r;
    r.distanceReliability = q(g.distanceReliability);
    r.ra1950 = float(g.ra1950);
    r.de1950 = float(g.de1950);
    r.properMotion = g.properMotion;
    r.properMotionNote = q(g.properMotionNote);
    r.properMotionAngle = g.properMotionAngle;
    r.radialVelocity = g.radialVelocity;
    r.radialVelocityNote = q(g.radialVelocityNote);
    r.spectralType = q(g.spectralType);
    r.bv = g.bv;
    r.ub = g.ub;
    r.ri = g.ri;
    for (int i = 0; i < 2; ++i) {
        r.bvFlags[i] = q(g.bvFlags[i]);
        r.ubFlags[i] = q(g.ubFlags[i]);
        r.riFlags[i] = q(g.riFlags[i]);
    }
    r.trigParallax = g.trigParallax;
    r.trigParallaxError = g.trigParallaxError;
    r.parallax = g.parallax;
    r.parallaxError = g.parallaxError;
    r.absoluteMagnitude = g.absoluteMagnitude;
    r.absoluteMagnitudeNote = q(g.absoluteMagnitudeNote);
    r.absoluteMagnitudeQuality = q(g.absoluteMagnitudeQuality);
    r.u = g.u;
    r.v = g.v;
    r.w = g.w;
    r.hd = g.hd;
    r.dm = q(g.dm);
    r.giclas = q(g.giclas);
    r.lhs = q(g.lhs);
    return r;
}

std::function<void(int, int, MeteorShowerRecord &)> MeteorShowerLookUp(const QString &path)
{
    return [file = path.toStdString()](int iau, int additional, MeteorShowerRecord &out) {
        vur::MeteorShowerInfo m;
        std::int32_t error = 0;
        if (vur::InfoIAUMetorShower(file, std::int16_t(iau), std::int16_t(additional), m, error) != 0)
            return;
        out.name = QString::fromUtf8(m.name);
        out.raMotion = m.raMotion;
        out.deMotion = m.deMotion;
        out.velocity = m.velocity;
        out.parentBody = QString::fromUtf8(m.parentBody);
    };
}

std::function<std::int16_t(int, EtdRecord &)> EtdLookUp(const QString &path)
{
    return [file = path.toStdString()](int number, EtdRecord &out) -> std::int16_t {
        vur::EtdEntry e;
        std::int32_t error = 0;
        if (vur::SearchETDbyNum(file, std::int16_t(number), e, error) != 0)
            return -1;
        out.constellation = QString::fromUtf8(e.constellation);
        out.firstMeasure = QString::fromUtf8(e.firstMeasure);
        out.lastMeasure = QString::fromUtf8(e.lastMeasure);
        out.lastChange = QString::fromUtf8(e.lastChange);
        out.epoch = e.epoch;
        out.duration = e.duration;
        return 0;
    };
}

void WriteCatalogueInfo(const CatalogueInfo &result, ObjectInfo &info)
{
    CatalogueInfoSink sink;
    sink.appendLine = [&](const QString &l) { info.AppendDetailLine(l); };
    sink.appendOther = [&](const QString &o) { info.AppendOtherInformation(o); };
    sink.writeCell = [&](const InfoCell &c) {
        info.SetPanelCell(c.row, c.text, c.setCaption ? c.caption : QString(), c.tip);
    };
    sink.setColourGroup = [&](int row, std::int16_t group) {
        if (row >= 0 && row < kPanelCellCount)
            info.cells[std::size_t(row)].backStyle = group;
    };
    sink.setTextStyle = [&](int row, std::int16_t style) {
        if (row >= 0 && row < kPanelCellCount)
            info.setTextStyle(row, style);
    };
    sink.showMessage = [&](int first, std::int32_t second) { info.errors.push_back({first, int(second)}); };
    ApplyCatalogueInfo(result, sink);
    if (result.moreDistanceButton)
        info.moreDistanceInfoVisible = true;
    if (!result.magnitudeBox.isEmpty()) {
        info.txtInfoMag = result.magnitudeBox;
        info.lblInfoMagEnabled = true;
    }
}

CatalogueBuilder CatalogueBuilderFor(PureCatalogueBuilder builder, std::function<void(CatalogueInfoServices &)> adjust)
{
    return [builder = std::move(builder), adjust = std::move(adjust)](BuildContext &c) {
        CatalogueInfoServices sv = CatalogueServicesFor(c);
        if (adjust)
            adjust(sv);
        WriteCatalogueInfo(builder(InfoObject::from(c.object), sv), c.info);
    };
}

void RegisterCatalogueInformationBuilders(CatalogueBuilderRegistry &registry)
{
    registry.registerBuilder(4, CatalogueBuilderFor(BuildTycho2Information));
    registry.registerBuilder(27, CatalogueBuilderFor(BuildPpmxlInformation));
    registry.registerBuilder(28, CatalogueBuilderFor(BuildUcac4Information));
    registry.registerBuilder(12, CatalogueBuilderFor(BuildUcac1Information));
    registry.registerBuilder(20, CatalogueBuilderFor(BuildLoneosInformation));
    registry.registerBuilder(23, CatalogueBuilderFor(BuildWdsInformation));
    registry.registerBuilder(24, CatalogueBuilderFor(BuildBeStarInformation));
    registry.registerBuilder(25, CatalogueBuilderFor(BuildExoplanetTransitInformation));
    registry.registerBuilder(30, CatalogueBuilderFor(BuildMeteorShowerInformation));
    registry.registerBuilder(31, CatalogueBuilderFor(BuildGlieseInformation));
    registry.registerBuilder(32, CatalogueBuilderFor(BuildCmc15Information));
    registry.registerBuilder(33, CatalogueBuilderFor(BuildUrat1Information));
    registry.registerBuilder(22, CatalogueBuilderFor(BuildUcac3Information));
    registry.registerBuilder(15, CatalogueBuilderFor(BuildUcac2Information));
    registry.registerBuilder(18, CatalogueBuilderFor(BuildNomadInformation));
    registry.registerBuilder(16, CatalogueBuilderFor(BuildUsnoBInformation));
    registry.registerBuilder(36, CatalogueBuilderFor(BuildGaiaInformation));
    registry.registerBuilder(34, CatalogueBuilderFor(BuildSacInformation));
    registry.registerBuilder(21, CatalogueBuilderFor(BuildPgcInformation));
    registry.registerBuilder(19, CatalogueBuilderFor(BuildGcvsInformation));
    registry.registerBuilder(11, CatalogueBuilderFor(BuildRngcIcInformation));
    registry.registerBuilder(5, CatalogueBuilderFor(BuildDEZuzivObjectInformation));
}

} // namespace qor::info

// The Find window's lists held in code, in their order (the searches select entries by
// text and by position, so the order and the spelling are part of the behaviour).
#include "find/nametables.h"

namespace qor::find {

const QStringList &ProperStarNames()
{
    static const QStringList names = {
        "A Car", "Acamar", "Achernar", "Achird", "Acrux", "Acrux", "Acubens", "Adhafera", "Adhara",
        "Adhil", "Ain", "Ain Al Rami", "Al Anz", "Al Kalb Al Rai", "Al Minliar Al Asad",
        "Al Minliar Al Shuja", "Aladfar", "Alathfar", "Albaldah", "Albali", "Albireo", "Alchiba", "Alcor",
        "Alcyone", "Aldebaran", "Alderamin", "Aldhibah", "Alfecca Meridiana", "Alfirk", "Algenib",
        "Algieba", "Algiedi", "Algiedi", "Algol", "Algorab", "Alhena", "Alioth", "Alkaid", "Alkalurops",
        "Alkes", "Almach", "Alnair", "Alnash", "Alnilam", "Alnitak", "Alniyat", "Alphard", "Alphecca",
        "Alpheratz", "Alrescha", "Alrisha", "Alsafi", "Alsciaukat", "Alshain", "Alshat", "Altair",
        "Altais", "Altarf", "Alterf", "Aludra", "Alula Australis", "Alula Borealis", "Alya", "Alzirr",
        "Ancha", "Angetenar", "Ankaa", "Anser", "Antares", "Arcturus", "Arkab Posterior", "Arkab Prior",
        "Arneb", "Arrakis", "Arrakis", "Ascella", "Asellus Australis", "Asellus Borealis",
        "Asellus Primus", "Asellus Secondus", "Asellus Tertius", "Aspidiske", "Atik", "Atik", "Atlas",
        "Atria", "Auva", "Avior", "Azelfafage", "Azha", "B Pup", "Balten Kaitos", "Beid", "Bellatrix",
        "Betelgeuse", "Biham", "Blaze Star", "Botein", "Brachium", "C Pup", "Canopus", "Capella", "Caph",
        "Castor", "Cebalrai", "Chara", "Chertan", "Cor Caroli", "Cor Caroli", "Cursa", "Dabih", "Deneb",
        "Deneb Algedi", "Deneb Aquila", "Deneb Dulfim", "Deneb El Okab", "Deneb Kaitos",
        "Deneb Kaitos Shemali", "Denobola", "Dheneb", "Diadem", "Dschubba", "Dsiban", "Dubhe", "Edasich",
        "Electra", "Elmuthalleth", "Elnath", "Eltanin", "Enif", "Errai", "Fomalhaut", "Fornacis",
        "Fum Al Samakah", "Furud", "G Sco", "Gacrux", "Giauzar", "Gienah", "Gienah Cygni", "Gomeisa",
        "Gorgonea Quarta", "Gorgonea Secunda", "Gorgonea Tertia", "Graffias", "Grumium", "Hadar", "Hamal",
        "Hassaleh", "Herschel'S Garnet Star", "Heze", "Hoedus Ii", "Homam", "Hyadum I", "Hyadum Ii",
        "I Bootis", "Izar", "Izar", "Jabbah", "K Puppis", "Kaffaljidhma", "Kajam", "Kaus Australis",
        "Kaus Borealis", "Kaus Media", "Keid", "Kitalphar", "Kochab", "Kornephoros", "Kraz", "Kuma",
        "Kuma", "Kurhah", "La Superba", "Lesath", "Maasym", "Maia", "Marfak", "Marfak", "Marfik", "Markab",
        "Matar", "Mebsuta", "Megrez", "Meissa", "Mekbuda", "Menkalinan", "Menkar", "Menkent", "Menkib",
        "Merak", "Merope", "Mesarthim", "Mesartim", "Miaplacidus", "Mimosa", "Minkar", "Mintaka",
        "Mintaka", "Mira", "Mirach", "Miram", "Mirfak", "Mirzam", "Mizar", "Muliphen", "Muphrid",
        "Muscida", "Muscida", "Muscida", "N Vel", "Nair Al Saif", "Naos", "Nashira", "Nekkar", "Nihal",
        "Nunki", "Nusakan", "P Car", "P Cygni", "Peacock", "Phact", "Phact", "Phecda", "Pherkad",
        "Polaris", "Polaris Australis", "Pollux", "Porrima", "Praecipua", "Procyon", "Propus", "Propus",
        "Q Car", "R Lyrae", "Rana In Becvar", "Ras Elased", "Rasalas", "Rasalgethi", "Rasalhague",
        "Rastaban", "Regulus", "Rigel", "Rigel Kentaurus", "Rijl Al Awwa", "Rotanev", "Ruchbah", "Ruchbah",
        "Rukbat", "Sabik", "Sadachbia", "Sadalbari", "Sadalmelik", "Sadalsuud", "Sadatoni", "Sadr",
        "Saiph", "Salm", "Sargas", "Sarin", "Sceptrum", "Scheat", "Schedar", "Seginus", "Sham", "Shaula",
        "Sheliak", "Sheratan", "Sirius", "Situla", "Skat", "Spica", "Sualocin", "Subra",
        "Suhail Al Muhlif", "Suhail Al Muhlif", "Suhail Al Wazn", "Sulafat", "Syrma", "Tete De L'Hydre",
        "Tabit", "Talitha", "Tania Australis", "Tania Borealis", "Tarazed", "Taygeta", "Tegmen",
        "Tejat Posterior", "Terebellum", "Terebellum", "Thabit", "Theemim", "Thuban",
        "Torcularis Septentrionalis", "Turais", "Tyl", "U Herculis", "Unukalhai", "Vega", "Vindemiatrix",
        "Wasat", "Wazn", "Wezen", "Y Argus", "Y Pup", "Y Pup", "Yed Posterior", "Yed Prior", "Yildun",
        "Zaniah", "Zaurak", "Zavijava", "Zibal In Becvar", "Zosma", "Zuben Elakrab", "Zuben Elakribi",
        "Zuben Elgenubi", "Zuben Eschamali", "Zz Carinae",
    };
    return names;
}

const QStringList &GreekLetterNames()
{
    static const QStringList names = {
        "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu",
        "nu", "xi", "omicron", "pi", "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega",
    };
    return names;
}

const QStringList &AtlasCatalogueNames()
{
    static const QStringList names = {
        "Abell", "Abell South", "Arp-Madore", "Arp", "Barnard", "Basel", "Berkeley", "Biurakan",
        "Cederblad", "Clusters of galaxies", "Cohen", "Collinder", "Czernik", "David Dunlap Observatory",
        "Divers", "Dorschner-Gurtler", "Dolidze", "Dolidze-Dzimselejsvili", "Dickel-Wendker-Bieritz",
        "Gum", "Haffner", "Haro", "Harvard", "Herbig-Haro", "Hickson", "Haute-Provence",
        "Index Catalogue (IC)", "King", "Lynds Catalogue of Bright Nebulae",
        "Lynds Catalogue of Dark Nebulae", "Messier", "Maffei", "Morphological Catalogue of Galaxies",
        "Melotte", "Markarian", "Marsalkova", "New", "New General Catalogue (NGC)", "Palomar",
        "Perek & Kohoutek", "Ruprecht", "Selected non-UGC Galaxies", "Sharpless", "Sandqvist and Lindroos",
        "Stock", "Terzan", "Tombaugh", "Trumpler", "Uppsala General Catalogue (UGC)", "van den Bergh",
        "Vorontsov-Velyaminov",
    };
    return names;
}

QStringList StarCatalogueChoices(const QString &nameEntry)
{
    return {nameEntry, "SAO", "Tycho-2", "Hipparcos", "UCAC3", "UCAC4", "URAT1",
            "NOMAD", "GCVS",  "WDS", "Loneos",  "HD",        "Gliese"};
}

const QStringList &DeepSkyCatalogueChoices()
{
    static const QStringList names = {"NGC", "IC", "Messier", "PGC"};
    return names;
}

} // namespace qor::find

// Star look-ups by SAO number and by name (proper name, Bayer or Flamsteed designation) in
// the star files of the data folder: the star details file (vur.sai: SAO, Bayer, Flamsteed,
// constellation, proper name) and the Hipparcos star file (vur.hip: J2000 positions, SAO).
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vur/catalogstore.h"
#include "vur/findsearch.h"
#include "vur/vur.h"

namespace vur {

namespace {

// The library's constellation codes: abbreviations in case-insensitive alphabetical order.
const char *const kConstellations[] = {
    "And", "Ant", "Aps", "Aql", "Aqr", "Ara", "Ari", "Aur", "Boo", "Cae", "Cam", "Cap", "Car", "Cas", "Cen",
    "Cep", "Cet", "Cha", "Cir", "CMa", "CMi", "Cnc", "Col", "Com", "CrA", "CrB", "Crt", "Cru", "Crv", "CVn",
    "Cyg", "Del", "Dor", "Dra", "Equ", "Eri", "For", "Gem", "Gru", "Her", "Hor", "Hya", "Hyi", "Ind", "Lac",
    "Leo", "Lep", "Lib", "LMi", "Lup", "Lyn", "Lyr", "Men", "Mic", "Mon", "Mus", "Nor", "Oct", "Oph", "Ori",
    "Pav", "Peg", "Per", "Phe", "Pic", "PsA", "Psc", "Pup", "Pyx", "Ret", "Scl", "Sco", "Sct", "Ser", "Sex",
    "Sge", "Sgr", "Tau", "Tel", "TrA", "Tri", "Tuc", "UMa", "UMi", "Vel", "Vir", "Vol", "Vul",
};
static_assert(sizeof kConstellations / sizeof kConstellations[0] == 88, "the 88 constellations");
// Greek letters 1..24 by full name and by their three-letter abbreviations.
const char *const kGreek[24] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi",
                                "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"};
const char *const kGreekShort[24] = {"alf", "bet", "gam", "del", "eps", "zet", "eta", "tet", "iot", "kap", "lam", "mu",
                                     "nu",  "xi",  "omi", "pi",  "rho", "sig", "tau", "ups", "phi", "chi", "psi", "ome"};
const char *const kGreekShort2[24] = {"alp", "bet", "gam", "del", "eps", "zet", "eta", "the", "iot", "kap", "lam", "mu",
                                      "nu",  "xi",  "omi", "pi",  "rho", "sig", "tau", "ups", "phi", "chi", "psi", "ome"};

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty())
                out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty())
        out.push_back(w);
    return out;
}

int constellationCode(const std::string &abbreviation)
{
    const std::string a = lower(abbreviation);
    for (int i = 0; i < 88; ++i)
        if (lower(kConstellations[i]) == a)
            return i;
    return -1;
}

// Greek letter and its index ("alpha2" -> 1, 2; "alf" -> 1, -1); 0 when not a letter.
int greekLetter(const std::string &word, int &index)
{
    std::string w = lower(word);
    index = -1;
    std::size_t digits = w.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(w[digits - 1])))
        --digits;
    if (digits < w.size()) {
        index = std::atoi(w.c_str() + digits);
        w.resize(digits);
    }
    for (int i = 0; i < 24; ++i)
        if (w == kGreek[i] || w == kGreekShort[i] || w == kGreekShort2[i])
            return i + 1;
    return 0;
}

bool allDigits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

std::int16_t SearchSaoName(const char *name, double &ra, double &dec, std::int32_t &saoNumber)
{
    ra = dec = 0.0;
    saoNumber = 0;
    if (!name)
        return -1;
    const std::string text = name;
    const std::vector<std::string> w = words(text);
    if (w.empty())
        return -1;
    if (w.size() == 2 && lower(w[0]) == "sao" && allDigits(w[1])) {
        saoNumber = std::atoi(w[1].c_str());
        return SearchSaoNum(saoNumber, ra, dec);
    }
    if (SearchProperName(name, ra, dec, saoNumber) == 0)
        return 0;
    std::string why;
    const auto *details = catalog::libraryStore().starDetails(&why);
    if (!details)
        return -2;
    const catalog::StarDetailsRecord *rec = details->records();
    const std::uint32_t count = details->count();
    int letter = 0, letterIndex = -1, flamsteed = 0, constellation = -1;
    if (w.size() == 2 && (constellation = constellationCode(w[1])) >= 0) {
        if (allDigits(w[0]))
            flamsteed = std::atoi(w[0].c_str());
        else
            letter = greekLetter(w[0], letterIndex);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const catalog::StarDetailsRecord &d = rec[i];
        bool match = false;
        if (constellation >= 0 && d.constellation == constellation) {
            if (flamsteed > 0)
                match = d.flamsteed == flamsteed;
            else if (letter > 0)
                match = d.bayer == letter && (letterIndex < 0 || d.bayerIndex == letterIndex ||
                                              (letterIndex == 1 && d.bayerIndex <= 0));
            // "alpha Cen" without index: the component with the lowest index comes first.
        }
        // A component of a multiple star may have no position of its own: try the next one.
        if (match && SearchSaoNum(d.sao, ra, dec) == 0) {
            saoNumber = d.sao;
            return 0;
        }
    }
    return -1;
}

} // namespace vur

"""The supplied list of places, vur.loc, from the GeoNames cities list.

One place a line, six comma-separated fields: name, country, latitude and longitude in
the blank form ("48 51 24 N"), altitude in metres, standard time zone ("gmt+1").
Windows-1252 text, CR LF line ends. The list keeps the French towns of 30,000
inhabitants or more and the large cities of the world, at most MAX_PLACES places, so
that user places still fit in the application's list of 512.
"""
import datetime

try:
    import zoneinfo
except ImportError:  # pragma: no cover
    zoneinfo = None

MAX_PLACES = 400

COUNTRIES = {
    "FR": "France", "BE": "Belgique", "CH": "Suisse", "LU": "Luxembourg", "MC": "Monaco",
    "CA": "Canada", "US": "Etats-Unis", "MX": "Mexique", "BR": "Brésil", "AR": "Argentine",
    "CL": "Chili", "PE": "Pérou", "CO": "Colombie", "VE": "Venezuela", "GB": "Royaume-Uni",
    "IE": "Irlande", "DE": "Allemagne", "AT": "Autriche", "IT": "Italie", "ES": "Espagne",
    "PT": "Portugal", "NL": "Pays-Bas", "DK": "Danemark", "NO": "Norvège", "SE": "Suède",
    "FI": "Finlande", "PL": "Pologne", "CZ": "Tchéquie", "HU": "Hongrie", "RO": "Roumanie",
    "GR": "Grèce", "TR": "Turquie", "RU": "Russie", "UA": "Ukraine", "EG": "Egypte",
    "MA": "Maroc", "DZ": "Algérie", "TN": "Tunisie", "SN": "Sénégal", "CI": "Côte d'Ivoire",
    "NG": "Nigeria", "ZA": "Afrique du Sud", "KE": "Kenya", "ET": "Ethiopie",
    "CD": "RD Congo", "IN": "Inde", "PK": "Pakistan", "BD": "Bangladesh", "CN": "Chine",
    "JP": "Japon", "KR": "Corée du Sud", "ID": "Indonésie", "PH": "Philippines",
    "VN": "Vietnam", "TH": "Thaïlande", "AU": "Australie", "NZ": "Nouvelle-Zélande",
    "IR": "Iran", "IQ": "Irak", "SA": "Arabie saoudite", "IL": "Israël", "MG": "Madagascar",
    "RE": "La Réunion", "GP": "Guadeloupe", "MQ": "Martinique", "GF": "Guyane",
    "NC": "Nouvelle-Calédonie", "PF": "Polynésie française",
}


def dms(value, pos, neg):
    letter = pos if value >= 0 else neg
    v = abs(value)
    d = int(v)
    m = int((v - d) * 60)
    s = round(((v - d) * 60 - m) * 60)
    if s >= 60:
        s -= 60
        m += 1
    if m >= 60:
        m -= 60
        d += 1
    return "%d %d %d %s" % (d, m, s, letter)


def standard_offset(tzname):
    if not zoneinfo or not tzname:
        return None
    try:
        tz = zoneinfo.ZoneInfo(tzname)
    except Exception:
        return None
    t = datetime.datetime(2021, 1, 15, 12, tzinfo=tz)
    return (t.utcoffset() - (t.dst() or datetime.timedelta(0))).total_seconds() / 3600.0


def zone_text(hours):
    if hours == 0:
        return "gmt"
    text = ("%.2f" % hours).rstrip("0").rstrip(".")
    return "gmt" + ("+" if hours > 0 else "") + text


def parse_cities(text):
    """Places of the GeoNames table: dicts with name, country, lat, lon, alt, pop,
    tz and feature code; malformed lines are skipped."""
    out = []
    for line in text.splitlines():
        f = line.split("\t")
        if len(f) < 18:
            continue
        try:
            alt = f[15].strip() or f[16].strip() or "0"
            out.append({"name": f[1], "ascii": f[2], "lat": float(f[4]), "lon": float(f[5]),
                        "code": f[7], "country": f[8], "pop": int(f[14] or 0),
                        "alt": int(float(alt)), "tz": f[17]})
        except ValueError:
            continue
    return out


def select(places):
    fr = [p for p in places if p["country"] == "FR" and p["pop"] >= 30000]
    world = [p for p in places if p["country"] != "FR" and
             (p["pop"] >= 3000000 or (p["code"] == "PPLC" and p["pop"] >= 300000) or
              (p["country"] in ("BE", "CH", "LU", "MC", "CA") and p["pop"] >= 150000))]
    fr.sort(key=lambda p: -p["pop"])
    world.sort(key=lambda p: -p["pop"])
    chosen = (fr + world)[:MAX_PLACES]
    chosen.sort(key=lambda p: (p["country"] != "FR", COUNTRIES.get(p["country"], p["country"]),
                               p["name"]))
    return chosen


def place_line(p):
    name = p["name"] if _encodable(p["name"]) else p["ascii"]
    name = name.replace(",", " ").strip()
    country = COUNTRIES.get(p["country"], p["country"])
    hours = standard_offset(p["tz"])
    if hours is None:
        hours = round(p["lon"] / 15.0)
    hours = max(-12.0, min(12.0, hours))
    alt = max(-400, min(9000, p["alt"] if p["alt"] > -1000 else 0))
    return "%s,%s,%s,%s,%d,%s" % (name, country, dms(p["lat"], "N", "S"),
                                  dms(p["lon"], "E", "W"), alt, zone_text(hours))


def _encodable(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def write_locations(text, path):
    chosen = select(parse_cities(text))
    lines = ["# Lieux fournis avec Qor (GeoNames, CC BY 3.0)",
             "# nom,pays,latitude,longitude,altitude (m),fuseau horaire (heure normale)"]
    lines += [place_line(p) for p in chosen]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252", "replace"))
    return len(chosen)

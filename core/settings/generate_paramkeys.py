#!/usr/bin/env python3
"""Turns paramkeys.tsv into the C++ key enums and key tables of the settings store.

Run from anywhere:  python3 core/settings/generate_paramkeys.py
It rewrites paramkeys_generated.h and paramkeys_generated.cpp beside this script and
refuses a table whose counts, order or key uniqueness are wrong. The meaningful ranges of
paramranges.tsv become a table beside the keys; a range on an unknown or text key, or one
that excludes its fixed default, is refused.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = [  # tsv name, enum, C++ row array, expected count
    ("int", "IntKey", "kIntParamRows", 750),
    ("sng", "SngKey", "kSngParamRows", 181),
    ("dbl", "DblKey", "kDblParamRows", 44),
    ("str", "StrKey", "kStrParamRows", 232),
    ("lng", "LngKey", "kLngParamRows", 31),
]
COMPUTED = {
    "@screen_width": "ScreenWidth",
    "@screen_height": "ScreenHeight",
    "@day": "Day",
    "@month": "Month",
    "@year": "Year",
    "@hour": "Hour",
    "@minute": "Minute",
    "@field_value": "FieldValue",
    "@program_folder": "ProgramFolder",
    "@documents_folder": "DocumentsFolder",
    "@text_editor": "TextEditor",
}


def fail(message, table="paramkeys.tsv"):
    sys.stderr.write(table + ": " + message + "\n")
    sys.exit(1)


def fail_range(number, message):
    fail("line %d: %s" % (number, message), "paramranges.tsv")


def cpp_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ord(ch) < 0x20:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def tsv_rows(filename):
    """(line number, fields) of every row of a table file after its header line; lines
    that are empty or begin with "#" are skipped."""
    header_seen = False
    with open(os.path.join(HERE, filename), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if not header_seen:
                header_seen = True
                continue
            yield number, line.split("\t")


def read_rows():
    rows = {name: [] for name, _, _, _ in TABLES}
    for number, fields in tsv_rows("paramkeys.tsv"):
        if len(fields) != 4:
            fail("line %d: 4 fields expected" % number)
        table, key, flag, default = fields
        if table not in rows:
            fail("line %d: unknown table %s" % (number, table))
        if flag not in ("0", "1"):
            fail("line %d: flag must be 0 or 1" % number)
        if not key or len(key) > 36 or not all(c.isascii() and (c.isalnum() or c == "_") for c in key):
            fail("line %d: bad key %r" % (number, key))
        computed, argument = "None", default
        if default.startswith("@"):
            word, _, argument = default.partition(" ")
            if word not in COMPUTED:
                fail("line %d: unknown computed default %s" % (number, word))
            computed = COMPUTED[word]
        rows[table].append((key, argument, int(flag), computed))
    return rows


def check(rows):
    seen = set()
    for name, _, _, count in TABLES:
        keys = [r[0] for r in rows[name]]
        # The specified keys come first, in order; keys added by the program since follow
        # them in the order they were added.
        if len(keys) < count:
            fail("table %s has %d keys, %d expected" % (name, len(keys), count))
        folded = [k.lower() for k in keys]
        specified = folded[:count]
        for a, b in zip(specified, specified[1:]):
            if not a < b:
                fail("table %s out of order at %s / %s" % (name, a, b))
        for k in folded:
            if k in seen:
                fail("key %s appears twice" % k)
            seen.add(k)


INTEGER_LIMITS = {"int": (-32768, 32767), "lng": (-2147483648, 2147483647)}


def read_ranges(rows):
    where = {}
    for name, enum, _, _ in TABLES:
        for key, default, _, computed in rows[name]:
            where[key] = (name, enum, default, computed)
    ranges = []
    for number, fields in tsv_rows("paramranges.tsv"):
        if len(fields) != 3:
            fail_range(number, "3 fields expected")
        key, low, high = fields
        if key not in where:
            fail_range(number, "unknown key %s" % key)
        table, enum, default, computed = where[key]
        if table == "str":
            fail_range(number, "%s is a text setting" % key)
        try:
            lo, hi = float(low), float(high)
        except ValueError:
            fail_range(number, "bounds must be numbers")
        if not lo <= hi:
            fail_range(number, "lowest above highest")
        if table in INTEGER_LIMITS:
            tmin, tmax = INTEGER_LIMITS[table]
            if lo != int(lo) or hi != int(hi) or lo < tmin or hi > tmax:
                fail_range(number, "integer bounds of the type expected")
        if computed == "None" and not lo <= float(default) <= hi:
            fail_range(number, "default %s outside the range" % default)
        if any(r[0] == key for r in ranges):
            fail_range(number, "%s appears twice" % key)
        ranges.append((key, table, enum, low, high))
    return ranges


def main():
    rows = read_rows()
    check(rows)
    ranges = read_ranges(rows)
    header = [
        "#pragma once",
        "// Generated by generate_paramkeys.py from paramkeys.tsv; edit the table, not this file.",
        "#include <cstdint>",
        "",
        "namespace qor::core {",
        "",
    ]
    for name, enum, _, count in TABLES:
        header.append("enum class %s : std::uint16_t {" % enum)
        for key, _, _, _ in rows[name]:
            header.append("    %s," % key)
        header.append("};")
        header.append("inline constexpr int k%sCount = %d;" % (enum, len(rows[name])))
        header.append("inline constexpr int k%sSharedCount = %d; // sorted; added keys follow" % (enum, count))
        header.append("")
    header.append("} // namespace qor::core")
    source = [
        "// Generated by generate_paramkeys.py from paramkeys.tsv and paramranges.tsv; edit the tables, not this",
        "// file.",
        '#include "core/settings/paramkeys.h"',
        "",
        "namespace qor::core::detail {",
        "",
    ]
    for name, enum, array, count in TABLES:
        source.append("const ParamKeyRow %s[%d] = {" % (array, len(rows[name])))
        for key, default, flag, computed in rows[name]:
            source.append("    {%s, %s, %d, ComputedDefault::%s}," % (cpp_string(key), cpp_string(default), flag, computed))
        source.append("};")
        source.append("")
    table_names = {"int": "Int", "sng": "Sng", "dbl": "Dbl", "lng": "Lng"}
    source.append("const ParamRangeRow kParamRangeRows[%d] = {" % max(len(ranges), 1))
    for key, table, enum, low, high in ranges:
        source.append("    {ParamTable::%s, static_cast<int>(%s::%s), %s, %s}," % (
            table_names[table], enum, key, low, high))
    source.append("};")
    source.append("const int kParamRangeRowCount = %d;" % len(ranges))
    source.append("")
    source.append("} // namespace qor::core::detail")
    for filename, lines in (("paramkeys_generated.h", header), ("paramkeys_generated.cpp", source)):
        path = os.path.join(HERE, filename)
        text = "\n".join(lines) + "\n"
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds itrdb.xml, the species list shipped with DORVA5, from the ITRDB's own metadata.

Every measurement file of the International Tree-Ring Data Bank comes with a NOAA template
file ("<site>-rwl-noaa.txt") whose "Species" section names the tree species code the ITRDB
uses, its scientific name and its common name. This script reads all of them below a folder
(a copy of NOAA NCEI's paleo/treering/measurements folder, or of a mirror of it) and writes
one SPECIES entry per code, in code order, in the list-file format the program reads.

    make-itrdb-species.py <measurements folder> > itrdb.xml

Where one code comes with several spellings of its name, the one most files use is taken.
Codes without a scientific name are left out.
"""
import collections
import pathlib
import re
import sys
from xml.sax.saxutils import escape

SECTION = re.compile(r"^# Species\s*$(.*?)^#-{5,}", re.M | re.S)


def field(section, name):
    return [v.strip() for v in re.findall(name + r":[ \t]*(.*)", section)]


def main(folder):
    names = collections.defaultdict(collections.Counter)
    for path in sorted(pathlib.Path(folder).rglob("*-rwl-noaa.txt")):
        text = path.read_text(encoding="utf-8", errors="replace")
        match = SECTION.search(text)
        if not match:
            continue
        section = match.group(1)
        scientific = field(section, "Species_Name")
        for i, code in enumerate(field(section, "Tree_Species_Code")):
            name = " ".join(scientific[i].split()) if i < len(scientific) else ""
            if code and name:
                names[code][name] += 1
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<LIST_OF_SPECIES>"]
    for number, code in enumerate(sorted(names), start=1):
        name = names[code].most_common(1)[0][0]
        out.append(
            "<SPECIES><NUMBER>%d</NUMBER><NAME>%s</NAME><LONGNAME>%s</LONGNAME>"
            "<STANDARD>ITRDB</STANDARD><STANDARDID>0</STANDARDID><CDI>0</CDI></SPECIES>"
            % (number, escape(code), escape(name)))
    out.append("</LIST_OF_SPECIES>")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])

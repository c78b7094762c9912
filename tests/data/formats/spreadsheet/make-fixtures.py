#!/usr/bin/env python3
# Writes oak.fods and formulas.fods, the sources of the spreadsheet fixtures, and has
# LibreOffice Calc (7.4, Debian 12) save them as .xlsx and .xls workbooks:
#   python3 make-fixtures.py
#   for f in oak formulas; do soffice --headless --convert-to xlsx $f.fods
#       soffice --headless --convert-to xls $f.fods; done
# The tests read only the saved workbooks; they do not need LibreOffice.
from xml.sax.saxutils import escape

OAK01 = [123.45, 98.7, 110.0, 87.25, 140.5, 132.0, 99.99, 101.1, 76.4, 88.8,
         120.0, 119.5, 130.25, 111.0, 95.5, 90.0, 85.75, 100.0, 0.0, 92.3]
OAK02 = [55.5, 60.0, 61.25, 58.0, 57.5, "n/a", 59.0, 62.5, 63.0, 64.75]
COL3 = [200.0, 210.5, 190.25]
OAK04 = [12.0, "12,5", 13.0, 14.5, 15.0]


def cell(value, formula=None, style=None, kind=None):
    attrs = ""
    if style:
        attrs += f' table:style-name="{style}"'
    if formula:
        attrs += f' table:formula="{escape(formula, {chr(34): "&quot;"})}"'
    if value is None:
        return "<table:table-cell/>"
    if kind == "boolean":
        return (f'<table:table-cell{attrs} office:value-type="boolean" '
                f'office:boolean-value="{"true" if value else "false"}">'
                f"<text:p>{'TRUE' if value else 'FALSE'}</text:p></table:table-cell>")
    if isinstance(value, str):
        return (f'<table:table-cell{attrs} office:value-type="string">'
                f"<text:p>{escape(value)}</text:p></table:table-cell>")
    return (f'<table:table-cell{attrs} office:value-type="float" office:value="{value!r}">'
            f"<text:p>{value!r}</text:p></table:table-cell>")


def row(cells):
    return "<table:table-row>" + "".join(cells) + "</table:table-row>\n"


oak = [
    row([cell("OAK01"), cell("OAK02"), cell(None), cell("OAK04")]),
    row([cell("QUSP"), cell("QURO"), cell("PCAB"), cell("QUSP")]),
    row([cell("Köln"), cell("Köln"), cell("Zürich"), cell("Köln")]),
    row([cell(1990), cell(1988), cell(1995, formula="of:=[.A4]+5"), cell("-12")]),
]
for i in range(20):
    values = [col[i] if i < len(col) else None for col in (OAK01, OAK02, COL3, OAK04)]
    oak.append(row([cell(v) for v in values]))

notes = [
    row([cell("Measured"),
         '<table:table-cell table:style-name="ce1" office:value-type="date" '
         'office:date-value="2020-01-31"><text:p>2020-01-31</text:p></table:table-cell>']),
    row([cell("Checked"),
         '<table:table-cell office:value-type="boolean" office:boolean-value="true">'
         "<text:p>TRUE</text:p></table:table-cell>"]),
    row([cell("Factor"), cell(0.25, formula="of:=1/4")]),
]

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N37"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = """</office:spreadsheet></office:body></office:document>
"""


def table(name, rows):
    return f'<table:table table:name="{name}">\n' + "".join(rows) + "</table:table>\n"


with open("oak.fods", "w", encoding="utf-8") as f:
    f.write(HEAD + table("Oak", oak) + table("Notes", notes) + TAIL)

# Ring columns with formulas in their middle: numbers, a text that reads as a number, and
# values that are no rings (a truth value, an error, an empty text); then a sheet of many
# long texts, some of them beyond Latin-1, so that the shared texts fill several records
# and a text crosses from one record into the next.
rings = [
    row([cell("F01"), cell("F02"), cell("F03")]),
    row([cell(100.0), cell(50.0), cell(70.0)]),
    row([cell(110.5), cell("55,5", formula='of:="55,5"'), cell(True, formula="of:=1>0",
                                                             kind="boolean")]),
    row([cell(121.5, formula="of:=[.A3]+11"), cell(60.0), cell(72.0)]),
    row([cell(130.0), cell(61.0, formula="of:=[.B4]+1"), cell("", formula='of:=""')]),
    row([cell(140.0, formula="of:=[.A2]*1.4"), cell(62.0), cell(74.0)]),
    row([cell(150.0), cell("x" * 300, formula='of:=REPT("x";300)'), cell(75.0)]),
    row([cell(160.0), cell(64.0), cell(76.0)]),
    # No value stored with the formula: LibreOffice calculates it as it loads.
    row([cell(170.0), cell(65.0), '<table:table-cell table:formula="of:=1/0"/>']),
]
many = []
for i in range(250):
    base = f"Probe {i:03d} " + ("Kölner Eiche " if i % 2 else "Кёльнский дуб ") * 3
    many.append(row([cell(base + "x" * (i % 40)), cell(float(i))]))
with open("formulas.fods", "w", encoding="utf-8") as f:
    f.write(HEAD + table("Rings", rings) + table("Many", many) + TAIL)

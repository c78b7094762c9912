#!/usr/bin/env python3
# Writes oak.fods, the source of the spreadsheet fixtures, and has LibreOffice Calc save
# it as oak.xlsx and oak.xls:
#   python3 make-fixtures.py && soffice --headless --convert-to xlsx oak.fods \
#       && soffice --headless --convert-to xls oak.fods
# The tests read only the saved workbooks; they do not need LibreOffice.
from xml.sax.saxutils import escape

OAK01 = [123.45, 98.7, 110.0, 87.25, 140.5, 132.0, 99.99, 101.1, 76.4, 88.8,
         120.0, 119.5, 130.25, 111.0, 95.5, 90.0, 85.75, 100.0, 0.0, 92.3]
OAK02 = [55.5, 60.0, 61.25, 58.0, 57.5, "n/a", 59.0, 62.5, 63.0, 64.75]
COL3 = [200.0, 210.5, 190.25]
OAK04 = [12.0, "12,5", 13.0, 14.5, 15.0]


def cell(value, formula=None, style=None):
    attrs = ""
    if style:
        attrs += f' table:style-name="{style}"'
    if formula:
        attrs += f' table:formula="{escape(formula)}"'
    if value is None:
        return "<table:table-cell/>"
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

document = f"""<?xml version="1.0" encoding="UTF-8"?>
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
<table:table table:name="Oak">
{"".join(oak)}</table:table>
<table:table table:name="Notes">
{"".join(notes)}</table:table>
</office:spreadsheet></office:body></office:document>
"""
with open("oak.fods", "w", encoding="utf-8") as f:
    f.write(document)

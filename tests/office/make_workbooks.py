#!/usr/bin/python3
"""Writes the same small table with other programs' libraries, and a few broken files:
   make_workbooks.py OUTDIR"""
import datetime
import os
import sys
import zipfile

import openpyxl
import xlsxwriter

out = sys.argv[1]
D = datetime.datetime
ROWS = [
    ["公司名称", "电话", "注册资金", "成立日期", "更新时间", "备注"],
    ["北京某某科技有限公司", 13800138000, 1234.5, D(2020, 5, 1), D(2020, 5, 1, 8, 30), '含,逗号与"引号"'],
    ["上海公司", None, 100, D(2019, 12, 31), D(2019, 12, 31), "010-1234"],
    ["广州", "020-88886666", 0, None, None, "末行"],
]


def csv_text():
    def field(v):
        if v is None:
            return ""
        if isinstance(v, D):
            return v.strftime("%Y-%m-%d %H:%M:%S") if (v.hour or v.minute) else v.strftime("%Y-%m-%d")
        s = str(v)
        return '"' + s.replace('"', '""') + '"' if any(c in s for c in ',"\n') else s
    return "".join(",".join(field(v) for v in row) + "\r\n" for row in ROWS)


def with_xlsxwriter(path, options):
    wb = xlsxwriter.Workbook(path, options)
    ws = wb.add_worksheet("客户")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    moment = wb.add_format({"num_format": "yyyy-mm-dd hh:mm"})
    for r, row in enumerate(ROWS):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, D):
                ws.write_datetime(r, c, v, moment if c == 4 else date)
            elif isinstance(v, str):
                ws.write_string(r, c, v)
            else:
                ws.write_number(r, c, v)
    wb.close()


def with_openpyxl(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, row in enumerate(ROWS, start=1):
        for c, v in enumerate(row, start=1):
            if v is None:
                continue
            cell = ws.cell(row=r, column=c, value=v)
            if isinstance(v, D):
                cell.number_format = "yyyy-mm-dd hh:mm" if c == 5 else "yyyy/m/d"
    wb.save(path)


def handmade(path):
    """Parts as Excel writes them: shared strings with rich-text runs and phonetic hints, an
    escaped carriage return, dates by a built-in and a custom format, a sheet that is not the
    first part, no dimension, prefixed names, rows and cells without references."""
    strings = [
        "<si><t>公司名称</t></si>", "<si><t>电话</t></si>", "<si><t>注册资金</t></si>",
        "<si><t>成立日期</t></si>", "<si><t>更新时间</t></si>", "<si><t>备注</t></si>",
        # rich text in two runs, with a phonetic hint that is not part of the text
        '<si><r><rPr><b/></rPr><t>北京某某</t></r><r><t xml:space="preserve">科技有限公司</t></r>'
        '<rPh sb="0" eb="2"><t>ベイジン</t></rPh><phoneticPr fontId="1"/></si>',
        "<si><t>含,逗号与&quot;引号&quot;</t></si>", "<si><t>上海公司</t></si>", "<si><t>010-1234</t></si>",
        "<si><t>广州</t></si>", "<si><t>020-88886666</t></si>", "<si><t>末行</t></si>",
    ]
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="13" uniqueCount="13">'
           + "".join(strings) + "</sst>")
    styles = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;;@"/></numFmts>'
              '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
              '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="176"/><xf numFmtId="22"/></cellXfs></styleSheet>')

    def s(i):
        return '<x:c t="s"><x:v>%d</x:v></x:c>' % i
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>'
             '<x:row>' + "".join(s(i) for i in range(6)) + '</x:row>'
             '<x:row r="2">' + s(6) + '<x:c r="B2"><x:v>13800138000</x:v></x:c><x:c r="C2"><x:v>1234.5</x:v></x:c>'
             '<x:c r="D2" s="2"><x:v>43952</x:v></x:c><x:c r="E2" s="3"><x:v>43952.354166666664</x:v></x:c>' + s(7) + '</x:row>'
             '<x:row r="3"><x:c r="A3" t="s"><x:v>8</x:v></x:c><x:c r="C3"><x:v>100</x:v></x:c>'
             '<x:c r="D3" s="1"><x:v>43830</x:v></x:c><x:c r="E3" s="3"><x:v>43830</x:v></x:c><x:c r="F3" t="s"><x:v>9</x:v></x:c></x:row>'
             '<x:row r="4"><x:c r="A4" t="s"><x:v>10</x:v></x:c><x:c r="B4" t="s"><x:v>11</x:v></x:c><x:c r="C4"><x:v>0</x:v></x:c>'
             '<x:c r="D4" s="1"/><x:c r="F4" t="s"><x:v>12</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>')
    ct = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/></Relationships>')
    wb = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
          '<sheet name="客户" sheetId="2" r:id="rId7"/><sheet name="其它" sheetId="1" r:id="rId3"/></sheets></workbook>')
    wbrels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/a.xml"/>'
              '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/b.xml"/>'
              '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>'
              '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="../book/styles.xml"/>'
              '</Relationships>')
    other = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<dimension ref="A1:A9"/><sheetData><row r="9"><c r="A9" t="inlineStr"><is><t>不是第一张表</t></is></c></row></sheetData></worksheet>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", ct)
        z.writestr("_rels/.rels", rels)
        z.writestr("book/main.xml", wb)
        z.writestr("book/_rels/main.xml.rels", wbrels)
        z.writestr("book/sheets/a.xml", other)
        z.writestr("book/sheets/b.xml", sheet)
        z.writestr("book/strings.xml", sst)
        z.writestr("book/styles.xml", styles)


with_xlsxwriter(os.path.join(out, "xlsxwriter.xlsx"), {})
with_xlsxwriter(os.path.join(out, "xlsxwriter_streaming.xlsx"), {"constant_memory": True})
with_openpyxl(os.path.join(out, "openpyxl.xlsx"))
handmade(os.path.join(out, "handmade.xlsx"))
with open(os.path.join(out, "table_utf8.csv"), "w", encoding="utf-8-sig", newline="") as f:
    f.write(csv_text())
with open(os.path.join(out, "table_gbk.csv"), "wb") as f:
    f.write(csv_text().encode("gbk"))
# Broken files: half a workbook, text under a workbook's name, a zip that holds no workbook.
data = open(os.path.join(out, "xlsxwriter.xlsx"), "rb").read()
with open(os.path.join(out, "truncated.xlsx"), "wb") as f:
    f.write(data[: len(data) // 2])
with open(os.path.join(out, "notes.xlsx"), "w", encoding="utf-8") as f:
    f.write("这不是工作簿\n")
with zipfile.ZipFile(os.path.join(out, "other.xlsx"), "w") as z:
    z.writestr("readme.txt", "nothing here")
with open(os.path.join(out, "empty.xls"), "wb") as f:
    pass

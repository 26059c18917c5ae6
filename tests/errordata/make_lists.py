#!/usr/bin/python3
"""Writes the workbooks of the error-data tests with openpyxl, as other programs leave them:
   make_lists.py OUTDIR"""
import os
import sys

import openpyxl

out = sys.argv[1]


def save(name, rows):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "名单"
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row, start=1):
            if v is not None:
                ws.cell(row=r, column=c, value=v)
    wb.save(os.path.join(out, name))


# An error-data sheet whose used range covers rows 1 to 3: the second row lacks its code and text.
save("errors.xlsx", [
    ["数据类型", "客户编号", "客户名称", "错误内容"],
    ["企业数据", "I2612121", "甲'公司", "电话号码错误"],
    ["个人数据", None, "李四", None],
])

# A returned-mail list: names in column 2, a row without a name (its other cells filled), a name
# with a quote, a number where a name should be, and a name nobody has.
save("returned.xlsx", [
    ["序号", "公司名称", "备注"],
    [1, "甲公司", "退回"],
    [2, None, "名字漏填"],
    [3, "乙'公司", None],
    [4, "无此公司", None],
])

# Only the caption row.
save("caption_only.xlsx", [["序号", "公司名称"]])

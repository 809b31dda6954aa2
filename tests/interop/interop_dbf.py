#!/usr/bin/python3
"""Tables made by tvdbf, read by python3-dbfread and GDAL; a GDAL table read by tvdbf.

Peer faults kept in mind: GDAL skips deleted records and writes empty dates
as 00000000; dbfread ignores the header's record count.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import dbfread

TVDBF = sys.argv.pop(1) if len(sys.argv) > 1 else "tvdbf"

ALL_TYPES = ["name,C,12", "qty,N,8,2", "count,N,6", "ratio,F,10,4", "ok,L", "day,D", "note,M"]
ROWS = [
    {"name": "Caf\u00e9 \u00e0 la", "qty": 12.5, "count": 42, "ratio": -0.125, "ok": True, "day": "20261209"},
    {"name": "gone", "qty": -3, "count": -7, "ratio": 1, "ok": False, "day": "19991231"},
    {"name": "", "count": 0, "day": ""},
    {"name": "last one", "qty": 99999.99, "count": 999999, "ratio": 12345.6789, "ok": True, "day": "20000229"},
]
DELETED = 2  # record number deleted after appending

ENTRY_FIELDS = ["parentid,N,10,0", "nodeid,N,10,0", "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
                "is_html,L,1,0", "favourite,C,1,0", "ctime,C,25,0", "info,M,10,0", "faccess,D,8,0"]


def run(*args, stdin=None):
    p = subprocess.run([TVDBF, *args], input=stdin, capture_output=True, text=True)
    if p.returncode != 0:
        raise AssertionError(f"tvdbf {' '.join(args)} failed ({p.returncode}): {p.stderr}")
    return p.stdout


def ogr_features(path, encoding=None):
    """Features of a .dbf as GDAL reads them: list of {FIELD: text}."""
    cmd = ["ogrinfo", "-ro", "-al", "-q", path]
    if encoding:
        cmd[1:1] = ["-oo", "ENCODING=" + encoding]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    feats = []
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            feats.append({})
        elif feats and " = " in line and line.startswith("  "):
            key, value = line.strip().split(" = ", 1)
            feats[-1][key.split(" ")[0]] = None if value == "(null)" else value
        elif feats and line.strip().endswith("= (null)"):
            feats[-1][line.strip().split(" ")[0]] = None
    return feats


class Interop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def make_all_types(self, ansi=False):
        path = os.path.join(self.dir, "all.dbf")
        extra = ["--ansi"] if ansi else []
        run(*extra, "create", path, *ALL_TYPES)
        run(*extra, "append", path, stdin="".join(json.dumps(r) + "\n" for r in ROWS))
        run(*extra, "delete", path, str(DELETED))
        return path

    def expected(self, row, field):
        v = row.get(field)
        if field in ("qty", "count", "ratio"):
            return v or 0
        if field == "ok":
            return bool(v)
        return v if v is not None else ""

    def test_dbfread_reads_every_type_and_deleted_records(self):
        path = self.make_all_types()
        table = dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")
        self.assertEqual([f.name for f in table.fields], ["NAME", "QTY", "COUNT", "RATIO", "OK", "DAY", "NOTE"])
        self.assertEqual([f.type for f in table.fields], list("CNNFLDM"))
        self.assertEqual(table.header.dbversion, 0x8B)
        live = list(table)
        deleted = list(table.deleted)
        self.assertEqual(len(live), 3)
        self.assertEqual(len(deleted), 1)
        self.assertEqual(deleted[0]["NAME"], "gone")
        for got, row in zip(live, [r for i, r in enumerate(ROWS, 1) if i != DELETED]):
            self.assertEqual(got["NAME"], row["name"])
            self.assertAlmostEqual(got["QTY"], self.expected(row, "qty"))
            self.assertEqual(got["COUNT"], self.expected(row, "count"))
            self.assertAlmostEqual(got["RATIO"], self.expected(row, "ratio"))
            self.assertEqual(got["OK"], self.expected(row, "ok"))
            day = row.get("day", "")
            self.assertEqual(got["DAY"].strftime("%Y%m%d") if got["DAY"] else "", day)
            self.assertIn(got["NOTE"], (None, "", b""))

    def test_ansi_tables_hold_windows_1252(self):
        path = self.make_all_types(ansi=True)
        names = [r["NAME"] for r in dbfread.DBF(path, encoding="cp1252")]
        self.assertEqual(names[0], ROWS[0]["name"])

    def test_gdal_reads_live_records(self):
        path = self.make_all_types()
        feats = ogr_features(path, encoding="CP437")
        live = [r for i, r in enumerate(ROWS, 1) if i != DELETED]
        self.assertEqual(len(feats), len(live))  # GDAL skips deleted records
        for got, row in zip(feats, live):
            self.assertEqual(got["NAME"] or "", row["name"])
            self.assertAlmostEqual(float(got["QTY"]), self.expected(row, "qty"))
            self.assertEqual(int(got["COUNT"]), self.expected(row, "count"))
            self.assertAlmostEqual(float(got["RATIO"]), self.expected(row, "ratio"))
            day = row.get("day", "")
            self.assertEqual((got.get("DAY") or "").replace("/", ""), day)

    def test_entry_table_layout(self):
        path = os.path.join(self.dir, "tips.dbf")
        run("create", path, *ENTRY_FIELDS)
        self.assertEqual(os.path.getsize(path), 354)
        self.assertTrue(os.path.exists(os.path.join(self.dir, "tips.dbt")))
        run("append", path, stdin='{"parentid":0,"nodeid":1,"keywords":"Linux","is_folder":true}\n'
                                  '{"parentid":1,"nodeid":2,"keywords":"grep -r","is_tip":true,"favourite":"N",'
                                  '"ctime":"09.12.2026 10:00:00","faccess":"20261209"}\n')
        table = dbfread.DBF(path, encoding="cp437")
        self.assertEqual(table.header.headerlen, 353)
        self.assertEqual(table.header.recordlen, 128)
        self.assertEqual([(f.name, f.type, f.length) for f in table.fields],
                         [("PARENTID", "N", 10), ("NODEID", "N", 10), ("KEYWORDS", "C", 60), ("IS_TIP", "L", 1),
                          ("IS_FOLDER", "L", 1), ("IS_HTML", "L", 1), ("FAVOURITE", "C", 1), ("CTIME", "C", 25),
                          ("INFO", "M", 10), ("FACCESS", "D", 8)])
        recs = list(table)
        self.assertEqual([r["NODEID"] for r in recs], [1, 2])
        self.assertEqual(recs[1]["KEYWORDS"], "grep -r")
        self.assertTrue(recs[0]["IS_FOLDER"])
        self.assertEqual(recs[1]["CTIME"], "09.12.2026 10:00:00")
        gdal = ogr_features(path)
        self.assertEqual([g["KEYWORDS"] for g in gdal], ["Linux", "grep -r"])

    def test_we_read_a_gdal_table(self):
        csv = os.path.join(self.dir, "in.csv")
        with open(csv, "w") as f:
            f.write("name,amount,n,day\nalpha,1.25,3,2026/12/09\nbeta,-10.5,-4,\ngamma,0,0,1999/01/31\n")
        out = os.path.join(self.dir, "gdal.dbf")
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-oo", "AUTODETECT_TYPE=YES", out, csv],
                       check=True, capture_output=True)
        # Field names are read upper case, whatever case the file holds.
        rows = [json.loads(line) for line in run("dump", out).splitlines()]
        self.assertEqual([r["NAME"] for r in rows], ["alpha", "beta", "gamma"])
        self.assertEqual([r["AMOUNT"] for r in rows], [1.25, -10.5, 0])
        self.assertEqual([r["N"] for r in rows], [3, -4, 0])
        # GDAL writes an empty date as 00000000.
        self.assertIn(rows[1]["DAY"], ("", "00000000"))
        self.assertEqual([rows[0]["DAY"], rows[2]["DAY"]], ["20261209", "19990131"])
        self.assertFalse(any(r["_deleted"] for r in rows))


if __name__ == "__main__":
    unittest.main(verbosity=2)

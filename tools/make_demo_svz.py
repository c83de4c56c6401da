#!/usr/bin/env python3
"""Writes the demonstration SVZ analysis data/ZemkMobil/demo_svz.dod.

The elements are codes of the installation's sample catalogs (invented codes
and TMU values, no cards of a published predetermined-time system). The
document is written with the element inputs only and then evaluated by the
command-line program, so the file holds the program's own results.

    python3 tools/make_demo_svz.py [--cli build/zizivudiz-cli]
"""
import argparse
import pathlib
import shutil
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "ZemkMobil" / "demo_svz.dod"

HEADER = {
    "APL_BES": "Lagerbock montieren (Beispiel)",
    "APL_TEIL": "LB-4711",
    "PLATZ": "Montage 3",
    "BEARB": "Beispieldaten",
    "MENGE": "50",
    "GLZG": "1",
    "GLZR": "1",
    "PZP": "5",
    "PZV": "3",
    "PZER": "8",
    "PZTU": "10",
}

# (code field, code, time type, TE, ANZ, value add, short description)
ELEMENTS = [
    ("APL_VARI", "SR100", "TR", "562", "1", "u", "Vorrichtung wechseln"),
    ("CODE", "ZG10", "TB", "24", "2", "w", "Teil greifen und bringen, bis 30 cm, leicht"),
    ("CODE", "ZF20", "TB", "17", "2", "w", "Teil fügen, leichte Passung"),
    ("CODE", "ZF50", "TB", "5", "6", "w", "Schraube eindrehen, je Umdrehung"),
    ("CODE", "ZP10", "TU", "28", "12", "u", "Maschinenlauf abwarten, je Sekunde"),
    ("CODE", "ZS10", "TB", "11", "1", "u", "Sichtkontrolle, ein Merkmal"),
    ("CODE", "ZK10", "TB", "19", "4", "v", "Gehen, je Schritt"),
    ("CODE", "ZF10", "TB", "6", "1", "w", "Teil ablegen, lose"),
]


def fields(definition, table):
    lines = definition.split("\r\n")
    start = lines.index("[%s.IND]" % table) + 1
    names = []
    for line in lines[start:]:
        if not line or line.startswith("["):
            break
        names.append(line.split("=", 1)[0])
    return names


def record(names, values):
    return "".join(values.get(n, "") + "\t" for n in names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=str(ROOT / "build" / "zizivudiz-cli"))
    args = parser.parse_args()
    definition = (ROOT / "data" / "ZIZIVUDIZ.INI").read_bytes().decode("cp1252")
    header = fields(definition, "ZEMKSV02")
    element = fields(definition, "ZEMKSV12")
    lines = ["[DOD]", "DOD_P=SV", "DOD_ZYK=3", "DOD_LG=100",
             "[ZEMKSV02]", "\t".join(header), record(header, HEADER),
             "[ZEMKSV12]", "\t".join(element)]
    for pos, (field, code, zart, te, anz, ws, text) in enumerate(ELEMENTS, 1):
        lines.append(record(element, {"POS": str(pos * 10), field: code, "ZART": zart,
                                      "TE": te, "ANZ": anz, "PANZ": "1", "WS": ws,
                                      "BESCHR1": text}))
    with tempfile.TemporaryDirectory() as tmp:
        # An installation of its own: the evaluation remembers the
        # allowances in the parameter files of the installation it runs in.
        home = pathlib.Path(tmp)
        for name in ("ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"):
            shutil.copy(ROOT / "data" / name, home / name)
        source = home / "demo_svz.dod"
        source.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
        subprocess.run([args.cli, "--home", str(home), "evaluate", str(source), "-o", str(OUT)],
                       check=True, env={"HOME": tmp, "XDG_CONFIG_HOME": tmp, "PATH": "/usr/bin"})


if __name__ == "__main__":
    main()

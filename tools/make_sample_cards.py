#!/usr/bin/env python3
"""Writes the sample picture cards of the installation into data/DLG_bmp/.

Two data cards of invented codes (the codes and TMU values of the sample
catalogs in MTM_DATA/deutsch/, no cards of a published predetermined-time
system) with their region definitions, a page list that shows both as tabs
(uas@.txt, the browser's default), the documentation index for the tree
navigator, the description list and the card value list of the codes, and a
sample favourites list. A click on a value cell of a card in the picture
browser ("BMP-Karten" on the page "Simulation - Zeit/SVZ-Analyse") enters
the code into the open SVZ analysis.

    python3 tools/make_sample_cards.py

Needs python3, ffmpeg (drawbox, drawtext) and the DejaVu fonts.
"""
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "DLG_bmp"
MTM = ROOT / "data" / "MTM_DATA"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WIDTH, HEIGHT = 640, 420
COLUMNS = [10, 230, 370, 500]  # x of the label cell and of the three value cells
TABLE = "ZEMKSV12"
FIELDS = "CODE,TE,ZART,ANZ"

# A card: file, caption, title, column titles, regions. A region: its
# defaults (TE, time type, count), then rows (label, y, three cells of
# (shown text, value)).
SCREW = "ZF5-~0~5~0~Anzahl Umdrehungen~Schraube eindrehen (Beispiel)~60"
CARDS = [
    ("karte_greifen.png", "Beispielkarte Greifen und Fügen", "Greifen und Fügen (TMU)",
     ["Stufe 1", "Stufe 2", "Stufe 3"],
     [(";TB;1", [
         ("Greifen und Bringen", [("ZG10  24", "ZG10;24"), ("ZG20  33", "ZG20;33"),
                                  ("ZG30  52", "ZG30;52")]),
         ("Werkzeug greifen", [("ZG40  27", "ZG40;27"), ("", ""), ("", "")]),
         ("Fügen", [("ZF10  6", "ZF10;6"), ("ZF20  17", "ZF20;17"), ("ZF30  38", "ZF30;38")]),
         ("Betätigen", [("ZF40  9", "ZF40;9"), ("", ""), ("", "")]),
         ("Schrauben", [("ZF5n  5 je U.", SCREW), ("", ""), ("", "")]),
     ])]),
    ("karte_koerper.png", "Beispielkarte Körper, Sehen und Prozess",
     "Körper, Sehen und Prozess (TMU)", ["Wert", "", "Navigator"],
     [(";TB;1", [
         ("Gehen je Schritt", [("ZK10  19", "ZK10;19"), ("", ""), ("Index", "tree!index.txt")]),
         ("Bücken, Aufrichten", [("ZK20  55", "ZK20;55"), ("", ""), ("", "")]),
         ("Sichtkontrolle", [("ZS10  11", "ZS10;11"), ("", ""), ("", "")]),
     ]), (";TU;1", [
         ("Maschinenlauf je s", [("ZP10  28", "ZP10;28"), ("", ""), ("", "")]),
     ])]),
]
TOP = 44     # y of the column titles
ROW = 44     # height of a row
GAP = 30     # space between regions

DESCRIPTIONS = {
    "ZG10": "Teil greifen und bringen, bis 30 cm, leicht",
    "ZG20": "Teil greifen und bringen, bis 60 cm, leicht",
    "ZG30": "Teil greifen und bringen, schwer oder sperrig",
    "ZG40": "Werkzeug greifen und bringen",
    "ZF10": "Teil ablegen, lose",
    "ZF20": "Teil fügen, leichte Passung",
    "ZF30": "Teil fügen, enge Passung",
    "ZF40": "Schalter oder Taster betätigen",
    "ZK10": "Gehen, je Schritt",
    "ZK20": "Bücken und Aufrichten",
    "ZS10": "Sichtkontrolle, ein Merkmal",
    "ZP10": "Maschinenlauf abwarten, je Sekunde",
}
TMU = {"ZG10": 24, "ZG20": 33, "ZG30": 52, "ZG40": 27, "ZF10": 6, "ZF20": 17, "ZF30": 38,
       "ZF40": 9, "ZK10": 19, "ZK20": 55, "ZS10": 11, "ZP10": 28}


def write_text(path, lines):
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1252"))


def esc(text):
    assert "'" not in text and "%" not in text
    return text.replace("\\", "\\\\").replace(":", "\\:")


def layout(card):
    """The rows of a card with their y: (region index, defaults, label, y, cells)."""
    y = TOP
    out = []
    for n, (defaults, rows) in enumerate(card[4]):
        header_y = y
        y += ROW
        body = []
        for label, cells in rows:
            body.append((label, y, cells))
            y += ROW
        out.append((n, defaults, header_y, body, y))
        y += GAP
    return out


def definition(card):
    file, caption, _, titles, _ = card
    lines = ["' Bereiche der Beispielkarte %s (erzeugt von tools/make_sample_cards.py)" % file]
    for n, defaults, header_y, body, bottom in layout(card):
        head = "#%d=0;-1;;;" % n
        head += "%s;%s;%s" % (TABLE, FIELDS, caption) if n == 0 else ";;"
        lines.append(head)
        # The column titles carry the defaults of the region's rows.
        lines.append("%04d,%04d=Baustein|;%s" % (header_y, COLUMNS[0], defaults))
        for x, title in zip(COLUMNS[1:], titles):
            lines.append("----,%04d=" % x)
        for label, y, cells in body:
            lines.append("%04d,%04d=" % (y, COLUMNS[0]))
            for x, (_, value) in zip(COLUMNS[1:], cells):
                lines.append("----,%04d=%s" % (x, value))
        lines.append("%04d,%04d=" % (bottom, COLUMNS[0]))
    return lines


def picture(card, path):
    _, _, title, titles, _ = card
    f = []

    def box(x, y, w, h, colour, t="fill"):
        f.append("drawbox=x=%d:y=%d:w=%d:h=%d:color=%s:t=%s" % (x, y, w, h, colour, t))

    def text(t, x, y, size=16, colour="black", bold=False):
        f.append("drawtext=fontfile=%s:text='%s':fontsize=%d:fontcolor=%s:x=%d:y=%d"
                 % (FONT_BOLD if bold else FONT, esc(t), size, colour, x, y))

    box(0, 0, WIDTH, 36, "0x1F4E79")
    text(title, 12, 9, 18, "white", True)
    for n, defaults, header_y, body, bottom in layout(card):
        box(0, header_y, WIDTH, ROW, "0xD9E2F3")
        kind = defaults.split(";")[1]
        text("Baustein (%s)" % kind, COLUMNS[0] + 4, header_y + 13, 15, bold=True)
        for x, t in zip(COLUMNS[1:], titles):
            text(t, x + 6, header_y + 13, 15, bold=True)
        for i, (label, y, cells) in enumerate(body):
            if i % 2:
                box(0, y, WIDTH, ROW, "0xF2F2F2")
            text(label, COLUMNS[0] + 4, y + 13)
            for x, (shown, value) in zip(COLUMNS[1:], cells):
                if shown:
                    colour = "0x7F3F00" if "!" in value else "0x003F7F"
                    text(shown, x + 6, y + 13, 16, colour, True)
        for y in range(header_y, bottom + 1, ROW):
            box(0, y, WIDTH, 1, "0x808080")
        for x in COLUMNS[1:]:
            box(x, header_y, 1, bottom - header_y, "0x808080")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "color=c=white:s=%dx%d" % (WIDTH, HEIGHT), "-frames:v", "1",
                    "-vf", ",".join(f), "-fflags", "+bitexact", str(path)], check=True)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for card in CARDS:
        picture(card, OUT / card[0])
        write_text(OUT / (card[0][:-3] + "txt"), definition(card))
    write_text(OUT / "uas@.txt", ["' Seitenliste: Bilddatei;Reiter"] +
               ["%s;%s" % (c[0], c[2].split(" (")[0]) for c in CARDS])
    write_text(OUT / "index.txt", [
        "' Index der Beispielkarten: Stufe;Text;Befehl;Hinweis;Bild",
        "-1;Beispielkarten ZiziVudiz",
        "-2;1",
        "0;Beispielkarten",
        "1;Greifen und Fügen;bild!karte_greifen.png;Karte mit Stufen",
        "1;Körper, Sehen und Prozess;bild!karte_koerper.png",
        "1;Beide Karten als Reiter;bild!uas@.txt",
    ])
    write_text(OUT / "index_bes.txt", ["' Beschreibungen der Codes: Code=Beschreibung"] +
               ["%s=%s" % kv for kv in DESCRIPTIONS.items()])
    write_text(OUT / "Favoriten_bmp.txt", [
        "' Beispiel einer Favoritenliste: in das Favoritenverzeichnis kopieren",
        "karte_greifen.png"])
    # The card value list: TMU; group; whether the MTM catalogue has the code's analysis.
    write_text(MTM / "MTM_DATA.txt", ["' Kartenwerte der Beispielcodes: Code=TMU;Gruppe;Analyse"] +
               ["%s=%d;%s;1" % (code, tmu, code[1]) for code, tmu in TMU.items()])


if __name__ == "__main__":
    main()

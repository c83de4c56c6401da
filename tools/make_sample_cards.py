#!/usr/bin/env python3
"""Writes the sample picture cards of the installation into data/DLG_bmp/, and
their English counterparts into data/Sprachen/ENGLISCH/DLG_bmp/.

Two data cards of invented codes (the codes and TMU values of the sample
catalogs in MTM_DATA/deutsch/, no cards of a published predetermined-time
system) with their region definitions, a page list that shows both as tabs
(uas@.txt, the browser's default), the documentation index for the tree
navigator, the description list and the card value list of the codes, and a
sample favourites list. A click on a value cell of a card in the picture
browser ("BMP-Karten" on the page "Simulation - Zeit/SVZ-Analyse") enters
the code into the open SVZ analysis. The English cards carry the same codes
and values with the texts of the English catalogues.

    python3 tools/make_sample_cards.py

Needs python3, ffmpeg (drawbox, drawtext) and the DejaVu fonts.
"""
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTS = {"de": ROOT / "data" / "DLG_bmp", "en": ROOT / "data" / "Sprachen" / "ENGLISCH" / "DLG_bmp"}
MTM = ROOT / "data" / "MTM_DATA"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WIDTH, HEIGHT = 640, 420
COLUMNS = [10, 230, 370, 500]  # x of the label cell and of the three value cells
TABLE = "ZEMKSV12"
FIELDS = "CODE,TE,ZART,ANZ"

# The English texts of the cards, by their German text; every German text
# written into a card file must have one.
ENGLISH = {
    "Beispielkarte Greifen und Fügen": "Sample card grasping and joining",
    "Greifen und Fügen (TMU)": "Grasping and joining (TMU)",
    "Stufe 1": "Level 1", "Stufe 2": "Level 2", "Stufe 3": "Level 3",
    "Greifen und Bringen": "Grasp and bring",
    "Werkzeug greifen": "Grasp tool",
    "Fügen": "Join",
    "Betätigen": "Operate",
    "Schrauben": "Screwing",
    "ZF5n  5 je U.": "ZF5n  5 /turn",
    "Anzahl Umdrehungen": "Number of turns",
    "Schraube eindrehen (Beispiel)": "Turn in screw (sample)",
    "Beispielkarte Körper, Sehen und Prozess": "Sample card body, eyes and process",
    "Körper, Sehen und Prozess (TMU)": "Body, eyes and process (TMU)",
    "Wert": "Value",
    "Navigator": "Navigator",
    "Index": "Index",
    "Gehen je Schritt": "Walking per step",
    "Bücken, Aufrichten": "Bending, rising",
    "Sichtkontrolle": "Visual check",
    "Maschinenlauf je s": "Machine run per s",
    "Baustein": "Element",
    "Teil greifen und bringen, bis 30 cm, leicht": "Grasp and bring part, up to 30 cm, light",
    "Teil greifen und bringen, bis 60 cm, leicht": "Grasp and bring part, up to 60 cm, light",
    "Teil greifen und bringen, schwer oder sperrig": "Grasp and bring part, heavy or bulky",
    "Werkzeug greifen und bringen": "Grasp and bring tool",
    "Teil ablegen, lose": "Put part down, loose",
    "Teil fügen, leichte Passung": "Join part, loose fit",
    "Teil fügen, enge Passung": "Join part, tight fit",
    "Schalter oder Taster betätigen": "Operate switch or button",
    "Gehen, je Schritt": "Walk, per step",
    "Bücken und Aufrichten": "Bend and rise",
    "Sichtkontrolle, ein Merkmal": "Visual check, one feature",
    "Maschinenlauf abwarten, je Sekunde": "Wait for machine run, per second",
    "Beispielkarten ZiziVudiz": "Sample cards ZiziVudiz",
    "Beispielkarten": "Sample cards",
    "Greifen und Fügen": "Grasping and joining",
    "Karte mit Stufen": "Card with levels",
    "Körper, Sehen und Prozess": "Body, eyes and process",
    "Beide Karten als Reiter": "Both cards as tabs",
    "' Bereiche der Beispielkarte %s (erzeugt von tools/make_sample_cards.py)":
        "' Regions of the sample card %s (made by tools/make_sample_cards.py)",
    "' Seitenliste: Bilddatei;Reiter": "' Page list: picture file;tab",
    "' Index der Beispielkarten: Stufe;Text;Befehl;Hinweis;Bild":
        "' Index of the sample cards: level;text;command;hint;picture",
    "' Beschreibungen der Codes: Code=Beschreibung": "' Descriptions of the codes: code=description",
    "' Beispiel einer Favoritenliste: in das Favoritenverzeichnis kopieren":
        "' Sample favourites list: copy into the favourites directory",
}
LANGUAGE = "de"  # the language the cards are written in


def T(text):
    """A text of the cards in the language being written."""
    return ENGLISH[text] if LANGUAGE == "en" and text else text


def screw():
    return "ZF5-~0~5~0~%s~%s~60" % (T("Anzahl Umdrehungen"), T("Schraube eindrehen (Beispiel)"))


# A card: file, caption, title, column titles, regions. A region: its
# defaults (TE, time type, count), then rows (label, y, three cells of
# (shown text, value)).
def cards():
    return [
        ("karte_greifen.png", T("Beispielkarte Greifen und Fügen"), T("Greifen und Fügen (TMU)"),
         [T("Stufe 1"), T("Stufe 2"), T("Stufe 3")],
         [(";TB;1", [
             (T("Greifen und Bringen"), [("ZG10  24", "ZG10;24"), ("ZG20  33", "ZG20;33"),
                                         ("ZG30  52", "ZG30;52")]),
             (T("Werkzeug greifen"), [("ZG40  27", "ZG40;27"), ("", ""), ("", "")]),
             (T("Fügen"), [("ZF10  6", "ZF10;6"), ("ZF20  17", "ZF20;17"),
                           ("ZF30  38", "ZF30;38")]),
             (T("Betätigen"), [("ZF40  9", "ZF40;9"), ("", ""), ("", "")]),
             (T("Schrauben"), [(T("ZF5n  5 je U."), screw()), ("", ""), ("", "")]),
         ])]),
        ("karte_koerper.png", T("Beispielkarte Körper, Sehen und Prozess"),
         T("Körper, Sehen und Prozess (TMU)"), [T("Wert"), "", T("Navigator")],
         [(";TB;1", [
             (T("Gehen je Schritt"), [("ZK10  19", "ZK10;19"), ("", ""),
                                      (T("Index"), "tree!index.txt")]),
             (T("Bücken, Aufrichten"), [("ZK20  55", "ZK20;55"), ("", ""), ("", "")]),
             (T("Sichtkontrolle"), [("ZS10  11", "ZS10;11"), ("", ""), ("", "")]),
         ]), (";TU;1", [
             (T("Maschinenlauf je s"), [("ZP10  28", "ZP10;28"), ("", ""), ("", "")]),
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
    lines = [T("' Bereiche der Beispielkarte %s (erzeugt von tools/make_sample_cards.py)") % file]
    for n, defaults, header_y, body, bottom in layout(card):
        head = "#%d=0;-1;;;" % n
        head += "%s;%s;%s" % (TABLE, FIELDS, caption) if n == 0 else ";;"
        lines.append(head)
        # The column titles carry the defaults of the region's rows.
        lines.append("%04d,%04d=%s|;%s" % (header_y, COLUMNS[0], T("Baustein"), defaults))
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
        text("%s (%s)" % (T("Baustein"), kind), COLUMNS[0] + 4, header_y + 13, 15, bold=True)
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


def write_cards(out):
    out.mkdir(parents=True, exist_ok=True)
    for card in cards():
        picture(card, out / card[0])
        write_text(out / (card[0][:-3] + "txt"), definition(card))
    write_text(out / "uas@.txt", [T("' Seitenliste: Bilddatei;Reiter")] +
               ["%s;%s" % (c[0], c[2].split(" (")[0]) for c in cards()])
    write_text(out / "index.txt", [
        T("' Index der Beispielkarten: Stufe;Text;Befehl;Hinweis;Bild"),
        "-1;" + T("Beispielkarten ZiziVudiz"),
        "-2;1",
        "0;" + T("Beispielkarten"),
        "1;%s;bild!karte_greifen.png;%s" % (T("Greifen und Fügen"), T("Karte mit Stufen")),
        "1;%s;bild!karte_koerper.png" % T("Körper, Sehen und Prozess"),
        "1;%s;bild!uas@.txt" % T("Beide Karten als Reiter"),
    ])
    write_text(out / "index_bes.txt", [T("' Beschreibungen der Codes: Code=Beschreibung")] +
               ["%s=%s" % (code, T(text)) for code, text in DESCRIPTIONS.items()])
    write_text(out / "Favoriten_bmp.txt", [
        T("' Beispiel einer Favoritenliste: in das Favoritenverzeichnis kopieren"),
        "karte_greifen.png"])


def main():
    global LANGUAGE
    for LANGUAGE, out in OUTS.items():
        write_cards(out)
    # The card value list: TMU; group; whether the MTM catalogue has the code's analysis.
    write_text(MTM / "MTM_DATA.txt", ["' Kartenwerte der Beispielcodes: Code=TMU;Gruppe;Analyse"] +
               ["%s=%d;%s;1" % (code, tmu, code[1]) for code, tmu in TMU.items()])


if __name__ == "__main__":
    main()

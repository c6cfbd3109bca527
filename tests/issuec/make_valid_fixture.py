#!/usr/bin/env python3
"""Writes tests/issuec/fixtures/valid/: a small, plain issue that keeps every
rule of the issue image. The files are committed; run this only to change them."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "valid")
ESC = "\x1b["
CRLF = "\r\n"
LINE, BLANK = "\xc4", " "


def sgr(*codes):
    return ESC + ";".join(str(c) for c in codes) + "m"


def write_ans(name, text, sauce=False):
    data = text.encode("latin-1")  # the string holds code page 437 bytes as code points 0-255
    if sauce:  # as an editor saves it: the end mark, a comment block, the record (iCE colours on)
        comment = b"COMNT" + b"the fixture's title, drawn by hand".ljust(64)
        record = bytearray(b"SAUCE00" + b" " * 121)
        record[94:106] = bytes([1, 1, 80, 0, 23, 0, 0, 0, 0, 0, 1, 0x01])
        data += b"\x1a" + comment + bytes(record)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def row(text):
    """A row: a full one wraps by itself, a shorter one ends with CR LF."""
    return text if visible_length(text) == 80 else text + CRLF


def visible_length(text):
    n, i = 0, 0
    while i < len(text):
        if text.startswith(ESC, i):
            j = i + 2
            while not text[j].isalpha():
                j += 1
            if text[j] == "C":
                n += int(text[i + 2:j] or 1)
            i = j + 1
        else:
            n += 1
            i += 1
    return n


def cyan_white_line(width):
    third = width // 3
    return (sgr(0, 36) + LINE * third + sgr(0, 1, 37) + LINE * (width - 2 * third)
            + sgr(0, 1, 36) + LINE * third)


def band_ends():
    return sgr(0, 1, 37, 47) + "\xdb\xb2\xb1\xb0", sgr(0, 1, 30, 47) + "\xb0\xb1\xb2\xdb"


def title():
    rows = []
    for r in range(22):
        colour = 31 + r % 7
        shade = "\xb0\xb1\xb2\xdb"[r % 4]
        if r % 3 == 0:  # a full row of shading
            rows.append(row(sgr(0, colour) + shade * 80))
        elif r % 3 == 1:  # a bright run after a cursor-forward gap
            rows.append(row(sgr(0, 1, colour, 40) + ESC + "10C" + "\xdc\xdf" * 20))
        else:
            rows.append(row(sgr(0, 37, 44) + " FIXTURE " + sgr(0) + "\xfe"))
    rows.append(row(cyan_white_line(80)))
    write_ans("title.ans", "".join(rows), sauce=True)


BAR_LABELS = [("QoRIX Info", 12), ("Articles", 31), ("Reviews", 48), ("Quit", 64)]


def bar():
    band = [" "] * 72
    for label, column in BAR_LABELS:
        band[column - 4:column - 4 + len(label)] = list(label)
    left, right = band_ends()
    top = left + sgr(0, 30, 47) + "".join(band) + right
    write_ans("bar.ans", row(top) + row(cyan_white_line(79)))


def header():
    stroke = sgr(0, 1, 34) + "\xdf\xdf"
    rows = [
        row(cyan_white_line(30) + stroke + sgr(0, 36) + LINE * 48),
        row(sgr(0, 1, 34) + ESC + "30C" + "\xdb\xdb\xdb Z \xdb\xdb\xdb"),
        row(sgr(0, 34) + ESC + "30C" + "\xb2\xb2\xb2 Z \xb2\xb2\xb2"),
        row(cyan_white_line(30) + sgr(0, 1, 34) + "\xdc\xdc" + sgr(0, 36) + LINE * 48),
    ]
    write_ans("viewer-header.ans", "".join(rows))


def footer():
    left, right = band_ends()
    band = left + sgr(0, 1, 37, 47) + "  " + sgr(0, 30, 47) + "'" + " " * 69 + right
    write_ans("viewer-footer.ans", row(cyan_white_line(80)) + row(band) + row(cyan_white_line(80)))


def centred(name, width):
    left = (width - len(name)) // 2
    return " " * left + name + " " * (width - len(name) - left)


def box(name, width, rows, item_rows, labels):
    frame, shadow = sgr(0, 1, 36), sgr(0, 33) + "\xdb"
    out = [row(frame + "\xda" + LINE * (width - 2) + "\xbf")]
    for r in range(1, rows):
        if r in item_rows:
            interior = sgr(0, 36) + centred(labels[item_rows.index(r)], width - 2)
        else:
            interior = ESC + str(width - 2) + "C"
        out.append(row(frame + "\xb3" + interior + frame + "\xb3" + shadow))
    out.append(row(frame + "\xc0" + LINE * (width - 2) + "\xd9" + shadow))
    out.append(row(ESC + "2C" + sgr(0, 1, 30) + LINE * (width - 2) + sgr(0, 36) + LINE))
    write_ans(name, "".join(out))


ENTRIES = [  # file, title (its table length), label, credit, lines, last line at most
    ("01-news.ans", "Fixture News 01", "News File", 1, 85, 79),
    ("02-members.ans", "Fixture Members!", "Member List", 1, 51, 80),
    ("03-about.txt", "About the Fixture Issue!!!", "About", 1, 16, 80),
    ("04-coder.txt", "Fixture Coder Page", "Coder's Notes", 2, 39, 80),
    ("05-network.txt", "Fixture Network Article.", "Net", 4, 15, 46),
    ("06-wars.txt", "Fixture Wars 6", "Group Wars", 5, 57, 80),
    ("07-trivia.txt", "Fixture Trivia!", "Trivia", 7, 100, 80),
    ("08-scene.txt", "Fixture Local Scenes", "Local Scene", 3, 55, 80),
    ("09-essay.txt", "The Essay 09", "Essay", 1, 34, 80),
    ("10-poem.txt", "Fixture Poem One", "Poem One", 6, 14, 38),
    ("11-poem.txt", "Fixture Poem 2", "Poem Two", 6, 43, 80),
    ("12-reviews.txt", "Fixture Pack Reviews 12!", "Issue Reviews", 8, 65, 80),
    ("13-picks.txt", "Fixture Top Picks Thirteen", "Top Picks", 8, 11, 48),
]
TITLE_LENGTHS = [15, 16, 26, 18, 24, 14, 15, 20, 12, 16, 14, 24, 26]
CREDITS = ["Vex Fixture [FIX]", "Coder Fixture [FIX]", "Three [FIX]", "Four [NET]",
           "Five [FIX]", "Six [FIX]", "Seven [FIX]", "[The Fixture Staff]"]
NAMES = ["news", "members", "about", "coder", "net", "wars", "trivia", "scene", "essay",
         "poem-one", "poem-two", "reviews", "picks"]
FAREWELL = ["ZINTRA ... reader coded by Coder Fixture!!", "-  =  THE FIXTURE ART AND TEXT GUILD  =  -"]


def manifest():
    lines = ["# A plain issue that keeps every rule.", "", "[farewell]"]
    lines += ['line: "%s"' % f for f in FAREWELL]
    for n, credit in enumerate(CREDITS, 1):
        lines += ["[credit %d]" % n, 'text: "── %s"' % credit]
    for n, (file, title, label, credit, _, _) in enumerate(ENTRIES, 1):
        lines += ["[entry %d]" % n, 'file: "%s"' % file, 'name: "%s"' % NAMES[n - 1], 'title: "%s"' % title,
                  'label: "%s"' % label, 'credit: "%d"' % credit]
    with open(os.path.join(OUT, "manifest.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def cell_text(name, lines, last):
    out = []
    for n in range(lines):
        width = last if n == lines - 1 else 80
        words = ("line %d of %s " % (n + 1, name)) * 8
        if n == 1:  # a section rule, ending in the 79th column
            out.append(row(" " + sgr(0, 36) + "\xcd" * 78))
        elif n % 2:
            out.append(row(sgr(0, 1, 32 + n % 5) + words[:width]))
        else:
            out.append(row(sgr(0, 33, 44) + words[:width // 2] + sgr(0) + ESC + "%dC" % (width - width // 2)))
    write_ans(name, "".join(out))


def plain_text(name, lines, last):
    heading = "  ── %s " % name
    out = [heading + "─" * (79 - len(heading))]  # a section rule, ending in the 79th column
    for n in range(1, lines):
        width = last if n == lines - 1 else 80
        text = ("%s line %d ── ░▒▓ café " % (name, n + 1)) * 5
        out.append(text[:width - (n % 3) * 5].rstrip())
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    assert [len(e[1]) for e in ENTRIES] == TITLE_LENGTHS
    assert all(len(f) == 42 for f in FAREWELL)
    title(), bar(), header(), footer(), manifest()
    labels = [e[2] for e in ENTRIES]
    box("box-info.ans", 22, 8, [1, 3, 5, 7], labels[0:4])
    box("box-articles.ans", 24, 14, [1, 3, 5, 7, 9, 11, 13], labels[4:11])
    box("box-reviews.ans", 23, 6, [2, 4], labels[11:13])
    for file, _, _, _, lines, last in ENTRIES:
        (cell_text if file.endswith(".ans") else plain_text)(file, lines, last)


main()

#!/usr/bin/env python3
"""Writes tests/issuec/fixtures/editors/: small pictures saved the way today's
ANSI editors save them, as their documentation and the SAUCE format describe
(none of the editors runs here). Each is accepted by issuec, or refused with a
line the artist can act on; ansilove draws each as the independent judge. The
files are committed; run this only to change them."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "editors")
ESC = "\x1b["
CRLF, LF = "\r\n", "\n"
ROWS = 6


def sgr(*codes):
    return ESC + ";".join(str(c) for c in codes) + "m"


def sauce(rows, flags=0, width=80, comments=(), datatype=1, filetype=1, font=b"IBM VGA"):
    """The 128-byte SAUCE record, after the 1Ah end mark and a COMNT block when
    there are comments."""
    record = bytearray(128)
    record[0:7] = b"SAUCE00"
    record[7:42] = b"Kit Fixture".ljust(35)
    record[42:62] = b"Nightjar".ljust(20)
    record[62:82] = b"QoRIX".ljust(20)
    record[82:90] = b"20261225"
    record[94], record[95] = datatype, filetype
    struct.pack_into("<HHHH", record, 96, width, rows, 0, 0)
    record[104] = len(comments)
    record[105] = flags
    record[106:128] = font.ljust(22, b"\0")
    block = b""
    if comments:
        block = b"COMNT" + b"".join(c.encode("latin-1").ljust(64) for c in comments)
    return b"\x1a" + block + bytes(record)


ICE, NINE_PIXELS = 0x01, 0x04


def picture(line_end=CRLF, reset_each_row=False, blink_row=None):
    """Six rows of original art: a full row of shading (it wraps, no line end),
    a title on blue, half blocks after a cursor-forward gap, colours reset in
    mid-row, inverse, and a line of C4h."""
    rows = []
    rows.append(sgr(0, 36) + "\xb0\xb1\xb2\xdb" * 10 + sgr(0, 1, 36) + "\xdb\xb2\xb1\xb0" * 10)
    title = sgr(0, 1, 33, 44) + " ZINTRA " + sgr(0, 1, 37, 44) + "issue kit " + sgr(0) + " " + sgr(0, 35) + "\xfe"
    rows.append(title + line_end)
    rows.append(sgr(0, 1, 31) + ESC + "12C" + "\xdc\xdf" * 12 + sgr(0, 31) + "\xdf\xdc" * 6 + line_end)
    rows.append(sgr(0, 32) + "new" + sgr(0) + " \xf9 " + sgr(0, 1, 32) + "draw" + sgr(0) + " \xf9 " +
                sgr(0, 1, 36) + "check" + sgr(0) + line_end)
    rows.append(sgr(0, 34, 47, 7) + " inverse " + sgr(27) + " plain " + sgr(0) + line_end)
    rows.append(sgr(0, 36) + "\xc4" * 30 + sgr(0, 1, 37) + "\xc4" * 20 + sgr(0, 1, 36) + "\xc4" * 29 + line_end)
    if reset_each_row:
        rows = [sgr(0) + r for r in rows]
    if blink_row is not None:
        rows[blink_row] = rows[blink_row].replace(sgr(0, 1, 37, 44), sgr(0, 1, 5, 37, 44))
    return "".join(rows).encode("latin-1")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Moebius: iCE colours on, the 9-pixel font flag,
    # a reset at the start, SAUCE with the artist's comments.
    moebius = (ESC + "0m").encode() + picture()
    write("moebius-ice-comments.ans",
          moebius + sauce(ROWS, ICE | NINE_PIXELS, comments=["drawn for the issue kit", "80x6"]))
    write("moebius-ice-bright-background.ans",
          (ESC + "0m").encode() + picture(blink_row=1) + sauce(ROWS, ICE | NINE_PIXELS))
    write("moebius-wide-canvas.ans", moebius + sauce(ROWS, ICE | NINE_PIXELS, width=160))
    # PabloDraw: blink mode (iCE off) unless chosen, SAUCE without comments,
    # a reset before each row, and its 24-bit colour sequence ESC[1;R;G;Bt.
    write("pablodraw-blink-mode.ans", picture(reset_each_row=True) + sauce(ROWS, NINE_PIXELS))
    write("pablodraw-blink.ans", picture(reset_each_row=True, blink_row=1) + sauce(ROWS, 0))
    write("pablodraw-true-colour.ans",
          picture().replace(sgr(0, 32).encode(), (ESC + "1;40;200;90t").encode(), 1) + sauce(ROWS, 0))
    write("pablodraw-end-mark-only.ans", picture() + b"\x1a")
    # Icy Draw: bare LF line ends, the iCE mode switch ESC[?33h, SAUCE with a
    # comment; its UTF-8 export for modern terminals is no DOS picture.
    write("icydraw-lf-ice.ans",
          (ESC + "?33h").encode() + picture(line_end=LF) + sauce(ROWS, ICE, comments=["issue kit"]))
    write("icydraw-utf8.ans", picture().decode("cp437").encode("utf-8"))
    # Any editor that ends every row with CR LF, full ones too: the wrap has
    # already moved on after the 80th column, so an empty row follows.
    write("crlf-after-full-row.ans", picture().replace(b"\xb1\xb0" + (ESC + "0;1;33;44m").encode(), b"\xb1\xb0\r\n" + (ESC + "0;1;33;44m").encode(), 1)
          + sauce(ROWS))


main()

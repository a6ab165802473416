"""Builds the UI's icon font of input prompts with fontforge's Python module.

usage: make_promptfont.py OUT.ttf

Every glyph is drawn here: key caps with their labels in a small block
lettering, controller buttons, shoulders, sticks, triggers and the D-pad,
one glyph per code point the shell's binding names use.
"""
import math
import sys

import fontforge

EM = 1000
ASCENT = 800
DESCENT = 200

# 5 x 7 block letters, rows top down.
LETTERS = {
    'A': ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
    'B': ['11110', '10001', '10001', '11110', '10001', '10001', '11110'],
    'C': ['01110', '10001', '10000', '10000', '10000', '10001', '01110'],
    'D': ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
    'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
    'F': ['11111', '10000', '10000', '11110', '10000', '10000', '10000'],
    'G': ['01110', '10001', '10000', '10111', '10001', '10001', '01111'],
    'H': ['10001', '10001', '10001', '11111', '10001', '10001', '10001'],
    'I': ['01110', '00100', '00100', '00100', '00100', '00100', '01110'],
    'J': ['00111', '00010', '00010', '00010', '00010', '10010', '01100'],
    'K': ['10001', '10010', '10100', '11000', '10100', '10010', '10001'],
    'L': ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
    'M': ['10001', '11011', '10101', '10101', '10001', '10001', '10001'],
    'N': ['10001', '10001', '11001', '10101', '10011', '10001', '10001'],
    'O': ['01110', '10001', '10001', '10001', '10001', '10001', '01110'],
    'P': ['11110', '10001', '10001', '11110', '10000', '10000', '10000'],
    'Q': ['01110', '10001', '10001', '10001', '10101', '10010', '01101'],
    'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
    'S': ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
    'T': ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
    'U': ['10001', '10001', '10001', '10001', '10001', '10001', '01110'],
    'V': ['10001', '10001', '10001', '10001', '10001', '01010', '00100'],
    'W': ['10001', '10001', '10001', '10101', '10101', '10101', '01010'],
    'X': ['10001', '10001', '01010', '00100', '01010', '10001', '10001'],
    'Y': ['10001', '10001', '01010', '00100', '00100', '00100', '00100'],
    'Z': ['11111', '00001', '00010', '00100', '01000', '10000', '11111'],
    '0': ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
    '1': ['00100', '01100', '00100', '00100', '00100', '00100', '01110'],
    '2': ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
    '3': ['11111', '00010', '00100', '00010', '00001', '10001', '01110'],
    '4': ['00010', '00110', '01010', '10010', '11111', '00010', '00010'],
    '5': ['11111', '10000', '11110', '00001', '00001', '10001', '01110'],
    '6': ['00110', '01000', '10000', '11110', '10001', '10001', '01110'],
    '7': ['11111', '00001', '00010', '00100', '01000', '01000', '01000'],
    '8': ['01110', '10001', '10001', '01110', '10001', '10001', '01110'],
    '9': ['01110', '10001', '10001', '01111', '00001', '00010', '01100'],
    '+': ['00000', '00100', '00100', '11111', '00100', '00100', '00000'],
    '-': ['00000', '00000', '00000', '11111', '00000', '00000', '00000'],
}


def polygon(pen, points):
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


def rect(pen, x0, y0, x1, y1, hole=False):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    polygon(pen, list(reversed(points)) if hole else points)


def circle_points(cx, cy, r, steps=32):
    return [(round(cx + r * math.cos(2 * math.pi * i / steps)), round(cy + r * math.sin(2 * math.pi * i / steps)))
            for i in range(steps)]


def disc(pen, cx, cy, r):
    polygon(pen, list(reversed(circle_points(cx, cy, r))))


def ring(pen, cx, cy, r, width):
    polygon(pen, list(reversed(circle_points(cx, cy, r))))
    polygon(pen, circle_points(cx, cy, r - width))


def frame(pen, x0, y0, x1, y1, width):
    rect(pen, x0, y0, x1, y1)
    rect(pen, x0 + width, y0 + width, x1 - width, y1 - width, hole=True)


def label(pen, text, cx, cy, height):
    """Block letters centred on (cx, cy), `height` tall."""
    cell = height / 7.0
    width = len(text) * 6 * cell - cell
    left = cx - width / 2.0
    top = cy + height / 2.0
    for index, char in enumerate(text):
        rows = LETTERS[char]
        for row, bits in enumerate(rows):
            for column, bit in enumerate(bits):
                if bit == '1':
                    x = left + (index * 6 + column) * cell
                    y = top - (row + 1) * cell
                    rect(pen, round(x), round(y), round(x + cell), round(y + cell))


def key_cap(pen, text):
    frame(pen, 40, -120, 960, 760, 60)
    label(pen, text, 500, 320, 420 if len(text) == 1 else (300 if len(text) == 2 else 220))


def arrow_key(pen, direction):
    frame(pen, 40, -120, 960, 760, 60)
    cx, cy, s = 500, 320, 220
    shapes = {
        'left': [(cx - s, cy), (cx + s, cy + s), (cx + s, cy - s)],
        'right': [(cx + s, cy), (cx - s, cy - s), (cx - s, cy + s)],
        'up': [(cx, cy + s), (cx + s, cy - s), (cx - s, cy - s)],
        'down': [(cx, cy - s), (cx - s, cy + s), (cx + s, cy + s)],
    }
    polygon(pen, shapes[direction])


def arrow_keys(pen):
    """The four arrow keys on one cap: how the keyboard moves through a menu."""
    frame(pen, 40, -120, 960, 760, 60)
    cx, cy, s, reach = 500, 320, 110, 230
    for direction, (x, y) in (('up', (cx, cy + reach)), ('down', (cx, cy - reach)), ('left', (cx - reach, cy)),
                              ('right', (cx + reach, cy))):
        shapes = {
            'left': [(x - s, y), (x + s, y + s), (x + s, y - s)],
            'right': [(x + s, y), (x - s, y - s), (x - s, y + s)],
            'up': [(x, y + s), (x + s, y - s), (x - s, y - s)],
            'down': [(x, y - s), (x - s, y + s), (x + s, y + s)],
        }
        polygon(pen, shapes[direction])


def face_button(pen, text):
    ring(pen, 500, 320, 460, 60)
    label(pen, text, 500, 320, 380)


def pill(pen, text):
    frame(pen, 40, 100, 960, 540, 50)
    label(pen, text, 500, 320, 240)


def stick(pen, text):
    ring(pen, 500, 320, 460, 50)
    ring(pen, 500, 320, 320, 40)
    label(pen, text, 500, 320, 260)


def shoulder(pen, text):
    polygon(pen, [(40, 60), (40, 460), (200, 620), (960, 620), (960, 60)])
    rect(pen, 100, 120, 900, 560, hole=True)
    label(pen, text, 500, 340, 260)


def trigger(pen, text, sign):
    polygon(pen, [(120, -100), (120, 520), (300, 740), (700, 740), (880, 520), (880, -100)])
    rect(pen, 180, -40, 820, 500, hole=True)
    label(pen, text + sign, 500, 220, 200)


def dpad(pen, filled=None):
    arm, length = 150, 430
    cx, cy = 500, 320
    # The cross's outline.
    outer = [(cx - arm, cy + length), (cx + arm, cy + length), (cx + arm, cy + arm), (cx + length, cy + arm),
             (cx + length, cy - arm), (cx + arm, cy - arm), (cx + arm, cy - length), (cx - arm, cy - length),
             (cx - arm, cy - arm), (cx - length, cy - arm), (cx - length, cy + arm), (cx - arm, cy + arm)]
    polygon(pen, list(reversed(outer)))
    inset = 40
    inner = [(cx - arm + inset, cy + length - inset), (cx + arm - inset, cy + length - inset),
             (cx + arm - inset, cy + arm - inset), (cx + length - inset, cy + arm - inset),
             (cx + length - inset, cy - arm + inset), (cx + arm - inset, cy - arm + inset),
             (cx + arm - inset, cy - length + inset), (cx - arm + inset, cy - length + inset),
             (cx - arm + inset, cy - arm + inset), (cx - length + inset, cy - arm + inset),
             (cx - length + inset, cy + arm - inset), (cx - arm + inset, cy + arm - inset)]
    polygon(pen, inner)
    if filled is None:
        return
    # The pressed arm, filled.
    arms = {
        'up': (cx - arm, cy + arm, cx + arm, cy + length),
        'down': (cx - arm, cy - length, cx + arm, cy - arm),
        'left': (cx - length, cy - arm, cx - arm, cy + arm),
        'right': (cx + arm, cy - arm, cx + length, cy + arm),
    }
    rect(pen, *arms[filled])


def stick_direction(pen, text, direction):
    ring(pen, 500, 320, 460, 50)
    label(pen, text, 500, 320, 200)
    cx, cy, near, far, half = 500, 320, 300, 420, 90
    tips = {
        'right': [(cx + far, cy), (cx + near, cy + half), (cx + near, cy - half)],
        'left': [(cx - far, cy), (cx - near, cy - half), (cx - near, cy + half)],
        'down': [(cx, cy - far), (cx - half, cy - near), (cx + half, cy - near)],
        'up': [(cx, cy + far), (cx + half, cy + near), (cx - half, cy + near)],
    }
    polygon(pen, tips[direction])


def glyphs():
    """(code point, drawing) for every glyph of the font."""
    out = []
    for i, letter in enumerate('ABCDEFGHIJKLMNOPQRSTUVWXYZ'):
        out.append((0xFF21 + i, lambda pen, t=letter: key_cap(pen, t)))
    for i in range(10):
        out.append((0xFF10 + i, lambda pen, t=str(i): key_cap(pen, t)))
    for i in range(12):
        out.append((0x2460 + i, lambda pen, t='F' + str(i + 1): key_cap(pen, t)))
    for code_point, direction in ((0x23F4, 'left'), (0x23F5, 'right'), (0x23F6, 'up'), (0x23F7, 'down')):
        out.append((code_point, lambda pen, d=direction: arrow_key(pen, d)))
    keys = {
        0x2429: 'SH', 0x242B: 'TAB', 0x242C: 'CAP', 0x242D: 'BS', 0x242E: 'ENT', 0x242F: 'ESC', 0x2430: 'PRT',
        0x2431: 'SCR', 0x2432: 'PAU', 0x2433: 'NUM', 0x2434: 'INS', 0x2435: 'HOM', 0x2436: 'PUP', 0x2437: 'DEL',
        0x2438: 'END', 0x2439: 'PDN', 0x243A: 'SPC',
    }
    for code_point, text in keys.items():
        out.append((code_point, lambda pen, t=text: key_cap(pen, t)))
    for code_point, text in ((0x21A7, 'A'), (0x21A6, 'B'), (0x21A4, 'X'), (0x21A5, 'Y')):
        out.append((code_point, lambda pen, t=text: face_button(pen, t)))
    for code_point, text in ((0x21FA, 'BK'), (0x21F9, 'HOM'), (0x21FB, 'ST'), (0x21E7, 'TP')):
        out.append((code_point, lambda pen, t=text: pill(pen, t)))
    for code_point, text in ((0x21BA, 'L'), (0x21BB, 'R')):
        out.append((code_point, lambda pen, t=text: stick(pen, t)))
    for code_point, text in ((0x2198, 'LB'), (0x2199, 'RB')):
        out.append((code_point, lambda pen, t=text: shoulder(pen, t)))
    for code_point, direction in ((0x219F, 'up'), (0x21A1, 'down'), (0x219E, 'left'), (0x21A0, 'right')):
        out.append((code_point, lambda pen, d=direction: dpad(pen, d)))
    # Moving through a menu: the whole D-pad, and the keyboard's arrow keys.
    out.append((0x21CE, lambda pen: dpad(pen)))
    out.append((0x2424, arrow_keys))
    # Left stick X and Y, right stick X and Y: positive, then negative.
    sticks = [(0x21C0, 'L', 'right'), (0x21BC, 'L', 'left'), (0x21C2, 'L', 'down'), (0x21BE, 'L', 'up'),
              (0x21C1, 'R', 'right'), (0x21BD, 'R', 'left'), (0x21C3, 'R', 'down'), (0x21BF, 'R', 'up')]
    for code_point, text, direction in sticks:
        out.append((code_point, lambda pen, t=text, d=direction: stick_direction(pen, t, d)))
    for code_point, text, sign in ((0x2196, 'LT', '+'), (0x21DC, 'LT', '-'), (0x2197, 'RT', '+'), (0x21DD, 'RT', '-')):
        out.append((code_point, lambda pen, t=text, s=sign: trigger(pen, t, s)))
    return out


def main(target):
    font = fontforge.font()
    font.fontname = 'PromptFont'
    font.familyname = 'PromptFont'
    font.fullname = 'PromptFont'
    font.copyright = 'Drawn for this program.'
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    space = font.createChar(0x20, 'space')
    space.width = EM // 2
    for code_point, draw in glyphs():
        glyph = font.createChar(code_point, 'uni%04X' % code_point)
        pen = glyph.glyphPen()
        draw(pen)
        pen = None
        glyph.removeOverlap()
        glyph.correctDirection()
        glyph.width = EM
    font.generate(target)


if __name__ == '__main__':
    main(sys.argv[1])

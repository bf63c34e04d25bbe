# SPDX-License-Identifier: GPL-3.0-or-later
"""The kana keyboard layout of JIS X 6002 (the JIS kana arrangement), by key
position, and what the kana lock types besides it on a JIS and on a US
keyboard, written out here by hand; nothing is read from the program.

Positions are Linux input key codes (KEY_1 is 2, KEY_Q 16, KEY_A 30, KEY_Z
44, KEY_RO 89, KEY_YEN 124): the physical key, whatever the layout maps
there. The X server's key code is that number plus 8. The JIS keyboard's
keys right of P, L and 0 stand where a US keyboard has [ ] \\ ' and = .
"""
import unicodedata

# (position, kana unshifted, kana with Shift or "")
LAYOUT = [
    # the figures row: 1 2 3 4 5 6 7 8 9 0 - ^ ¥
    (2, "ぬ", ""), (3, "ふ", ""), (4, "あ", "ぁ"), (5, "う", "ぅ"), (6, "え", "ぇ"),
    (7, "お", "ぉ"), (8, "や", "ゃ"), (9, "ゆ", "ゅ"), (10, "よ", "ょ"), (11, "わ", "を"),
    (12, "ほ", ""), (13, "へ", ""), (124, "ー", ""),
    # the top row: Q W E R T Y U I O P @ [
    (16, "た", ""), (17, "て", ""), (18, "い", "ぃ"), (19, "す", ""), (20, "か", ""),
    (21, "ん", ""), (22, "な", ""), (23, "に", ""), (24, "ら", ""), (25, "せ", ""),
    (26, "゛", ""), (27, "゜", "「"),
    # the home row: A S D F G H J K L ; : ]
    (30, "ち", ""), (31, "と", ""), (32, "し", ""), (33, "は", ""), (34, "き", ""),
    (35, "く", ""), (36, "ま", ""), (37, "の", ""), (38, "り", ""), (39, "れ", ""),
    (40, "け", ""), (43, "む", "」"),
    # the bottom row: Z X C V B N M , . / \
    (44, "つ", "っ"), (45, "さ", ""), (46, "そ", ""), (47, "ひ", ""), (48, "こ", ""),
    (49, "み", ""), (50, "も", ""), (51, "ね", "、"), (52, "る", "。"), (53, "め", "・"),
    (89, "ろ", ""),
]


# What the kana lock types besides that layout, so that every character the
# Japanese lessons ask is typed with the lock on: "(" and ")" with Shift on
# the keys of ゆ and よ, where a JIS keyboard prints them (in place of the
# small ゅ and ょ, which Wabun never sends); and on a US keyboard, which has
# neither the ¥ key nor the ろ key, ー with Shift on the key of ほ and ろ on
# the key left of 1 (KEY_GRAVE, 41), where Japanese input methods put them.
PARENTHESES = [(9, "("), (10, ")")]
US_KEYS = [(12, "ー", True), (41, "ろ", False)]


def katakana(text):
    """Hiragana as katakana (the two blocks run in parallel, 0x60 apart)."""
    return "".join(chr(ord(c) + 0x60) if "ぁ" <= c <= "ゖ" else c for c in text)


# Full-width form -> half-width form, from Unicode's own compatibility
# mapping of the half-width block (U+FF61 to U+FF9F).
_HALF = {unicodedata.normalize("NFKC", chr(c)): chr(c) for c in range(0xFF61, 0xFFA0)}
_HALF.update({"゛": "ﾞ", "゜": "ﾟ"})  # the spacing marks, as typed


def half_width(kana):
    """A kana or mark (hiragana or katakana) in its half-width form; None
    when it has none."""
    return _HALF.get(katakana(kana))


def keys(layout="jis"):
    """Half-width kana or sign -> (X key code, shifted), as typed with the
    kana lock on a "jis" or a "us" keyboard."""
    places = [(position, kana, shift) for position, plain, shifted in LAYOUT
              for kana, shift in ((plain, False), (shifted, True)) if kana]
    found = {half_width(kana): (position + 8, shift) for position, kana, shift in places}
    for position, sign in PARENTHESES:
        found = {c: key for c, key in found.items() if key != (position + 8, True)}
        found[sign] = (position + 8, True)
    if layout == "us":
        for position, kana, shift in US_KEYS:
            found[half_width(kana)] = (position + 8, shift)
    return found

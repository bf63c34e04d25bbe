# SPDX-License-Identifier: GPL-3.0-or-later
"""Morse code as the standards write it, for checks that decode what the
program played without trusting the program's own table.

International Morse code: the letters, figures and punctuation marks of
Recommendation ITU-R M.1677-1 (International Morse code), part I, 1.1.
Wabun (Japanese Morse) code: the kana in iroha order, its marks and its
opening and closing signals. Both are written out here by hand;
nothing is read from the program.
"""

# ITU-R M.1677-1, 1.1.1 letters and 1.1.2 figures.
LETTERS = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.",
    "H": "....", "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.",
    "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-",
    "V": "...-", "W": ".--", "X": "-..-", "Y": "-.--", "Z": "--..",
}
FIGURES = {
    "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....",
    "6": "-....", "7": "--...", "8": "---..", "9": "----.", "0": "-----",
}
# ITU-R M.1677-1, 1.1.3 punctuation marks and miscellaneous signs (those with
# a character of their own; the multiplication sign is the letter X).
PUNCTUATION = {
    ".": ".-.-.-",   # full stop
    ",": "--..--",   # comma
    ":": "---...",   # colon or division sign
    "?": "..--..",   # question mark
    "'": ".----.",   # apostrophe
    "-": "-....-",   # hyphen or dash or subtraction sign
    "/": "-..-.",    # fraction bar or division sign
    "(": "-.--.",    # left-hand bracket
    ")": "-.--.-",   # right-hand bracket
    '"': ".-..-.",   # inverted commas
    "=": "-...-",    # double hyphen
    "+": ".-.-.",    # cross or addition sign
    "@": ".--.-.",   # commercial at
}
# ITU-R M.1677-1, 1.1.3: the signals sent as one character, by name.
SIGNALS = {
    "understood": "...-.",
    "error": "........",
    "invitation to transmit": "-.-",
    "wait": ".-...",
    "end of work": "...-.-",
    "starting signal": "-.-.-",
}

INTERNATIONAL = {**LETTERS, **FIGURES, **PUNCTUATION}

# Wabun: each kana (katakana) with its code, in iroha order.
WABUN_KANA = {
    "イ": ".-", "ロ": ".-.-", "ハ": "-...", "ニ": "-.-.", "ホ": "-..", "ヘ": ".",
    "ト": "..-..", "チ": "..-.", "リ": "--.", "ヌ": "....", "ル": "-.--.", "ヲ": ".---",
    "ワ": "-.-", "カ": ".-..", "ヨ": "--", "タ": "-.", "レ": "---", "ソ": "---.",
    "ツ": ".--.", "ネ": "--.-", "ナ": ".-.", "ラ": "...", "ム": "-", "ウ": "..-",
    "ヰ": ".-..-", "ノ": "..--", "オ": ".-...", "ク": "...-", "ヤ": ".--", "マ": "-..-",
    "ケ": "-.--", "フ": "--..", "コ": "----", "エ": "-.---", "テ": ".-.--", "ア": "--.--",
    "サ": "-.-.-", "キ": "-.-..", "ユ": "-..--", "メ": "-...-", "ミ": "..-.-", "シ": "--.-.",
    "ヱ": ".--..", "ヒ": "--..-", "モ": "-..-.", "セ": ".---.", "ス": "---.-", "ン": ".-.-.",
}
# Wabun marks. The paragraph sign .-.-.. is written 」 (closing bracket) in
# some charts and 。 (full stop) in others; KEYLARK writes it 」.
WABUN_MARKS = {
    "゛": "..",      # voiced-sound mark (dakuten)
    "゜": "..--.",   # semi-voiced-sound mark (handakuten)
    "ー": ".--.-",   # long-vowel mark
    "、": ".-.-.-",  # comma
    "」": ".-.-..",  # paragraph
    "（": "-.--.-",  # opening bracket
    "）": ".-..-.",  # closing bracket
}
# The signals that open and close a Wabun text: DO and SN.
WABUN_START = "-..---"
WABUN_END = "...-."

WABUN = {**WABUN_KANA, **WABUN_MARKS}


def decoder(table):
    """Pattern -> character of a table (every pattern in these tables is one character's)."""
    codes = {}
    for character, pattern in table.items():
        if pattern in codes:
            raise ValueError(f"{pattern} is both {codes[pattern]} and {character}")
        codes[pattern] = character
    return codes

// SPDX-License-Identifier: GPL-3.0-or-later
// Texts inside the program are code page 932 byte strings (the Microsoft
// variant of Shift JIS): ASCII, half-width katakana 0xA1..0xDF as single bytes,
// and two-byte characters for what is only ever shown. Conversion to and from
// Unicode happens here, at the platform edge, through iconv.
#pragma once

#include <string>
#include <string_view>

namespace kl {

// UTF-8 -> CP932. Characters the code page lacks become "?", except the
// invisible tag characters U+E0000 to U+E007F (a language or a flag
// mark), which are left out as the converter leaves them.
std::string cp932FromUtf8(std::string_view utf8);
// CP932 -> UTF-8. Bytes that are not valid CP932 become U+FFFD.
std::string utf8FromCp932(std::string_view cp932);

// A name of the file system (native bytes, UTF-8 on our systems) as UTF-8
// text to show: its characters as they are; a byte that is not part of a
// UTF-8 character, and a control character, as "\xHH", so that every byte of
// the name can be read off the screen and no name breaks a line.
std::string shownFileName(std::string_view native);

// A CP932 literal written readably as UTF-8 in the source, converted once:
//   sj("説明")  gives the four bytes 0x90 0xE0 0x96 0xBE.
// The result is cached by the text's content and stays valid for the run.
const std::string& sj(const char* utf8Literal);

}  // namespace kl

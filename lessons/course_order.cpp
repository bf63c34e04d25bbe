// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/course_order.h"

#include "runtime/text.h"

namespace kl {
namespace {

// The Koch order as most courses teach it.
constexpr const char* kEnglishOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";

// Frequent kana first; within any four places no two characters whose codes
// differ by a single element (one added, dropped or turned), so that a new
// character is never learnt beside the one it is most easily taken for. The
// signs, rare in practice, come last; "ｭ" and "ｮ" sound as "ﾕ" and "ﾖ" and
// cannot be told from them by ear, and "｡" has no code: none is taught.
constexpr const char* kJapaneseOrder = "ｲﾝﾉﾄﾀｼｳｶﾃｺﾞｷｸｽﾅﾙﾏｵﾗﾆｰﾚｱﾊｻﾘﾜﾓｴﾂﾖﾈｹﾁﾒｾﾔﾐﾌﾕﾑﾛｿﾋﾎﾍﾟﾇｨ｣ｦ()､ｪ";

}  // namespace

const std::string& courseOrder(int language) {
  static const std::string english = kEnglishOrder;
  static const std::string japanese = cp932FromUtf8(kJapaneseOrder);
  return language == 2 ? japanese : english;
}

}  // namespace kl

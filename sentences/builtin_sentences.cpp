// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in practice sentences and letter pools, as readable UTF-8 text:
// the kana are half-width katakana, the sound marks separate characters after
// the kana they modify, and a full-size kana stands for a small one. DATALOAD
// converts them to CP932, where every character here is one byte.
#include "sentences/builtin_sentences.h"

namespace kl {

// clang-format off
const char* const builtinEnglish[] = {
    "THE TRANSMITTER IS A SENDING DEVICE AND IT SENDS A RADIO FREQUENCY SIGNAL TO A TRANSMITTING ANTENNA AND THE ANTENNA RADIATETS THE SIGNAL INTO THE AIR",
    "A RECITIFIER ACTS AS A CONDUCTOR TO CURRENT FLOWING IN ONE DIRECTION WHILE AT THE SAME TIME ACTING AS AN INSULATOR TO CURRENT TRYING TO FLOW IN THE OPPOSITE DIRECTION",
    "LEARNING THE CODE IS ACTUALLY NOTHING MORE THAN TRAINING YOUR HAND TO WRITE DOWN A CERTAIN LETTER OR PUNCTUATION MARK WHENEVER YOU HEAR A SPECIFIC SOUND",
    "HAVING ALL POWER TO YOUR RADIO EQUIPMENT GO THROUGH A SWITCH BOX CONVENIENTLY LOCATED IN YOUR SHACK IS A GOOD WAY TO DISCONNECT YOUR EQUIPMENT FROM THE POWER LINES",
    "THE RF ENERGY IS RECTIFIED BY A COMPONENT OR BAD CONNECTION IN THE AUDIO EQUIPMENT AND AMPLIFIED AS IF IT WERE A NORMAL PART OF THE AUDIO SIGNAL",
    "THE SELECTIVITY OF A MODERN RECEIVER IS DETERMINED BY SPECIAL FILTERS INTO THE CIRCUITRY",
    "THE ENJOYMENT YOU WILL EXPERIENCE AS A NOVICE OPERATOR WILL DEPEND GREATLY ON HOW WELL YOU CAN ISOLATE THE SIGNAL YOU ARE RECEIVING FROM ALL OTHERS NEAR BY",
    "THE RADIOTELEPHONY DISTRESS SIGNAL MAYDAY AND THE RADIOTELEPHONY URGENCY SIGNAL PAN PAN SHALL BE USED AT THE COMMENCEMENT OF THE FIRST DISTRESS AND URGENCY COMMUNICATION RESPECTIVELY",
    "SPEECH TRANSMITTING TECHNIQUE SHOULD BE SUCH THAT THE HIGHEST POSSIBLE INTELLIGIBILITY IS INCORPORATED IN EACH TRANSMISSION",
    "A STATION HAVING A DISTRESS OR URGENCY COMMUNICATION TO TRANSMIT SHALL BE ENTITLED TO INTERRUPT AT ANY TIME ANY TRANSMISSION IN PROGRESS WHICH IS OF LOWER PRIORITY",
    "/E",
};

const char* const builtinJapanese[] = {
    "ｻｲｷﾝﾃﾞﾊｺｳﾋﾝｲﾃﾚﾋﾞｼﾞﾖﾝ､ｲﾜﾕﾙﾊｲﾋﾞｼﾞﾖﾝﾄﾖﾊﾞﾚﾙ､ｼﾞﾕｳﾗｲﾖﾘｿｳｻｾﾝﾉｶｽﾞｶﾞﾔｸ2ﾊﾞｲﾉ1050ﾎﾝﾓﾂｶﾂﾀﾃﾚﾋﾞｶﾞﾒｻﾞﾏｼｸﾌｷﾕｳｼﾃｷﾃｲﾙ",
    "ﾂｳｼﾝｼﾞﾕﾂﾉﾚﾝｼﾕｳﾊ､ﾏｲﾆﾁｹｲｿﾞｸｼﾃｵｺﾅｳｺﾄｶﾞﾀｲｾﾂﾃﾞｱﾙ､ﾏﾀｺｺﾛｦﾍｲｾｲﾆｼﾃ､ﾀﾝｼﾞｶﾝﾆｼﾕｳﾁﾕｳｼﾃｵｺﾅｳｺﾄﾓﾋﾂﾖｳﾅｺﾄﾃﾞｱﾙ",
    "ｱﾏﾁﾕｱﾑｾﾝﾉｵﾓｼﾛｻﾊ､ｶﾞｲｺｸﾉﾋﾄﾄﾊﾅｼｦｽﾙｺﾄｶﾞﾃﾞｷﾃ､ｺｸｻｲｼﾝｾﾞﾝﾆﾔｸﾀﾞﾂﾀﾞｹﾃﾞﾊﾅｸ､ｼﾞﾝﾒｲｷﾕｳｼﾞﾖﾆｺｳｹﾝｽﾙｺﾄﾓｱﾘﾏｽ",
    "ｻﾂﾎﾟﾛﾃﾞﾊ､2ｶﾞﾂﾆﾅﾙﾄ､ﾏｲﾄｼｺｳﾚｲﾉﾕｷﾏﾂﾘｦｵｺﾅｲﾏｽｶﾞ､ｲﾂﾓｵｵｸﾉｶﾝｺｳｷﾔｸｶﾞｵﾄｽﾞﾚﾃ､ｵｵｷﾅｾﾂｿﾞｳｦﾐﾃｶﾝﾄﾞｳｼﾃｲｷﾏｽ",
    "ﾀｲﾍﾝｸﾛｳｦｶｻﾈﾃ､ﾖｳﾔｸﾐﾆﾂｹﾀﾓｰﾙｽｼﾝｺﾞｳｶﾞﾂｶﾜﾚﾙﾉﾊ､ｱﾏﾁﾕｱﾑｾﾝﾉｾｶｲﾀﾞｹﾆｶｷﾞﾗﾚﾃｼﾏｳﾉﾃﾞ､ﾄﾃﾓｻﾞﾝﾈﾝﾃﾞﾅﾘﾏｾﾝ",
    "ｻｲｷﾝﾄｼｦﾄﾂﾀｾｲｶ､ｵﾓﾂﾃｲﾙｺﾄｦﾓｼﾞﾆｽﾙｺﾄﾔｺﾄﾊﾞﾆｽﾙｺﾄｶﾞ､ｵﾓｳﾖｳﾆﾃﾞｷﾅｸﾅﾂﾃｷﾀﾉｶﾞ､ﾀｲﾍﾝｻﾋﾞｼｸｵﾓｲﾏｽ",
    "ﾃﾞﾝｷﾂｳｼﾝｼﾞﾕﾂﾉﾚﾝｼﾕｳﾉﾀﾒﾆ､ｺﾉﾖｳﾅｺﾝﾋﾟﾕｰﾀﾌﾟﾛｸﾞﾗﾑｦﾂｸﾙｺﾄﾊ､ﾀｲﾍﾝﾎﾈﾉｵﾚﾙｼｺﾞﾄﾃﾞｽｶﾞ､ﾄﾃﾓﾔｸﾆﾀﾁﾍﾞﾝﾘﾅﾓﾉﾃﾞｽ",
    "ｱﾊﾟｰﾄﾔﾏﾝｼﾖﾝﾆｽﾝﾃﾞｲﾙﾄ､ｱﾏﾁﾕｱﾑｾﾝｦﾀﾉｼﾑｺﾄﾊ､ｵﾓｳﾖｳﾆｱﾝﾃﾅｦｾﾂﾁｽﾙｺﾄｶﾞﾃﾞｷﾅｲﾀﾒﾆﾎﾄﾝﾄﾞﾃﾞｷﾏｾﾝ｣ﾊﾔｸｲﾂｹﾝﾔﾆﾋﾂｺｼﾃ､ﾀﾜｰﾉｳｴﾆﾋﾞｰﾑｱﾝﾃﾅｦｾﾂﾁｼﾃﾐﾀｲﾓﾉﾀﾞ",
    "ﾜﾀｼﾀﾁﾉｾｲｶﾂﾆﾊ､ｵｶﾈﾄｲｳﾓﾉｦｶｶｽｺﾄｶﾞﾃﾞｷﾏｾﾝｶﾞ､ﾒﾆﾊﾐｴﾅｲﾃﾞﾝﾊﾟﾄｲｳﾓﾉﾓ､ｵｶﾈﾄﾄﾞｳﾖｳﾆ､ﾅｸﾃﾊﾅﾗﾅｲｼﾞﾕｳﾖｳﾅﾓﾉﾃﾞｱﾘﾏｽ",
    "ｴﾚｸﾄﾛﾆｸｽﾉﾊﾂﾀﾂﾆﾖﾂﾃ､ﾜﾀｼﾀﾁﾉﾖｳﾅﾃﾞﾝｷｶｲﾛﾆﾖﾜｲｼﾛｳﾄﾃﾞﾓ､ｶﾝﾀﾝﾆﾃﾞﾝﾊﾟｦﾊﾂｼﾔﾃﾞｷﾙﾖｳﾆﾅﾘﾏｼﾀ､ｼｶｼｲﾎｳｷﾖｸﾓﾌｴﾃｲﾙﾉｶﾞ､ﾀｲﾍﾝｺﾏﾘﾂﾀｺﾄﾃﾞｽ",
    "/E",
};
// clang-format on

const char* const englishLetterPool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// In iroha order; "ｨ" and "ｪ" stand for the old kana wi and we.
const char* const kanaLetterPool = "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳｨﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼｪﾋﾓｾｽﾝ";

}  // namespace kl

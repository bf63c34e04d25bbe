// Binds the lessons' commands by name.
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/random_groups.h"
#include "runtime/runtime.h"

namespace kl {

void bindLessonHandlers() {
  static const struct {
    const char* name;
    Handler handler;
  } kHandlers[] = {
      {"BUTTON1_ON", BUTTON1_ON}, {"BUTTON9_ON", BUTTON9_ON}, {"LTXT_ON", LTXT_ON},     {"LRDM_ON", LRDM_ON},
      {"LTR_ON", LTR_ON},         {"LBK_ON", LBK_ON},         {"CHK_ON", CHK_ON},       {"KYOUKA_ON", KYOUKA_ON},
      {"SOUGOU_ON", SOUGOU_ON},   {"TEST_ON", TEST_ON},       {"AUT_ON", AUT_ON},       {"MAN_ON", MAN_ON},
  };
  for (const auto& entry : kHandlers) bindHandler(entry.name, entry.handler);
  bindRatioHandlers();
}

}  // namespace kl

#include "morse/morse_handlers.h"

#include "morse/spacing.h"
#include "morse/speed_tone.h"
#include "runtime/runtime.h"

namespace kl {

void bindMorseHandlers() {
  bindHandler("BUTTON3_ON", BUTTON3_ON);
  bindHandler("BUTTON4_ON", BUTTON4_ON);
  bindHandler("BUTTON5_ON", BUTTON5_ON);
  bindHandler("BUTTON6_ON", BUTTON6_ON);
  bindHandler("BUTTON7_ON", BUTTON7_ON);
  bindHandler("BUTTON8_ON", BUTTON8_ON);
  bindHandler("SP0_ON", SP0_ON);
  bindHandler("SP1_ON", SP1_ON);
  bindHandler("SP2_ON", SP2_ON);
  bindHandler("SP3_ON", SP3_ON);
  bindHandler("SP4_ON", SP4_ON);
  bindHandler("SP5_ON", SP5_ON);
  bindHandler("SP6_ON", SP6_ON);
  bindHandler("SP7_ON", SP7_ON);
  bindHandler("SP8_ON", SP8_ON);
  bindHandler("SP9_ON", SP9_ON);
  bindHandler("SP10_ON", SP10_ON);
}

}  // namespace kl

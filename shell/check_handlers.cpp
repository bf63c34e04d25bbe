#include "shell/check_handlers.h"

#include "runtime/runtime.h"

namespace kl {

void CHECK1_ON(platform::WindowId) {}
void CHECK2_ON(platform::WindowId) {}
void CHECK3_ON(platform::WindowId) {}

void bindCheckHandlers() {
  bindHandler("CHECK1_ON", CHECK1_ON);
  bindHandler("CHECK2_ON", CHECK2_ON);
  bindHandler("CHECK3_ON", CHECK3_ON);
}

}  // namespace kl

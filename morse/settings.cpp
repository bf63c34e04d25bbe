#include "morse/settings.h"

namespace kl {

Settings settings;

void resetSettings() { settings = Settings{}; }

}  // namespace kl

// Binds the Morse sound engine's handlers by name.
#pragma once

namespace kl {

void bindMorseHandlers();

}  // namespace kl

// Stand-ins for the first lesson mode's commands, until the lessons bind
// their own LTXT_ON and AUT_ON (which then replace these: the later binding
// of a name wins).
#pragma once

namespace kl {

void bindModeStandIns();

}  // namespace kl

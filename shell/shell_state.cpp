// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell_state.h"

#include "runtime/text.h"

namespace kl {

ShellState shell;

void resetShellState() { shell = ShellState{}; }

void setShellTexts() {
  shell.productTitle = " KEYLARK for Windows ";
  shell.aboutText = "1.03E\r\r";
  shell.quitText = "Thank you very much!\r\r  CU AGN 73! de DITHAM";
}

}  // namespace kl

// SPDX-License-Identifier: GPL-3.0-or-later
// KEYLARK: the program is the core plus this.
#include "shell/program.h"

int main(int argc, char** argv) { return kl::programMain(argc, argv); }

// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a serial port for its modem lines, and what is said when it
// cannot be opened or goes away (CP932 texts, the device's name shown as
// files.h shows names). Nothing here waits: a FIFO, a device that is no
// terminal or a name that hangs on open is refused at once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kl::platform::posix {

// The open descriptor (O_RDWR | O_NOCTTY | O_NONBLOCK, close-on-exec) of a
// terminal device with modem lines, its lines' word in `word`; -1 with the
// reason in `why` otherwise.
int openSerialDevice(const std::string& device, int& word, std::string& why);

// The reasons, one by one.
std::string serialOpenFailure(const std::string& device, int err);   // open(2)'s errno but EACCES
// No permission: the group the device belongs to (dialout on Debian), and
// the user to add to it.
std::string serialPermissionFailure(const std::string& device, const std::string& group, const std::string& user);
std::string serialNotDeviceFailure(const std::string& device, mode_t mode);  // not a character device
std::string serialNotTerminalFailure(const std::string& device);             // /dev/zero, /dev/null
std::string serialNoModemLinesFailure(const std::string& device, int err);   // a pseudo-terminal, a console
std::string serialRaiseFailure(const std::string& device, int err);          // DTR and RTS could not be raised
// News for the status line: the port went away while open (EIO when the
// adapter is unplugged), or its driver cannot wait for the lines.
std::string serialGoneNews(const std::string& device, int err);

// The serial devices under `devRoot` ("/dev") that are there: ttyUSB*,
// ttyACM*, the ttyS* whose UART `sysTtyRoot` ("/sys/class/tty") knows (a PC
// has 32 of those names whether or not a port is behind them), then the
// stable names under serial/by-id that a replugged adapter keeps.
std::vector<std::string> serialDevicesUnder(const std::string& devRoot, const std::string& sysTtyRoot);

}  // namespace kl::platform::posix

// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port opened for its modem lines, and the words for when it is not.
#include "platform/posix/serial_key_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "runtime/text.h"

namespace kl::platform::posix {
namespace {

// Joins the name and the reason first and converts the whole to CP932 once, so callers pass their
// reasons unconverted.
std::string said(const std::string& device, const std::string& reason) {
  return cp932FromUtf8(shownFileName(device) + ": " + reason);
}

// Falls back to "dialout" when the device cannot be examined (a folder on the way may be what
// denied access) or when its group id has no name.
std::string groupOf(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) return "dialout";
  // The entry lies in storage the library reuses, so the name is copied into the returned string
  // straight away.
  const group* g = getgrgid(info.st_gid);
  return g ? g->gr_name : "dialout";
}

// Without an account entry the text keeps a literal "$USER", which the shell fills in when the
// suggested command is pasted.
std::string userName() {
  const passwd* p = getpwuid(getuid());
  return p ? p->pw_name : "$USER";
}

// "ttyUSB10" after "ttyUSB2".
bool byNumber(const std::string& a, const std::string& b) {
  // Numbers decide only when the text before the first digit is the same. For "ttyUSB2" and
  // "ttyUSB10" both prefixes are six characters long, so 2 is compared with 10; as plain text
  // "ttyUSB10" would come first.
  const auto digits = [](const std::string& s) { return s.find_first_of("0123456789"); };
  const std::size_t da = digits(a), db = digits(b);
  if (da == std::string::npos || db == std::string::npos || a.compare(0, da, b, 0, db) != 0) return a < b;
  return std::stol(a.substr(da)) < std::stol(b.substr(db));
}

// A folder that is not there gives an empty list, so callers need not check for it. The names come
// in the directory's own order; callers sort them.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A missing file, text that is no number and a type of 0 all count as no port.
bool knownUart(const std::string& sysTtyRoot, const std::string& name) {
  std::ifstream type(sysTtyRoot + "/" + name + "/type");
  int uart = 0;
  return (type >> uart) && uart != 0;
}

}  // namespace

std::string serialOpenFailure(const std::string& device, int err) {
  if (err == ENOENT) return said(device, std::string(std::strerror(err)) + " (is the adapter plugged in?)");
  if (err == EBUSY) return said(device, std::string(std::strerror(err)) + " (another program holds the port)");
  return said(device, std::strerror(err));
}

std::string serialPermissionFailure(const std::string& device, const std::string& group, const std::string& user) {
  return said(device, std::string(std::strerror(EACCES)) + ": serial ports belong to the group " + group +
                          "; join it with \"sudo adduser " + user + " " + group + "\", then log out and in again");
}

std::string serialNotDeviceFailure(const std::string& device, mode_t mode) {
  // Only a folder has an errno text of its own that fits; the other kinds are worded here.
  if (S_ISDIR(mode)) return said(device, std::strerror(EISDIR));
  if (S_ISFIFO(mode)) return said(device, "Is a named pipe, not a serial port");
  if (S_ISREG(mode)) return said(device, "Is a regular file, not a serial port");
  if (S_ISSOCK(mode)) return said(device, "Is a socket, not a serial port");
  return said(device, "Is not a serial port");
}

std::string serialNotTerminalFailure(const std::string& device) {
  return said(device, "Is a device, but not a serial port (not a terminal)");
}

std::string serialNoModemLinesFailure(const std::string& device, int err) {
  return said(device, std::string("Has no modem lines to read a key from (") + std::strerror(err) + ")");
}

std::string serialRaiseFailure(const std::string& device, int err) {
  return said(device, std::string("DTR and RTS cannot be raised to feed the key (") + std::strerror(err) + ")");
}

std::string serialGoneNews(const std::string& device, int err) {
  // EINVAL also arrives from listenSerialLines, when the driver's wait kept returning with no line
  // moved.
  if (err == ENOTTY || err == EINVAL)
    return cp932FromUtf8("The serial port " + shownFileName(device) + " cannot wait for its lines to move (" +
                         std::strerror(err) + "): the serial key is closed");
  return cp932FromUtf8("The serial port " + shownFileName(device) + " went away (" + std::strerror(err) +
                       "): the serial key is closed");
}

int openSerialDevice(const std::string& device, int& word, std::string& why) {
  // What the name is, before opening it: a FIFO, a folder or a file is
  // never opened.
  struct stat info {};
  // stat follows links, so a name under serial/by-id is judged by the device it leads to.
  if (stat(device.c_str(), &info) != 0) {
    // Saved first: building the text makes system calls of its own (groupOf, userName) that may
    // overwrite errno.
    const int err = errno;
    why = err == EACCES ? serialPermissionFailure(device, groupOf(device), userName()) : serialOpenFailure(device, err);
    return -1;
  }
  if (!S_ISCHR(info.st_mode)) {
    why = serialNotDeviceFailure(device, info.st_mode);
    return -1;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier, which a key never raises; O_NOCTTY keeps
  // the port from becoming the process's controlling terminal.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    why = err == EACCES ? serialPermissionFailure(device, groupOf(device), userName()) : serialOpenFailure(device, err);
    return -1;
  }
  termios settings {};
  // The name could have come to mean something else between stat and open, so the descriptor
  // itself is examined again. tcgetattr then turns away character devices that are no terminals.
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || tcgetattr(fd, &settings) != 0) {
    why = serialNotTerminalFailure(device);
    close(fd);
    return -1;
  }
  // A pseudo-terminal gets this far and is refused here. On success `word` holds the lines as they
  // stand now.
  if (ioctl(fd, TIOCMGET, &word) != 0) {
    why = serialNoModemLinesFailure(device, errno);
    close(fd);
    return -1;
  }
  why.clear();
  return fd;
}

std::vector<std::string> serialDevicesUnder(const std::string& devRoot, const std::string& sysTtyRoot) {
  // Kept apart so that each kind is sorted by number on its own and the kinds keep this order in
  // the result.
  std::vector<std::string> found[3];  // ttyUSB, ttyACM, ttyS
  for (const std::string& name : namesIn(devRoot)) {
    if (startsWith(name, "ttyUSB"))
      found[0].push_back(name);
    else if (startsWith(name, "ttyACM"))
      found[1].push_back(name);
    else if (startsWith(name, "ttyS") && knownUart(sysTtyRoot, name))
      found[2].push_back(name);
  }
  std::vector<std::string> devices;
  for (std::vector<std::string>& names : found) {
    std::sort(names.begin(), names.end(), byNumber);
    for (const std::string& name : names) devices.push_back(devRoot + "/" + name);
  }
  // These are links to devices that may be listed above already, so one adapter can appear under
  // both names.
  std::vector<std::string> stable = namesIn(devRoot + "/serial/by-id");
  std::sort(stable.begin(), stable.end());
  for (const std::string& name : stable) devices.push_back(devRoot + "/serial/by-id/" + name);
  return devices;
}

}  // namespace kl::platform::posix

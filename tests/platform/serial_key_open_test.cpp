// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the serial key against real paths of every kind: each refused at
// once with its reason, none hanging, none opened as a port; the texts of
// what cannot be made here (no permission, as root; an unplugged adapter).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/serial_key_open.h"
#include "seams/key_input.h"

namespace kl::platform::posix {
namespace {

class SerialKeyOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/keylark-serial-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

std::string whyNot(const std::string& device) {
  int word = -1;
  std::string why;
  const int fd = openSerialDevice(device, word, why);
  if (fd >= 0) close(fd);
  EXPECT_LT(fd, 0) << device;
  return why;
}

TEST_F(SerialKeyOpen, givenPathsThatAreNoSerialPortWeShouldRefuseEachWithItsReason) {
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = folder + "/ttyUSB0";
  std::ofstream(file) << "not a port\n";
  int master = -1, slave = -1;
  char ptyName[64] = {};
  ASSERT_EQ(openpty(&master, &slave, ptyName, nullptr, nullptr), 0);

  EXPECT_EQ(whyNot(fifo), fifo + ": Is a named pipe, not a serial port");
  EXPECT_EQ(whyNot(folder), folder + ": Is a directory");
  EXPECT_EQ(whyNot(file), file + ": Is a regular file, not a serial port");
  EXPECT_EQ(whyNot(folder + "/ttyUSB9"), folder + "/ttyUSB9: No such file or directory (is the adapter plugged in?)");
  EXPECT_EQ(whyNot("/dev/null"), "/dev/null: Is a device, but not a serial port (not a terminal)");
  EXPECT_EQ(whyNot("/dev/zero"), "/dev/zero: Is a device, but not a serial port (not a terminal)");
  // A pseudo-terminal is a terminal without modem lines: it has no
  // TIOCMGET, and no TIOCMIWAIT either.
  EXPECT_EQ(whyNot(ptyName), std::string(ptyName) + ": Has no modem lines to read a key from (Inappropriate ioctl for device)");
  close(master);
  close(slave);
}

TEST_F(SerialKeyOpen, givenAFifoThroughTheSeamWeShouldRefuseWithoutStartingAnything) {
  const std::string fifo = folder + "/ttyACM0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SerialKeyInput input;
  input.device = fifo;
  std::string why;
  EXPECT_FALSE(openSerialKey(input, why));
  EXPECT_EQ(why, fifo + ": Is a named pipe, not a serial port");
  closeSerialKey();  // nothing open: nothing to stop
}

TEST(SerialKeyTexts, givenWhatCannotBeMadeHereWeShouldSayItAsTheUserNeedsIt) {
  EXPECT_EQ(serialPermissionFailure("/dev/ttyUSB0", "dialout", "alice"),
            "/dev/ttyUSB0: Permission denied: serial ports belong to the group dialout; join it with "
            "\"sudo adduser alice dialout\", then log out and in again");
  EXPECT_EQ(serialOpenFailure("/dev/ttyUSB0", EBUSY), "/dev/ttyUSB0: Device or resource busy (another program holds the port)");
  EXPECT_EQ(serialRaiseFailure("/dev/ttyUSB0", EIO),
            "/dev/ttyUSB0: DTR and RTS cannot be raised to feed the key (Input/output error)");
  EXPECT_EQ(serialGoneNews("/dev/ttyUSB0", EIO),
            "The serial port /dev/ttyUSB0 went away (Input/output error): the serial key is closed");
  EXPECT_EQ(serialGoneNews("/dev/ttyUSB0", ENOTTY),
            "The serial port /dev/ttyUSB0 cannot wait for its lines to move (Inappropriate ioctl for device): "
            "the serial key is closed");
  // A name that is not UTF-8 is shown byte for byte, as every file name is.
  EXPECT_EQ(serialOpenFailure("/dev/tty\xff", ENOENT), "/dev/tty\\xFF: No such file or directory (is the adapter plugged in?)");
}

TEST_F(SerialKeyOpen, givenADevFolderWeShouldListThePortsThatAreThereInOrder) {
  const std::string dev = folder + "/dev", sys = folder + "/sys";
  for (const std::string& d : {dev, dev + "/serial", dev + "/serial/by-id", sys, sys + "/ttyS0", sys + "/ttyS1"})
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "tty0", "null"})
    std::ofstream(dev + "/" + name);
  std::ofstream(sys + "/ttyS0/type") << "4\n";  // a 16550A
  std::ofstream(sys + "/ttyS1/type") << "0\n";  // a name with no UART behind it
  ASSERT_EQ(symlink("../../ttyUSB2", (dev + "/serial/by-id/usb-FTDI_FT232R_A1-if00-port0").c_str()), 0);
  EXPECT_EQ(serialDevicesUnder(dev, sys), (std::vector<std::string>{
                                              dev + "/ttyUSB2", dev + "/ttyUSB10", dev + "/ttyACM0", dev + "/ttyS0",
                                              dev + "/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"}));
  EXPECT_EQ(serialDevicesUnder(folder + "/none", sys), std::vector<std::string>{});
}

}  // namespace
}  // namespace kl::platform::posix

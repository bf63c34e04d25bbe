// SPDX-License-Identifier: GPL-3.0-or-later
// An input that can be read more than once, from its start each time: a
// regular file is simply read again; standard input, a pipe or a FIFO is
// copied aside on the first reading (up to kLongestStream), to an unnamed
// temporary file that vanishes with the program however it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kl::exporter {

inline constexpr std::int64_t kLongestStream = std::int64_t{1} << 30;  // [bytes]

class InputFile {
 public:
  // "" or "-" is standard input. Only an input opened to be read twice can
  // be rewound. Throws ExportError.
  explicit InputFile(const std::string& path, bool readTwice = true);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // "standard input" or the path, for messages.
  const std::string& name() const { return name_; }
  // Up to `size` bytes; 0 at the end. Throws ExportError.
  std::size_t read(char* buffer, std::size_t size);
  // Back to the start. Throws ExportError.
  void rewind();

 private:
  std::string name_;
  std::FILE* file_ = nullptr;   // what is read now
  bool ownsFile_ = false;       // `file_` is ours to close
  std::FILE* copy_ = nullptr;   // the copy of a stream, while it is being made and after
  bool copying_ = false;        // the first reading of a stream: each block also goes to `copy_`
  std::int64_t copied_ = 0;     // [bytes] in `copy_`
};

}  // namespace kl::exporter

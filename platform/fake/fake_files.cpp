// The fake's files live in memory, so a test builds a file from bytes.
#include <algorithm>

#include "platform/failure.h"
#include "platform/fake/fake_state.h"
#include "platform/files.h"

namespace kl::fake {

void putFile(const std::string& path, const std::string& bytes) {
  state().files[path] = bytes;
  state().unreadable.erase(path);
  state().readFailsAt.erase(path);
}
void failReadsAt(const std::string& path, std::size_t offset) { state().readFailsAt[path] = offset; }
void setReadPieceBytes(std::size_t bytes) { state().pieceBytes = bytes > 0 ? bytes : 1; }
int openFileCount() { return static_cast<int>(state().openFiles.size()); }
void putUnreadableFile(const std::string& path) {
  state().files[path] = "";
  state().unreadable.insert(path);
}
std::optional<std::string> fileBytes(const std::string& path) {
  auto it = state().files.find(path);
  if (it == state().files.end()) return std::nullopt;
  return it->second;
}
void makeWritesFail(bool fail) { state().writesFail = fail; }

}  // namespace kl::fake

namespace kl::platform {

using fake::state;

FileRead readFile(const std::string& path) {
  FileRead result;
  auto it = state().files.find(path);
  if (it == state().files.end()) {
    result.error = errFileNotFound;
    result.message = "No such file or directory";
  } else if (state().unreadable.count(path)) {
    result.error = errBadFile;
    result.message = "Permission denied";
  } else {
    result.bytes = it->second;
  }
  return result;
}

OpenedFile openFileForReading(const std::string& path) {
  OpenedFile opened;
  if (!state().files.count(path)) {
    opened.error = errFileNotFound;
    opened.message = "No such file or directory";
  } else if (state().unreadable.count(path)) {
    opened.error = errBadFile;
    opened.message = "Permission denied";
  } else {
    opened.handle = state().nextHandle++;
    state().openFiles[opened.handle] = {path, 0};
  }
  return opened;
}

FilePiece readFilePiece(int handle, std::size_t maxBytes, bool) {
  FilePiece piece;
  auto open = state().openFiles.find(handle);
  if (open == state().openFiles.end()) throw fake::ScriptError("read from a file that is not open");
  fake::State::OpenFile& file = open->second;
  const std::string& bytes = state().files[file.path];
  std::size_t end = std::min({bytes.size(), file.position + maxBytes, file.position + state().pieceBytes});
  auto fails = state().readFailsAt.find(file.path);
  if (fails != state().readFailsAt.end()) {
    if (file.position >= fails->second) {
      piece.error = errBadFile;
      piece.message = "Input/output error";
      return piece;
    }
    end = std::min(end, fails->second);
  }
  piece.bytes = bytes.substr(file.position, end - file.position);
  file.position = end;
  return piece;
}

void closeFile(int handle) { state().openFiles.erase(handle); }

int createFile(const std::string& path, const std::string& bytes, std::string* message) {
  if (state().files.count(path)) {
    if (message) *message = "File exists";
    return errFileExists;
  }
  if (state().writesFail) {
    if (message) *message = "Read-only file system";
    return errBadFile;
  }
  state().files[path] = bytes;
  return 0;
}

int deleteFile(const std::string& path) { return state().files.erase(path) ? 0 : errBadFile; }

bool fileExists(const std::string& path) { return state().files.count(path) != 0; }

}  // namespace kl::platform

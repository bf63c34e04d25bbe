// The fake's files live in memory, so a test builds a file from bytes.
#include "platform/failure.h"
#include "platform/fake/fake_state.h"
#include "platform/files.h"

namespace kl::fake {

void putFile(const std::string& path, const std::string& bytes) {
  state().files[path] = bytes;
  state().unreadable.erase(path);
}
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

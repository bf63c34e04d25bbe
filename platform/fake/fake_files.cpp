// SPDX-License-Identifier: GPL-3.0-or-later
// The fake's files live in memory, so a test builds a file from bytes.
#include <algorithm>

#include "runtime/failure.h"
#include "platform/fake/fake_state.h"
#include "seams/files.h"

namespace kl::fake {

void putFile(const std::string& path, const std::string& bytes) {
  state().files[path] = bytes;
  state().unreadable.erase(path);
  state().readFailsAt.erase(path);
}
void failReadsAt(const std::string& path, std::size_t offset) { state().readFailsAt[path] = offset; }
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
void makeReplaceFail(bool fail) { state().replaceFails = fail; }
void beforeReplace(std::function<void()> action) { state().beforeReplace = std::move(action); }

}  // namespace kl::fake

namespace kl::platform {

using fake::state;

FileRead readFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  const OpenedFile opened = openFileForReading(path);
  result.error = opened.error;
  result.message = opened.message;
  if (opened.error == 0 && state().files[path].size() > maxBytes) {
    result.error = errBadFile;
    result.message = "File too large";
  } else if (opened.error == 0) {
    result.bytes = state().files[path];
  }
  closeFile(opened.handle);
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

void readFilePiece(int handle, std::size_t maxBytes, FilePiece& piece, bool) {
  piece = FilePiece{};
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
      return;
    }
    end = std::min(end, fails->second);
  }
  piece.bytes = bytes.substr(file.position, end - file.position);
  file.position = end;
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

FileRead readFileStart(const std::string& path, std::size_t maxBytes) {
  FileRead result = readFile(path);
  if (result.error == 0 && result.bytes.size() > maxBytes) {
    result.bytes.resize(maxBytes);
    result.truncated = true;
  }
  return result;
}

int createFileBeside(const std::string& path, const std::string& bytes, std::string* tempPath, std::string* message) {
  if (state().writesFail) {
    if (message) *message = "Read-only file system";
    return errBadFile;
  }
  std::string name;
  do name = path + ".tmp" + std::to_string(++state().tempFiles);
  while (state().files.count(name));
  state().files[name] = bytes;
  if (tempPath) *tempPath = name;
  return 0;
}

int replaceFile(const std::string& tempPath, const std::string& path, std::string* message) {
  if (state().beforeReplace) {
    auto action = std::move(state().beforeReplace);
    state().beforeReplace = nullptr;
    action();
  }
  auto it = state().files.find(tempPath);
  if (state().replaceFails || it == state().files.end()) {
    if (message) *message = "Is a directory";
    state().files.erase(tempPath);
    return errBadFile;
  }
  state().files[path] = it->second;
  state().files.erase(tempPath);
  state().unreadable.erase(path);
  return 0;
}

}  // namespace kl::platform

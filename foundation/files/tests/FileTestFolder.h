// A folder of its own for one test, under the system's temporary folder, and
// removed with everything in it when the test ends.
#ifndef FOUNDATION_FILES_TESTS_FILETESTFOLDER_H
#define FOUNDATION_FILES_TESTS_FILETESTFOLDER_H

#include "foundation/files/TFileName.h"

#include <windows.h>

#include <string>

// Claims a new directory in the constructor and deletes the whole tree in the destructor, so an
// object must outlive whatever uses its files. Titles are relative to that directory and may
// contain subfolders, as in "a\\z.txt". Reading, writing and counting go straight to Win32 rather
// than through TFile, so a test's setup and checks do not depend on the code under test.
class FileTestFolder {
public:
  FileTestFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Counts up from the process id times 1000 until a directory can be created: process 12 tries
    // 12000 first. CreateDirectoryA fails on an existing name, so a second folder in the same test
    // moves on to 12001.
    for (unsigned n = GetCurrentProcessId() * 1000u;; ++n) {
      m_path = std::string(temp) + "bascor-files-" + std::to_string(n);
      if (CreateDirectoryA(m_path.c_str(), nullptr))
        break;
    }
  }
  ~FileTestFolder() { RemoveTree(m_path); }
  FileTestFolder(FileTestFolder const&) = delete;
  FileTestFolder& operator=(FileTestFolder const&) = delete;

  std::string const& Path() const { return m_path; }
  std::string Path(char const* title) const { return m_path + "\\" + title; }
  TFileName Name(char const* title) const { return TFileName(Path(title).c_str()); }
  TFileName Folder() const { return TFileName(m_path.c_str()); }

  void WriteBytes(char const* title, std::string const& bytes) const {
    // CREATE_ALWAYS empties an existing file first, so shorter bytes leave no old tail behind. The
    // parent folder must already exist.
    HANDLE h = CreateFileA(Path(title).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
  }
  std::string ReadBytes(char const* title) const { return ReadPath(Path(title)); }
  static std::string ReadPath(std::string const& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, which ends the loop: 5000 bytes
    // arrive as 4096, 904 and 0.
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
  }
  bool Exists(char const* title) const {
    return GetFileAttributesA(Path(title).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // The number of entries in the folder.
  int Count() const {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((m_path + "\\*").c_str(), &data);
    int n = 0;
    if (find == INVALID_HANDLE_VALUE)
      return 0;
    do {
      if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..")
        ++n;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return n;
  }

private:
  static void RemoveTree(std::string const& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string title = data.cFileName;
        // Following these two entries would recurse into the same folder again or climb out of it.
        if (title == "." || title == "..")
          continue;
        std::string child = path + "\\" + title;
        // DeleteFileA refuses read-only files, and tests do leave some behind.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(child);
        else
          DeleteFileA(child.c_str());
      } while (FindNextFileA(find, &data));
      // The search handle has to be closed before the removal below, as it keeps the directory in
      // use.
      FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
  }

  std::string m_path;
};

#endif

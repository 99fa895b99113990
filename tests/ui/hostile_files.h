#pragma once
// Settings "files" that are not a readable regular file of a sane size, as a
// careless or hostile user may leave them in place of Selvarin.ini, and a
// snapshot of what stands at a path, to show that a save left it untouched.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ui/profile_file.h"

namespace selvarin::testing {

// A position that a reader ignoring the file's kind or size would find.
inline constexpr const char* kHiddenPosition = "[position]\nlon_deg=5\neast=0\n";

enum class HostileFile {
  directory,         // an empty directory
  fifo,              // a named pipe without a writer: reading it waits for ever
  link_to_dev_zero,  // a symbolic link to /dev/zero: reading it never ends
  unreadable,        // kHiddenPosition without read permission
  over_limit,        // kHiddenPosition, then zeros up to one byte past the limit
};

struct HostileFileCase {
  const char* name;
  HostileFile kind;
};
inline constexpr HostileFileCase kHostileFiles[] = {
    {"directory", HostileFile::directory},
    {"FIFO", HostileFile::fifo},
    {"link to /dev/zero", HostileFile::link_to_dev_zero},
    {"unreadable file", HostileFile::unreadable},
    {"file over the limit", HostileFile::over_limit},
};

// Makes the hostile file at path; false when it cannot be had here: the
// superuser reads a file without read permission.
inline bool make_hostile_file(const std::filesystem::path& path, HostileFile kind) {
  switch (kind) {
    case HostileFile::directory:
      return std::filesystem::create_directory(path);
    case HostileFile::fifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case HostileFile::link_to_dev_zero:
      return ::symlink("/dev/zero", path.c_str()) == 0;
    case HostileFile::unreadable:
      if (::geteuid() == 0) return false;
      std::ofstream(path, std::ios::binary) << kHiddenPosition;
      return ::chmod(path.c_str(), 0200) == 0;
    case HostileFile::over_limit:
      std::ofstream(path, std::ios::binary) << kHiddenPosition;
      // Sparse: the zeros take no room on the disc.
      return ::truncate(path.c_str(), static_cast<off_t>(kProfileFileLimit + 1)) == 0;
  }
  return false;
}

// What stands at a path, without following a link: kind, permissions,
// owner, identity, links, size, modification time and, for a readable
// regular file, its bytes.
struct PathSnapshot {
  bool exists = false;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  ino_t inode = 0;
  nlink_t links = 0;
  off_t size = 0;
  long long mtime_ns = 0;
  std::optional<std::string> contents;

  bool operator==(const PathSnapshot&) const = default;
};

inline PathSnapshot snapshot(const std::filesystem::path& path) {
  PathSnapshot s;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return s;
  s = {true, st.st_mode, st.st_uid, st.st_gid, st.st_ino, st.st_nlink, st.st_size,
       st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec, std::nullopt};
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    if (in) s.contents.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return s;
}

// The names in a directory, as one sorted text "a|b|c".
inline std::string directory_listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& n : names) listing += (listing.empty() ? "" : "|") + n;
  return listing;
}

}  // namespace selvarin::testing

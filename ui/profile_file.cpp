#include "ui/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace selvarin {

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a text file.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view byte_order_mark_of(std::string_view text) {
  return text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark : std::string_view();
}

// One line of the text: [begin, content_end) is its text without the line
// ending, [content_end, end) the ending itself ("\n", "\r\n" or nothing for an
// unterminated last line).
struct TextLine {
  std::size_t begin;
  std::size_t content_end;
  std::size_t end;
};

std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    std::size_t content_end = newline;
    if (content_end > begin && text[content_end - 1] == '\r') --content_end;
    lines.push_back({begin, content_end, newline + 1});
    begin = newline + 1;
  }
  return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The name of a section header line "[name]", or nothing for other lines.
std::optional<std::string_view> section_name(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(1, close - 1));
}

// The key of a "key=value" line and the offset of its '=' in the line.
struct KeyLine {
  std::string_view key;
  std::size_t equals;
};

std::optional<KeyLine> key_line(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{trimmed(line.substr(0, equals)), equals};
}

// Where a key stands or would go in a text.
struct KeyPlace {
  bool section_found = false;
  std::size_t section_end_line = 0;  // one past the section's last non-blank line
  std::optional<std::size_t> key_line_index;
};

KeyPlace find_key(std::string_view text, const std::vector<TextLine>& lines,
                  std::string_view section, std::string_view key) {
  KeyPlace place;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = text.substr(lines[i].begin, lines[i].content_end - lines[i].begin);
    if (auto name = section_name(line)) {
      if (inside) break;  // the end of the first matching section
      if (same_name(*name, section)) {
        inside = true;
        place.section_found = true;
        place.section_end_line = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (!trimmed(line).empty()) place.section_end_line = i + 1;
    if (auto kl = key_line(line); kl && same_name(kl->key, key)) {
      place.key_line_index = i;
      break;
    }
  }
  return place;
}

// A file descriptor closed at the end of its scope; -1 when opening failed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes the one held, if any, and holds fd.
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now; false when the close reported an error.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A read profile file with the status of what was read (valid when read).
struct FileRead {
  ProfileFile file;
  struct stat status {};
};

// Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
constexpr int kReadOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Reads the file open at fd from its start: r.file is read only for a
// regular file of at most kProfileFileLimit bytes, else unreadable.
void read_open_file(int fd, FileRead& r) {
  r.file = {ProfileFileStatus::unreadable, {}};
  if (::fstat(fd, &r.status) != 0 || !S_ISREG(r.status.st_mode) || r.status.st_size < 0 ||
      static_cast<std::size_t>(r.status.st_size) > kProfileFileLimit)
    return;
  // Up to one byte past the limit, so that a file grown since fstat is caught.
  std::string contents(static_cast<std::size_t>(r.status.st_size) + 1, '\0');
  std::size_t length = 0;
  while (length <= kProfileFileLimit) {
    if (length == contents.size()) contents.resize(std::min(2 * length, kProfileFileLimit + 1));
    ssize_t n = ::pread(fd, contents.data() + length, contents.size() - length,
                        static_cast<off_t>(length));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
  }
  if (length > kProfileFileLimit) return;
  contents.resize(length);
  r.file = {ProfileFileStatus::read, std::move(contents)};
}

FileRead read_regular_file(const std::filesystem::path& path) {
  FileRead r;
  r.file.status = ProfileFileStatus::unreadable;
  FileDescriptor fd(::open(path.c_str(), kReadOpenFlags));
  if (fd.get() < 0) {
    if (errno == ENOENT) r.file.status = ProfileFileStatus::missing;
    return r;
  }
  read_open_file(fd.get(), r);
  return r;
}

// Writes all of data at offset; written, when given, receives how many bytes
// went to the file before a failure.
bool write_all_at(int fd, std::string_view data, off_t offset, std::size_t* written = nullptr) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (written) *written = done;
  return done == data.size();
}

std::function<void(ProfileSaveStage)>& save_hook() {
  static std::function<void(ProfileSaveStage)> hook;
  return hook;
}

void run_save_hook(ProfileSaveStage stage) {
  if (const auto& hook = save_hook()) hook(stage);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool may_write(const std::filesystem::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Takes the exclusive lock of a save on the file open at fd, waiting up to
// kProfileLockWaitMilliseconds for a save that holds it. False only when
// that save did not end in time; on a file system without locks the save
// goes on without one.
bool lock_for_save(int fd) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kProfileLockWaitMilliseconds);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

enum class OpenOutcome { ready, unreadable, busy, failed };

// Opens, locks and reads the file of a save. A missing file is created empty
// (created is then true), so that there is a file to lock. A save that held
// the lock may have renamed a new file over the one opened; the lock then
// guards nothing, and the file now at target is opened instead. fd holds the
// lock on success.
OpenOutcome open_for_save(const std::filesystem::path& target, FileDescriptor& fd, FileRead& r,
                          bool& created) {
  constexpr int kAttempts = 50;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    created = false;
    fd.reset(::open(target.c_str(), kReadOpenFlags));
    if (fd.get() < 0) {
      if (errno != ENOENT) return OpenOutcome::unreadable;
      fd.reset(::open(target.c_str(), kReadOpenFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
      if (fd.get() < 0) {
        if (errno == EEXIST) continue;  // made by another save since
        return OpenOutcome::failed;
      }
      created = true;
    }
    struct stat opened, named;
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return OpenOutcome::unreadable;
    if (!lock_for_save(fd.get())) return OpenOutcome::busy;
    if (::stat(target.c_str(), &named) != 0 || !same_file(opened, named)) continue;
    read_open_file(fd.get(), r);
    return r.file.status == ProfileFileStatus::read ? OpenOutcome::ready : OpenOutcome::unreadable;
  }
  return OpenOutcome::busy;
}

// The temporary files of a save: "." + file name + "." + the six letters and
// digits of mkstemp, as in ".Selvarin.ini.a8Kz0Q".
std::string temp_file_prefix(const std::filesystem::path& file) {
  std::string prefix = ".";
  prefix += file.filename().string();
  return prefix += ".";
}
constexpr std::size_t kTempSuffixLength = 6;

bool is_temp_file_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempSuffixLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// A save holds an exclusive lock on its temporary file from its creation to
// its rename; the kernel drops the lock when the process ends, killed or not.
// So a temporary file of this file's name pattern, owned by the user, that
// can be locked is what a killed save left behind, and is removed. A save
// under way in another process keeps its lock and its file.
void remove_stale_temp_files(const std::filesystem::path& dir, const std::filesystem::path& file) {
  const std::string prefix = temp_file_prefix(file);
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (is_temp_file_name(e->d_name, prefix)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (const std::string& name : names) {
    const std::filesystem::path path = dir / name;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened, named;
    if (fd.get() >= 0 && ::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_uid == ::geteuid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && same_file(opened, named))
      ::unlink(path.c_str());
  }
}

// Creates and locks a new temporary file beside file; -1 when none could be
// made. temp_path receives its name.
int create_locked_temp_file(const std::filesystem::path& dir, const std::filesystem::path& file,
                            std::string& temp_path) {
  // A cleaner of another process may take a new file before its lock is
  // held; the name then no longer leads to it, and a fresh one is made.
  for (int attempt = 0; attempt < 3; ++attempt) {
    temp_path = (dir / (temp_file_prefix(file) + std::string(kTempSuffixLength, 'X'))).string();
    int fd = ::mkostemp(temp_path.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened, named;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(temp_path.c_str(), &named) == 0 && same_file(opened, named))
      return fd;
    ::close(fd);
  }
  return -1;
}

enum class RenameOutcome { written, failed, group_differs };

// Writes contents to a new temporary file beside target, flushes it and
// renames it over target, then flushes the folder so that the rename itself
// survives a crash. old: the status of the file replaced, null for a new file.
RenameOutcome replace_by_rename(const std::filesystem::path& target,
                                const std::filesystem::path& dir, std::string_view contents,
                                mode_t mode, const struct stat* old) {
  std::string temp_path;
  FileDescriptor fd(create_locked_temp_file(dir, target, temp_path));
  if (fd.get() < 0) return RenameOutcome::failed;
  struct stat temp;
  bool ok = ::fstat(fd.get(), &temp) == 0;
  if (ok && old && temp.st_gid != old->st_gid && ::fchown(fd.get(), -1, old->st_gid) != 0) {
    ::unlink(temp_path.c_str());
    return RenameOutcome::group_differs;
  }
  ok = ok && ::fchmod(fd.get(), mode) == 0 && write_all_at(fd.get(), contents, 0) &&
       ::fsync(fd.get()) == 0 && ::rename(temp_path.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_path.c_str());
    return RenameOutcome::failed;
  }
  // The new file is in place; a folder that cannot be flushed changes nothing of that.
  FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return RenameOutcome::written;
}

// Overwrites the file that was read (old) with contents and flushes it: its
// inode, owner, links and mode stay. The file is never cut: a longer text
// first gets its room as blanks at the file's end, flushed, so that a disc
// without that room fails before the old text changes, and a shorter one is
// followed by blanks up to the file's length. Blanks after the last line, or
// as a line of their own, are nothing to the reader. So the one write that
// follows turns the whole old text into the whole new one.
ProfileWriteStatus rewrite_in_place(const std::filesystem::path& target, std::string_view contents,
                                    const struct stat& old) {
  FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened;
  // Only the very file that was read: not one put in its place since.
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      !same_file(opened, old) || opened.st_size < 0)
    return ProfileWriteStatus::failed;
  const std::size_t length = static_cast<std::size_t>(opened.st_size);
  std::string text(contents);
  if (text.size() < length) {
    text.append(length - text.size(), ' ');
  } else if (text.size() > length) {
    const std::string room(text.size() - length, ' ');
    if (!write_all_at(fd.get(), room, opened.st_size) || ::fsync(fd.get()) != 0) {
      // What part of the room was had is blanks; cut them off again.
      if (::ftruncate(fd.get(), opened.st_size) != 0) {
        // The blanks stay, and read as nothing.
      }
      return ProfileWriteStatus::failed;
    }
  }
  run_save_hook(ProfileSaveStage::in_place_reserved);
  std::size_t written = 0;
  const bool ok = write_all_at(fd.get(), text, 0, &written);
  run_save_hook(ProfileSaveStage::in_place_written);
  if (!ok) return written == 0 ? ProfileWriteStatus::failed : ProfileWriteStatus::part_written;
  const bool flushed = ::fsync(fd.get()) == 0;
  return fd.close() && flushed ? ProfileWriteStatus::written : ProfileWriteStatus::part_written;
}

}  // namespace

std::optional<std::string> profile_value(std::string_view contents, std::string_view section,
                                         std::string_view key) {
  contents.remove_prefix(byte_order_mark_of(contents).size());
  auto lines = split_lines(contents);
  KeyPlace place = find_key(contents, lines, section, key);
  if (!place.key_line_index) return std::nullopt;
  const TextLine& l = lines[*place.key_line_index];
  std::string_view line = contents.substr(l.begin, l.content_end - l.begin);
  return std::string(trimmed(line.substr(key_line(line)->equals + 1)));
}

std::string profile_with_value(std::string_view contents, std::string_view section,
                               std::string_view key, std::string_view value) {
  // A value is one line: a line break in it would make the rest of it a line
  // of its own, another key or section. As with a zero-ended text, it ends
  // at the first zero character.
  value = value.substr(0, value.find_first_of(std::string_view("\0\r\n", 3)));
  const std::string_view mark = byte_order_mark_of(contents);
  contents.remove_prefix(mark.size());
  auto lines = split_lines(contents);
  std::string_view ending =
      (!lines.empty() && lines.front().end - lines.front().content_end == 2) ? "\r\n" : "\n";
  KeyPlace place = find_key(contents, lines, section, key);

  std::string out;
  out.reserve(mark.size() + contents.size() + section.size() + key.size() + value.size() + 8);
  out.append(mark);
  if (place.key_line_index) {
    const TextLine& l = lines[*place.key_line_index];
    std::string_view line = contents.substr(l.begin, l.content_end - l.begin);
    out.append(contents.substr(0, l.begin + key_line(line)->equals + 1));
    out.append(value);
    out.append(contents.substr(l.content_end));
    return out;
  }

  std::string new_key_line = std::string(key) + "=" + std::string(value) + std::string(ending);
  // Text before the insertion point, ended by a line ending when it lacks one.
  auto append_head = [&](std::size_t head_end) {
    out.append(contents.substr(0, head_end));
    if (head_end > 0 && contents[head_end - 1] != '\n') out.append(ending);
  };
  if (place.section_found) {
    std::size_t at = lines[place.section_end_line - 1].end;
    append_head(at);
    out.append(new_key_line);
    out.append(contents.substr(at));
  } else {
    append_head(contents.size());
    out.append("[").append(section).append("]").append(ending);
    out.append(new_key_line);
  }
  return out;
}

ProfileFile read_profile_file(const std::filesystem::path& file) {
  return read_regular_file(file).file;
}

std::optional<std::string> read_profile_string(const std::filesystem::path& file,
                                               std::string_view section, std::string_view key) {
  ProfileFile read = read_profile_file(file);
  if (read.status != ProfileFileStatus::read) return std::nullopt;
  return profile_value(read.contents, section, key);
}

ProfileWriteStatus write_profile_section(const std::filesystem::path& file,
                                         std::string_view section,
                                         std::span<const ProfileEntry> entries) {
  // A settings file that is a symbolic link is updated where it points, and
  // stays a link.
  struct stat link;
  const bool through_link = ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  std::filesystem::path target = file;
  if (through_link) {
    std::error_code ec;
    target = std::filesystem::canonical(file, ec);
    if (ec) return ProfileWriteStatus::failed;
  }
  FileDescriptor lock;
  FileRead old;
  bool created = false;
  switch (open_for_save(target, lock, old, created)) {
    case OpenOutcome::ready: break;
    case OpenOutcome::unreadable: return ProfileWriteStatus::unreadable;
    case OpenOutcome::busy: return ProfileWriteStatus::busy;
    case OpenOutcome::failed: return ProfileWriteStatus::failed;
  }
  // A failed save removes the empty file it made, while it holds the lock.
  auto failure = [&](ProfileWriteStatus status) {
    struct stat named;
    if (created && ::stat(target.c_str(), &named) == 0 && same_file(named, old.status) &&
        named.st_size == 0)
      ::unlink(target.c_str());
    return status;
  };
  // A read-only file stays as it is. The superuser may write any file, but a
  // file that no one may write (no write permission bit) is read-only for
  // the superuser too.
  if ((old.status.st_mode & 0222) == 0 || !may_write(target))
    return failure(ProfileWriteStatus::read_only);

  std::string contents = std::move(old.file.contents);
  for (const ProfileEntry& e : entries) contents = profile_with_value(contents, section, e.key, e.value);
  // What the next read would refuse is not written.
  if (contents.size() > kProfileFileLimit) return failure(ProfileWriteStatus::too_large);
  run_save_hook(ProfileSaveStage::locked_and_read);

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  remove_stale_temp_files(dir, target);
  // Replacing the file by another keeps it as it was only for a regular file
  // with one name, of the user's own, in a folder the user may change; a
  // file of several names would lose the others, a link its target, a file
  // of another owner its owner.
  const bool rename_keeps_file = !through_link && old.status.st_nlink == 1 &&
                                 old.status.st_uid == ::geteuid() && may_write(dir);
  if (rename_keeps_file) {
    switch (replace_by_rename(target, dir, contents, old.status.st_mode & 07777, &old.status)) {
      case RenameOutcome::written: return ProfileWriteStatus::written;
      case RenameOutcome::failed: return failure(ProfileWriteStatus::failed);
      case RenameOutcome::group_differs: break;  // the new file could not take the old group
    }
  }
  const ProfileWriteStatus status = rewrite_in_place(target, contents, old.status);
  return status == ProfileWriteStatus::failed ? failure(status) : status;
}

bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value) {
  const ProfileEntry entry[] = {{key, value}};
  return write_profile_section(file, section, entry) == ProfileWriteStatus::written;
}

void set_profile_save_hook(std::function<void(ProfileSaveStage)> hook) {
  save_hook() = std::move(hook);
}

}  // namespace selvarin

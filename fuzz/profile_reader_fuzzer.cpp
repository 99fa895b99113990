// libFuzzer target: arbitrary bytes as a settings file and as a number text.
// Besides crashes and sanitizer reports it checks the properties the window
// relies on: the number reader never gives a NaN, an update of one key reads
// back and leaves another section's key alone, and a restored value's text
// reads back as the same number. For one input in eight the bytes are also
// put at the settings path, as a regular file or as one of the things
// that are not one (a file past the size limit, a directory, a FIFO, a link
// to /dev/zero), read there by start-up's own reader and written by the save
// command: a regular file reads as its text does and a save of it is written
// and reads back; anything else reads as missing, is left exactly as it was
// and the save says it could not read it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "ephemeris/numeric_text.h"
#include "ui/profile_file.h"
#include "ui/settings_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The settings folder of this process, made once in the temporary directory
// (run.sh puts that on a memory file system: each save flushes to disc).
const std::filesystem::path& settings_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "selvarin-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

enum class PathKind { none, regular, over_limit, directory, fifo, link_to_dev_zero };

// What stands at the settings path for an input. The file operations cost
// several times the rest, so one input in eight, chosen by a hash of all its
// bytes (so that no corpus can lean to them), puts anything there; its first
// byte's bits 3 to 5 then choose what.
PathKind path_kind(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  if (hash % 8 != 0) return PathKind::none;
  switch (bytes.empty() ? 0 : (static_cast<std::uint8_t>(bytes[0]) >> 3) % 8) {
    case 4: return PathKind::over_limit;
    case 5: return PathKind::directory;
    case 6: return PathKind::fifo;
    case 7: return PathKind::link_to_dev_zero;
    default: return PathKind::regular;
  }
}

void make_path(const std::filesystem::path& path, PathKind kind, std::string_view text) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  switch (kind) {
    case PathKind::none: break;
    case PathKind::regular:
    case PathKind::over_limit: {
      std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
      if (kind == PathKind::over_limit)
        check(::truncate(path.c_str(), static_cast<off_t>(selvarin::kProfileFileLimit + 1)) == 0);
      break;
    }
    case PathKind::directory: check(::mkdir(path.c_str(), 0755) == 0); break;
    case PathKind::fifo: check(::mkfifo(path.c_str(), 0644) == 0); break;
    case PathKind::link_to_dev_zero: check(::symlink("/dev/zero", path.c_str()) == 0); break;
  }
}

bool same_path_state(const struct stat& a, const struct stat& b) {
  return a.st_mode == b.st_mode && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// What start-up's read of one key gives for the text itself.
double setting_of_text(std::string_view text, std::string_view section, std::string_view key) {
  std::string stored = selvarin::profile_value(text, section, key).value_or("-1");
  return selvarin::numeric_value_of_text(std::string_view(stored).substr(0, 4));
}

void check_settings_path(std::string_view bytes, std::string_view file_text, std::string_view value) {
  const std::filesystem::path path = selvarin::settings_file_path(settings_folder());
  const PathKind kind = path_kind(bytes);
  if (kind == PathKind::none) return;
  make_path(path, kind, file_text);
  struct stat before;
  check(::lstat(path.c_str(), &before) == 0);

  selvarin::RestoredSettings restored = selvarin::read_startup_settings(path);
  const std::string position_value(value);
  if (kind == PathKind::regular) {
    // The file reader agrees with the text reader, key by key.
    auto field = [&](std::string_view key) {
      double v = setting_of_text(file_text, "position", key);
      return v == selvarin::kMissingSetting ? std::string() : selvarin::text_of_setting_value(v);
    };
    auto first_of_pair = [&](std::string_view section, std::string_view key, bool if_missing) {
      double v = setting_of_text(file_text, section, key);
      return v == selvarin::kMissingSetting ? if_missing : v == 1;
    };
    const selvarin::PositionSettings& p = restored.position;
    check(p.lon_deg == field("lon_deg") && p.lon_min == field("lon_min"));
    check(p.lat_deg == field("lat_deg") && p.lat_min == field("lat_min"));
    check(p.altitude == field("altitude"));
    check(p.east == first_of_pair("position", "east", true));
    check(p.north == first_of_pair("position", "north", true));
    check(restored.north_up == first_of_pair("settings", "north_up", false));
    // A save is written and reads back, key by key, in one file and nothing
    // beside it.
    check(selvarin::save_position(path, {position_value, "12", false, "52", "4", true, "10"}) ==
          selvarin::ProfileWriteStatus::written);
    std::ifstream in(path, std::ios::binary);
    std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    check(setting_of_text(saved, "position", "lon_min") == 12);
    check(setting_of_text(saved, "position", "east") == 0);
    check(setting_of_text(saved, "position", "altitude") == 10);
    check(selvarin::profile_value(saved, "settings", "north_up") ==
          selvarin::profile_value(file_text, "settings", "north_up"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(settings_folder())) {
      (void)e;
      ++entries;
    }
    check(entries == 1);
  } else {
    // Not a regular file of at most the limit: missing, and never written,
    // which the save says.
    check(restored.position.lon_deg.empty() && restored.position.altitude.empty());
    check(restored.position.east && restored.position.north && !restored.north_up);
    check(selvarin::save_position(path, {position_value, "12", false, "52", "4", true, "10"}) ==
          selvarin::ProfileWriteStatus::unreadable);
    check(selvarin::save_settings(path, true) == selvarin::ProfileWriteStatus::unreadable);
    struct stat after;
    check(::lstat(path.c_str(), &after) == 0 && same_path_state(before, after));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  double number = selvarin::numeric_value_of_text(bytes);
  check(!std::isnan(number));
  // What start-up does with a stored value: 4 characters, number, text.
  double restored = selvarin::numeric_value_of_text(bytes.substr(0, 4));
  check(std::isfinite(restored));
  check(selvarin::numeric_value_of_text(selvarin::text_of_setting_value(restored)) == restored);

  // The first byte tells how many of the next bytes (0 to 7) form a value to
  // write; the rest is the file.
  std::size_t value_length = size > 0 ? std::min<std::size_t>(data[0] % 8, size - 1) : 0;
  std::string_view value = bytes.substr(size > 0 ? 1 : 0, value_length);
  std::string_view file = bytes.substr(size > 0 ? 1 + value_length : 0);
  // What reads back: the value up to a zero, CR or LF, without outer blanks.
  std::string_view expected = value.substr(0, value.find_first_of(std::string_view("\0\r\n", 3)));
  while (!expected.empty() && (expected.front() == ' ' || expected.front() == '\t')) expected.remove_prefix(1);
  while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t')) expected.remove_suffix(1);

  auto other_before = selvarin::profile_value(file, "settings", "north_up");
  selvarin::profile_value(file, "position", "lon_deg");
  std::string updated = selvarin::profile_with_value(file, "position", "lon_deg", value);
  check(selvarin::profile_value(updated, "position", "lon_deg") == std::string(expected));
  check(selvarin::profile_value(updated, "settings", "north_up") == other_before);
  // A byte-order mark at the start stays there.
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  check(!file.starts_with(kMark) || updated.starts_with(kMark));

  check_settings_path(bytes, file, value);
  return 0;
}

/*
 * Restores the window's fields and options from stored texts at start-up, and turns their states
 * back into stored texts on a save. Each restored item passes through read_setting as a number, so
 * a position text is written anew from that number and not copied from the file. A save gathers
 * all its keys in one array for a single write_profile_section call. A failed save shows only in
 * the returned status, which save_failure_message puts into words.
 */
#include "ui/settings_file.h"

#include <charconv>
#include <string>

#include "ephemeris/numeric_text.h"
#include "ui/profile_file.h"

namespace selvarin {

namespace {

constexpr std::string_view kPositionSection = "position";
constexpr std::string_view kSettingsSection = "settings";

// The profile read's buffer holds 5 characters, the last for the ending
// zero, so 4 characters of a value reach the program.
constexpr std::size_t kReadBufferSize = 5;

// A stored -1 cannot be told from a missing key, so it too leaves the field empty.
std::string field_text_of(double v) {
  return v == kMissingSetting ? std::string() : text_of_setting_value(v);
}

// The stored text of an option: "1" selected, "0" not.
std::string_view flag_text(bool on) { return on ? "1" : "0"; }

}  // namespace

std::filesystem::path settings_file_path(const std::filesystem::path& program_directory) {
  return program_directory / "Selvarin.ini";
}

double read_setting(const std::filesystem::path& settings_file, std::string_view section,
                    std::string_view key) {
  // The default takes the same path as a stored text, so it must parse to kMissingSetting. A key
  // with an empty value is not missing: it counts as 0.
  std::string stored = read_profile_string(settings_file, section, key).value_or("-1");
  std::string_view buffer = stored;
  // substr stops at the end of a shorter text; a stored 12345 counts as 1234.
  return numeric_value_of_text(buffer.substr(0, kReadBufferSize - 1));
}

// v must be finite: the steps below rely on the exponent's 'e', which the text of an infinity or a
// NaN lacks.
std::string text_of_setting_value(double v) {
  if (v == 0) return "0";  // also -0
  // The shortest digits that read back as v, in the form d.ddde[+-]x ...
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  if (result.ec != std::errc()) return "0";
  std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::size_t e = sci.find('e');
  bool negative = sci.front() == '-';
  std::string digits;
  // Drops the sign and the point: -1.25e+01 leaves the digits 125.
  for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars takes a minus sign but no plus, so only a plus is stepped over.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  // ... then written out in plain decimal: the point after digit exponent + 1.
  int point = exponent + 1;
  std::string text = negative ? "-" : "";
  // 0.05 is 5e-02: exponent -2, point -1, hence one zero before the 5.
  if (point <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // 1200 is 1.2e+03: digits 12, point 4, hence two zeros after them.
    text += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    // 12.5 has digits 125 and point 2, so it splits into 12 and 5.
    text += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return text;
}

RestoredSettings read_startup_settings(const std::filesystem::path& settings_file) {
  RestoredSettings restored;
  PositionSettings& s = restored.position;
  auto read = [&](std::string_view section, std::string_view key) {
    return read_setting(settings_file, section, key);
  };
  s.lon_deg = field_text_of(read(kPositionSection, "lon_deg"));
  s.lon_min = field_text_of(read(kPositionSection, "lon_min"));
  double east = read(kPositionSection, "east");
  // Any number but 1 and -1 selects west; the west key that save_position writes is not consulted.
  s.east = east == kMissingSetting || east == 1;
  s.lat_deg = field_text_of(read(kPositionSection, "lat_deg"));
  s.lat_min = field_text_of(read(kPositionSection, "lat_min"));
  double north = read(kPositionSection, "north");
  s.north = north == kMissingSetting || north == 1;
  s.altitude = field_text_of(read(kPositionSection, "altitude"));
  // kMissingSetting differs from 1, so a missing key needs no test of its own here.
  restored.north_up = read(kSettingsSection, "north_up") == 1;
  return restored;
}

ProfileWriteStatus save_position(const std::filesystem::path& settings_file,
                                 const PositionSettings& p) {
  // The entries only view the strings of p and the literals of flag_text, which all outlive the
  // call below.
  const ProfileEntry entries[] = {
      {"lon_deg", p.lon_deg},           {"lon_min", p.lon_min},
      {"east", flag_text(p.east)},      {"west", flag_text(!p.east)},
      {"lat_deg", p.lat_deg},           {"lat_min", p.lat_min},
      {"north", flag_text(p.north)},    {"south", flag_text(!p.north)},
      {"altitude", p.altitude},
  };
  return write_profile_section(settings_file, kPositionSection, entries);
}

ProfileWriteStatus save_settings(const std::filesystem::path& settings_file, bool north_up) {
  const ProfileEntry entries[] = {{"north_up", flag_text(north_up)},
                                  {"south_up", flag_text(!north_up)}};
  return write_profile_section(settings_file, kSettingsSection, entries);
}

std::string save_failure_message(const std::filesystem::path& settings_file,
                                 ProfileWriteStatus status) {
  const std::string file = settings_file.string();
  const std::string unchanged = " It was left as it was.";
  // The shift turns 1048576 bytes into 1 MiB; a limit that is no whole number of MiB would be
  // shown rounded down.
  const std::string limit = std::to_string(kProfileFileLimit >> 20) + " MiB";
  switch (status) {
    case ProfileWriteStatus::written: break;
    case ProfileWriteStatus::unreadable:
      return "The settings were not saved: " + file +
             " is not a regular file of at most " + limit + " that can be read." + unchanged;
    case ProfileWriteStatus::read_only:
      return "The settings were not saved: " + file + " is read-only." + unchanged;
    case ProfileWriteStatus::too_large:
      return "The settings were not saved: " + file +
             " would grow past " + limit + ", the largest settings file that is read." + unchanged;
    case ProfileWriteStatus::busy:
      return "The settings were not saved: another save of " + file +
             " did not end in time." + unchanged;
    case ProfileWriteStatus::failed:
      return "The settings were not saved: " + file +
             " could not be written (no room on the disc, or no permission)." + unchanged;
    // The one failure whose text leaves out unchanged, since old bytes may already be overwritten.
    case ProfileWriteStatus::part_written:
      return "Saving the settings failed part-way: the disc reported an error while " + file +
             " was rewritten, so it may not hold the new settings whole.";
  }
  return {};
}

}  // namespace selvarin

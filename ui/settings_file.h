#pragma once
// The settings file Selvarin.ini in the program's directory: the observer's
// position (section "position") and the orientation of the picture (section
// "settings"), read at start-up and written by the two save commands.

#include <filesystem>
#include <string>
#include <string_view>

#include "ui/profile_file.h"

namespace selvarin {

// The settings file in the directory of the running program.
std::filesystem::path settings_file_path(const std::filesystem::path& program_directory);

// The value read_setting gives for a missing file, section or key.
inline constexpr double kMissingSetting = -1;

// Numeric value of the stored text of key in section: the profile read (a
// file that is not a regular file of at most kProfileFileLimit bytes reads
// as missing, see read_profile_file) into a
// buffer of 5 characters with the default "-1", so at most the first 4
// characters of the value count; blanks skipped, then the leading number (a
// text without one is 0). -1 means missing (also a stored -1, -1.0 or -01).
double read_setting(const std::filesystem::path& settings_file, std::string_view section,
                    std::string_view key);

// A restored value written as the field shows it: plain decimal in the C
// locale, no leading blank, no exponent, no leading zeros, a minus sign when
// negative, the full stop as decimal point, as few digits as read back exactly
// (1234, -5, 0.5, 9E99 as 9 and 99 zeros).
std::string text_of_setting_value(double v);

// The observer's position as the window holds it: the five position field
// texts and whether opn_lon_E and opn_lat_N are selected.
struct PositionSettings {
  std::string lon_deg, lon_min;
  bool east = true;
  std::string lat_deg, lat_min;
  bool north = true;
  std::string altitude;
};

// What start-up restores: the position (field texts empty when missing) and
// whether north is up (opt_north, else opt_south).
struct RestoredSettings {
  PositionSettings position;
  bool north_up = false;
};

// The eight reads of start-up, in order: lon_deg, lon_min, east, lat_deg,
// lat_min, north, altitude (section position), north_up (section settings).
// Missing east or north select east or north; a missing north_up selects
// south up; otherwise exactly 1 selects the first member of the pair.
RestoredSettings read_startup_settings(const std::filesystem::path& settings_file);

// Writes lon_deg, lon_min, east, west, lat_deg, lat_min, north, south and
// altitude into section position, in that order and in one write of the file
// (write_profile_section), so a crash never leaves half a position. The field
// texts are written unchanged. The result tells whether the file was written
// and, if not, why (save_failure_message).
ProfileWriteStatus save_position(const std::filesystem::path& settings_file,
                                 const PositionSettings& position);

// Writes north_up and then south_up into section settings, in one write.
ProfileWriteStatus save_settings(const std::filesystem::path& settings_file, bool north_up);

// What the window tells the user when a save of settings_file ended in
// status (not written): what became of the file and why.
std::string save_failure_message(const std::filesystem::path& settings_file,
                                 ProfileWriteStatus status);

}  // namespace selvarin

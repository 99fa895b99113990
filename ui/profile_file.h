#pragma once
// A small profile ("ini") file layer: sections opened by a line "[name]",
// followed by "key=value" lines. Section and key names are matched without
// regard to ASCII letter case and to the blanks around them; a value is the
// text after the first '=' with its surrounding blanks removed. Lines before
// the first section, lines of other sections, comments and blank lines are
// never interpreted beyond that and are kept byte for byte by every update.
// Lines may end in LF or CRLF.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvarin {

// The value of key in section of the profile text contents, or nothing when
// the section or the key is missing. The first matching section and, inside
// it, the first matching key count.
std::optional<std::string> profile_value(std::string_view contents, std::string_view section,
                                         std::string_view key);

// contents with key set to value in section: an existing key line keeps its
// text up to and including the '=' and gets the new value; a missing key is
// added after the last non-blank line of its section; a missing section is
// added at the end. New lines take the line ending of contents (CRLF when its
// first line ends so, LF otherwise); empty contents give "[section]\nkey=value\n".
// The value ends before its first zero character, CR or LF, so that it stays
// on its one line.
std::string profile_with_value(std::string_view contents, std::string_view section,
                               std::string_view key, std::string_view value);

// profile_value of the file at path; nothing when the file cannot be read.
std::optional<std::string> read_profile_string(const std::filesystem::path& file,
                                               std::string_view section, std::string_view key);

// Sets one key in the file at path, creating the file when it is missing.
// The new contents go to a temporary file in the same directory, which then
// replaces the file by an atomic rename: a crash or a full disk leaves either
// the old or the new file, never a truncated one. False when anything failed
// (the file is then unchanged and no temporary file is left behind).
bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value);

}  // namespace selvarin

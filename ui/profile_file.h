#pragma once
// A small profile ("ini") file layer: sections opened by a line "[name]",
// followed by "key=value" lines. Section and key names are matched without
// regard to ASCII letter case and to the blanks around them; a value is the
// text after the first '=' with its surrounding blanks removed. Lines before
// the first section, lines of other sections, comments and blank lines are
// never interpreted beyond that and are kept byte for byte by every update.
// Lines may end in LF or CRLF. A UTF-8 byte-order mark at the start of the
// text, as some editors write one, is not part of the first line and is kept
// by every update.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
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

// Largest profile file that is read, bytes: far above any real settings file
// (thirteen short lines). A longer file reads as missing and is never
// rewritten, since what could not be read whole must not be replaced; no save
// writes one.
inline constexpr std::size_t kProfileFileLimit = std::size_t{1} << 20;

// What reading a profile file found.
enum class ProfileFileStatus {
  read,        // contents holds the whole file
  missing,     // no file (also a symbolic link to nothing)
  unreadable,  // not a regular file, longer than kProfileFileLimit, or a read failed
};
struct ProfileFile {
  ProfileFileStatus status = ProfileFileStatus::missing;
  std::string contents;  // the file's bytes when read, else empty
};

// Reads the whole file at path, following symbolic links. Only a regular file
// of at most kProfileFileLimit bytes is read: a directory, a FIFO or a device
// (/dev/zero) is unreadable at once, without waiting for a writer or reading
// without end. Never throws.
ProfileFile read_profile_file(const std::filesystem::path& file);

// profile_value of the file at path; nothing when the file is missing or
// unreadable, as for a missing key.
std::optional<std::string> read_profile_string(const std::filesystem::path& file,
                                               std::string_view section, std::string_view key);

// One key and its new value.
struct ProfileEntry {
  std::string_view key;
  std::string_view value;
};

// What a save of a profile file came to. Every outcome but written and
// part_written leaves the file's text as it was (a rewrite in place that
// found no room on the disc may have changed its modification time).
enum class ProfileWriteStatus {
  written,       // the file holds the new contents
  unreadable,    // the file could not be read whole (see read_profile_file)
  read_only,     // the file may not be written
  too_large,     // the new contents would pass kProfileFileLimit
  busy,          // another save held the file for longer than
                 // kProfileLockWaitMilliseconds
  failed,        // nothing could be written: no folder, no room on the disc, no permission
  part_written,  // a rewrite in place failed after its write began (an error of
                 // the disc itself): the file may hold neither text whole
};

// How long a save waits for another save of the same file to end.
inline constexpr int kProfileLockWaitMilliseconds = 2000;

// Sets the keys of entries, in their order, in one section of the file at
// path, creating the file when it is missing, in a single write: the new
// contents are those of profile_with_value applied once per entry, so the file
// never holds some of the keys without the others. No temporary file is left
// behind.
//
// The save holds an exclusive advisory lock (flock) on the file from its read
// to the end of its write, so that saves of two processes or threads follow
// one another and each changes its own keys of what the other wrote. A
// missing file is first created empty to be locked; a save that fails then
// removes it again.
//
// Nothing is written to a file that could not be read whole (see
// read_profile_file), that is read-only, or whose new contents would pass
// kProfileFileLimit, since the next read would find it missing. Where
// replacing the file keeps it as it was (a regular file with one link, owned
// by the user, in a folder the user may write to), the contents go to a
// temporary file beside it, flushed to disk, that replaces it by an atomic
// rename, and the folder is flushed too: a crash leaves the old or the new
// file, never a mixture. Otherwise (a symbolic link, several hard links,
// another owner, a folder without write access, or a new file that cannot take
// the old file's group) the file is rewritten in place, through the link, and
// flushed to disk: a new text longer than the file is first given its room by
// blanks at the file's end (which the reader ignores), flushed, so that a full
// disc fails before any byte of the old text changes; then the new text, with
// blanks after it up to the file's length when it is shorter, is written in
// one call, so the file never needs to be cut and holds, at every moment, the
// old text or the new one. Temporary files that an earlier, killed save left
// beside the file are removed; those of a save still under way are not.
ProfileWriteStatus write_profile_section(const std::filesystem::path& file,
                                         std::string_view section,
                                         std::span<const ProfileEntry> entries);

// write_profile_section with one key; true when written.
bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value);

// For tests: the points of a save at which the hook set here is called, in
// the saving thread. An empty hook (the default) calls nothing. Set it only
// while no save runs.
enum class ProfileSaveStage {
  locked_and_read,    // the file is locked and read, nothing written yet
  in_place_reserved,  // a rewrite in place has given the file its new length
  in_place_written,   // a rewrite in place has written the new text, not yet flushed
};
void set_profile_save_hook(std::function<void(ProfileSaveStage)> hook);

}  // namespace selvarin

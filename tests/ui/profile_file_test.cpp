#include "ui/profile_file.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostile_files.h"
#include "temp_directory.h"

namespace selvarin {
namespace {

using testing::directory_listing;
using testing::kHostileFiles;
using testing::make_hostile_file;
using testing::snapshot;
using testing::TempDirectory;

constexpr const char* kOldFile = "[position]\nlon_deg=1\n";
constexpr const char* kNewFile = "[position]\nlon_deg=5\n";

bool save_lon_deg_5(const std::filesystem::path& file) {
  return write_profile_string(file, "position", "lon_deg", "5");
}

// Reading: what the profile format's rules give for each layout.
TEST(ProfileValue, FindsKeyBySectionAndKey) {
  struct Case {
    const char* name;
    std::string contents;
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"plain", "[position]\nlon_deg=5\n", "position", "lon_deg", "5"},
      {"empty text", "", "position", "lon_deg", std::nullopt},
      {"missing section", "[settings]\nlon_deg=5\n", "position", "lon_deg", std::nullopt},
      {"missing key", "[position]\nlon_min=5\n", "position", "lon_deg", std::nullopt},
      {"key of another section", "[position]\n[settings]\nlon_deg=5\n", "position", "lon_deg",
       std::nullopt},
      {"key before any section", "lon_deg=5\n[position]\n", "position", "lon_deg", std::nullopt},
      {"section case", "[POSITION]\nlon_deg=5\n", "position", "lon_deg", "5"},
      {"key case", "[position]\nLon_Deg=5\n", "position", "lon_deg", "5"},
      {"blanks around names and value", "  [ position ]  \n  lon_deg  =  5  \n", "position",
       "lon_deg", "5"},
      {"empty value", "[position]\nlon_deg=\n", "position", "lon_deg", ""},
      {"value with equals sign", "[position]\nlon_deg=5=6\n", "position", "lon_deg", "5=6"},
      {"CRLF", "[position]\r\nlon_deg=5\r\n", "position", "lon_deg", "5"},
      {"no final newline", "[position]\nlon_deg=5", "position", "lon_deg", "5"},
      {"first key of duplicates", "[position]\nlon_deg=5\nlon_deg=6\n", "position", "lon_deg", "5"},
      {"first section of duplicates", "[position]\nlon_deg=5\n[position]\nlon_deg=6\n",
       "position", "lon_deg", "5"},
      {"commented key is another key", "[position]\n;lon_deg=5\n", "position", "lon_deg",
       std::nullopt},
      {"header without bracket is a plain line", "[position]\n[settings\nlon_deg=5\n", "position",
       "lon_deg", "5"},
      {"byte-order mark before the first section", "\xEF\xBB\xBF[position]\nlon_deg=5\n",
       "position", "lon_deg", "5"},
      {"byte-order mark before a key", "\xEF\xBB\xBFlon_deg=5\n[position]\n", "position",
       "lon_deg", std::nullopt},
      {"byte-order mark alone", "\xEF\xBB\xBF", "position", "lon_deg", std::nullopt},
      {"a mark after the start is text", "[a]\n\xEF\xBB\xBF[position]\nlon_deg=5\n", "position",
       "lon_deg", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_value(c.contents, c.section, c.key), c.value) << c.name;
  }
}

// Writing: a key replaced where it stands, added at the end of its section,
// a missing section added at the end; every other byte kept.
TEST(ProfileWithValue, EditsOnlyTheKeyLine) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  const Case cases[] = {
      {"new text", "", "position", "lon_deg", "5", "[position]\nlon_deg=5\n"},
      {"value replaced in place", "[position]\nlon_deg=5\nlon_min=12\n", "position", "lon_deg", "7",
       "[position]\nlon_deg=7\nlon_min=12\n"},
      {"key spelling and spacing before = kept", "[Position]\n  LON_DEG = 5  \nx=1\n", "position",
       "lon_deg", "7", "[Position]\n  LON_DEG =7\nx=1\n"},
      {"key added at end of its section, before blank lines",
       "[position]\nlon_deg=5\n\n\t\n[settings]\nnorth_up=1\n", "position", "lon_min", "12",
       "[position]\nlon_deg=5\nlon_min=12\n\n\t\n[settings]\nnorth_up=1\n"},
      {"a comment line belongs to its section", "[position]\nlon_deg=5\n; note\n[a]\n",
       "position", "lon_min", "12", "[position]\nlon_deg=5\n; note\nlon_min=12\n[a]\n"},
      {"key added to an empty last section", "[a]\nx=1\n[position]\n", "position", "lon_deg", "5",
       "[a]\nx=1\n[position]\nlon_deg=5\n"},
      {"section added at end", "; comment\n[a]\nx = 1\n", "settings", "north_up", "1",
       "; comment\n[a]\nx = 1\n[settings]\nnorth_up=1\n"},
      {"unterminated last line ended first", "[a]\nx=1", "settings", "north_up", "1",
       "[a]\nx=1\n[settings]\nnorth_up=1\n"},
      {"key after unterminated last line", "[position]\nlon_deg=5", "position", "lon_min", "3",
       "[position]\nlon_deg=5\nlon_min=3\n"},
      {"CRLF file keeps CRLF", "[position]\r\nlon_deg=5\r\n", "position", "lon_min", "3",
       "[position]\r\nlon_deg=5\r\nlon_min=3\r\n"},
      {"CRLF replaced in place", "[position]\r\nlon_deg=5\r\n", "position", "lon_deg", "6",
       "[position]\r\nlon_deg=6\r\n"},
      {"CRLF new section", "[a]\r\nx=1\r\n", "settings", "north_up", "0",
       "[a]\r\nx=1\r\n[settings]\r\nnorth_up=0\r\n"},
      {"empty value written", "[position]\nlon_deg=5\n", "position", "lon_deg", "",
       "[position]\nlon_deg=\n"},
      {"value ends at a line break", "", "position", "lon_deg", "5\n[settings]\nnorth_up=1",
       "[position]\nlon_deg=5\n"},
      {"value ends at a carriage return", "", "position", "lon_deg", "6\rx", "[position]\nlon_deg=6\n"},
      {"byte-order mark kept, value replaced", "\xEF\xBB\xBF[position]\nlon_deg=5\n", "position",
       "lon_deg", "7", "\xEF\xBB\xBF[position]\nlon_deg=7\n"},
      {"byte-order mark kept, no second section", "\xEF\xBB\xBF[position]\r\nlon_deg=5\r\n",
       "position", "lon_min", "3", "\xEF\xBB\xBF[position]\r\nlon_deg=5\r\nlon_min=3\r\n"},
      {"byte-order mark alone", "\xEF\xBB\xBF", "settings", "north_up", "1",
       "\xEF\xBB\xBF[settings]\nnorth_up=1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_with_value(c.before, c.section, c.key, c.value), c.after) << c.name;
  }
}

TEST(WriteProfileString, CreatesAndUpdatesTheFile) {
  TempDirectory dir;
  auto file = dir.path() / "Selvarin.ini";
  ASSERT_TRUE(write_profile_string(file, "position", "lon_deg", "5"));
  ASSERT_TRUE(write_profile_string(file, "position", "lon_deg", "6"));
  EXPECT_EQ(testing::read_file(file), "[position]\nlon_deg=6\n");
  EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), "6");
  // The temporary files of the updates are gone: the directory holds the file alone.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(WriteProfileString, FailureLeavesNothingBehind) {
  TempDirectory dir;
  auto file = dir.path() / "no such directory" / "Selvarin.ini";
  EXPECT_FALSE(write_profile_string(file, "position", "lon_deg", "5"));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), std::nullopt);
}

TEST(WriteProfileString, KeepsPermissionsOfTheFile) {
  TempDirectory dir;
  auto file = dir.path() / "Selvarin.ini";
  testing::write_file(file, "[position]\n");
  using std::filesystem::perms;
  std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read);
  ASSERT_TRUE(write_profile_string(file, "position", "lon_deg", "5"));
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            perms::owner_read | perms::owner_write | perms::group_read);
}

// Only a regular file of at most the limit is read; the rest is unreadable at
// once (no wait on a FIFO, no endless read of a device), never an exception.
TEST(ReadProfileFile, OnlyRegularFilesUpToTheLimit) {
  for (const auto& c : kHostileFiles) {
    TempDirectory dir;
    auto file = dir.path() / "Selvarin.ini";
    if (!make_hostile_file(file, c.kind)) continue;
    ProfileFile read = read_profile_file(file);
    EXPECT_EQ(read.status, ProfileFileStatus::unreadable) << c.name;
    EXPECT_EQ(read.contents, "") << c.name;
    EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), std::nullopt) << c.name;
  }

  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nothing: no file
    bool through_link;
    ProfileFileStatus status;
  };
  // The largest file read: a comment line filling it up to the limit exactly.
  const std::string section = "[position]\nlon_deg=5\n";
  const std::string at_limit = section + ";" + std::string(kProfileFileLimit - section.size() - 2, 'x') + "\n";
  const Case cases[] = {
      {"missing", std::nullopt, false, ProfileFileStatus::missing},
      {"link to nothing", std::nullopt, true, ProfileFileStatus::missing},
      {"empty", "", false, ProfileFileStatus::read},
      {"link to a file", kOldFile, true, ProfileFileStatus::read},
      {"file of exactly the limit", at_limit, false, ProfileFileStatus::read},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    auto file = dir.path() / "Selvarin.ini";
    auto target = c.through_link ? dir.path() / "target.ini" : file;
    if (c.contents) testing::write_file(target, *c.contents);
    if (c.through_link) {
      ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    }
    ProfileFile read = read_profile_file(file);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.contents, c.contents.value_or("")) << c.name;
  }
  ASSERT_EQ(at_limit.size(), kProfileFileLimit);
}

// What could not be read whole is never replaced: every save of it fails and
// leaves the path exactly as it was, with nothing beside it.
TEST(WriteProfileSection, LeavesWhatItCannotReadUntouched) {
  for (const auto& c : kHostileFiles) {
    TempDirectory dir;
    auto file = dir.path() / "Selvarin.ini";
    if (!make_hostile_file(file, c.kind)) continue;
    auto before = snapshot(file);
    EXPECT_FALSE(save_lon_deg_5(file)) << c.name;
    EXPECT_EQ(snapshot(file), before) << c.name;
    EXPECT_EQ(directory_listing(dir.path()), "Selvarin.ini") << c.name;
  }
}

// A file without write permission stays as it was, reached directly, through
// a symbolic link or in a folder without write access, also for the
// superuser.
TEST(WriteProfileSection, LeavesReadOnlyFileUntouched) {
  struct Case {
    const char* name;
    bool through_link;
    bool folder_read_only;
  };
  const Case cases[] = {
      {"read-only file", false, false},
      {"read-only file through a link", true, false},
      {"read-only file in a read-only folder", false, true},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    auto file = dir.path() / "Selvarin.ini";
    auto target = c.through_link ? dir.path() / "target.ini" : file;
    testing::write_file(target, kOldFile);
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    if (c.through_link) {
      ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    }
    const std::string listing = directory_listing(dir.path());
    auto file_before = snapshot(file), target_before = snapshot(target);
    if (c.folder_read_only) {
      ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }
    EXPECT_FALSE(save_lon_deg_5(file)) << c.name;
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(snapshot(file), file_before) << c.name;
    EXPECT_EQ(snapshot(target), target_before) << c.name;
    EXPECT_EQ(directory_listing(dir.path()), listing) << c.name;
  }
}

// A save keeps the file as it was: a link stays a link to the same file, the
// file keeps its owner, its permissions and all its names. Where a rename
// would change any of that, the file is rewritten in place (same inode).
TEST(WriteProfileSection, KeepsLinksOwnerAndNames) {
  enum class Layout { plain, folder_read_only, symbolic_link, two_links, other_owner };
  struct Case {
    const char* name;
    Layout layout;
    bool in_place;  // the file keeps its inode
  };
  const bool superuser = ::geteuid() == 0;
  // The superuser may write into any folder, so for him a rename keeps the
  // file as it was in a folder without write permission.
  const Case cases[] = {
      {"plain file", Layout::plain, false},
      {"writable file in a read-only folder", Layout::folder_read_only, !superuser},
      {"symbolic link", Layout::symbolic_link, true},
      {"two hard links", Layout::two_links, true},
      {"another owner", Layout::other_owner, true},
  };
  // An owner other than the user: nobody.
  constexpr uid_t kNobody = 65534;
  for (const Case& c : cases) {
    if (c.layout == Layout::other_owner && !superuser) continue;  // only he may give a file away
    TempDirectory dir;
    auto file = dir.path() / "Selvarin.ini";
    auto target = dir.path() / "target.ini";
    auto second_name = dir.path() / "second name.ini";
    auto& written = (c.layout == Layout::symbolic_link) ? target : file;
    testing::write_file(written, kOldFile);
    ASSERT_EQ(::chmod(written.c_str(), 0640), 0);
    if (c.layout == Layout::symbolic_link) {
      ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
      if (superuser) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
      }
    }
    if (c.layout == Layout::two_links) {
      ASSERT_EQ(::link(file.c_str(), second_name.c_str()), 0);
    }
    if (c.layout == Layout::other_owner) {
      ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    const std::string listing = directory_listing(dir.path());
    auto link_before = snapshot(file), before = snapshot(written);
    if (c.layout == Layout::folder_read_only) {
      ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }

    EXPECT_TRUE(save_lon_deg_5(file)) << c.name;
    ::chmod(dir.path().c_str(), 0700);
    auto after = snapshot(written);
    EXPECT_EQ(after.contents, kNewFile) << c.name;
    EXPECT_EQ(after.mode, before.mode) << c.name;
    EXPECT_EQ(after.uid, before.uid) << c.name;
    EXPECT_EQ(after.gid, before.gid) << c.name;
    EXPECT_EQ(after.links, before.links) << c.name;
    EXPECT_EQ(after.inode == before.inode, c.in_place) << c.name;
    if (c.layout == Layout::symbolic_link) {
      EXPECT_EQ(snapshot(file), link_before) << c.name;
      EXPECT_EQ(std::filesystem::read_symlink(file), target) << c.name;
    }
    if (c.layout == Layout::two_links) {
      EXPECT_EQ(testing::read_file(second_name), kNewFile) << c.name;
    }
    EXPECT_EQ(directory_listing(dir.path()), listing) << c.name;
  }
}

// A killed save leaves its temporary file unlocked; the next save removes
// it. Kept: a temporary file that a save under way holds locked, and every
// file that is not one of this file's temporary files or not the user's.
TEST(WriteProfileSection, RemovesTheTempFilesOfKilledSavesOnly) {
  TempDirectory dir;
  auto file = dir.path() / "Selvarin.ini";
  testing::write_file(file, kOldFile);
  const char* const stale[] = {".Selvarin.ini.Ab12Cd", ".Selvarin.ini.zzzzzz"};
  const char* const kept_files[] = {
      ".Selvarin.ini.abc",        ".Selvarin.ini.Ab12Cde",      "Selvarin.ini.Ab12Cd",
      ".Selvarin.ini.Ab12Cd.new", ".Selvarin.ini.Ab-2Cd",       ".Other.ini.Ab12Cd",
      ".selvarin.ini.Ab12Cd",     ".Selvarin.ini.Lock00",  // held by a save under way
  };
  for (const char* name : stale) testing::write_file(dir.path() / name, "[position]\nlon_deg=");
  for (const char* name : kept_files) testing::write_file(dir.path() / name, "x");
  std::filesystem::create_directory(dir.path() / ".Selvarin.ini.Dir000");
  testing::write_file(dir.path() / "elsewhere", "y");
  ASSERT_EQ(::symlink((dir.path() / "elsewhere").c_str(), (dir.path() / ".Selvarin.ini.Link00").c_str()), 0);
  // Another open of the file: its lock stands against the save's own open.
  int under_way = ::open((dir.path() / ".Selvarin.ini.Lock00").c_str(), O_RDONLY);
  ASSERT_GE(under_way, 0);
  ASSERT_EQ(::flock(under_way, LOCK_EX), 0);
  const bool superuser = ::geteuid() == 0;
  if (superuser) {
    testing::write_file(dir.path() / ".Selvarin.ini.Nobody", "z");
    ASSERT_EQ(::chown((dir.path() / ".Selvarin.ini.Nobody").c_str(), 65534, 65534), 0);
  }

  EXPECT_TRUE(save_lon_deg_5(file));
  ::close(under_way);
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
  for (const char* name : kept_files) EXPECT_EQ(testing::read_file(dir.path() / name), "x") << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".Selvarin.ini.Dir000"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / ".Selvarin.ini.Link00"));
  EXPECT_EQ(testing::read_file(dir.path() / "elsewhere"), "y");
  if (superuser) {
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ".Selvarin.ini.Nobody"));
  }
  EXPECT_EQ(testing::read_file(file), kNewFile);
}

// The largest file size the process may write, bytes, set for one test and
// put back after it; writing past it fails with EFBIG instead of a signal.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// A write that fails half-way (here: the file size limit, as a full disc
// would) leaves the old file and no temporary file.
TEST(WriteProfileSection, FailedWriteLeavesNoTempFile) {
  TempDirectory dir;
  auto file = dir.path() / "Selvarin.ini";
  const std::string old_contents = std::string(kOldFile) + ";" + std::string(8000, 'x') + "\n";
  testing::write_file(file, old_contents);
  {
    ScopedFileSizeLimit limit(4096);
    EXPECT_FALSE(save_lon_deg_5(file));
  }
  EXPECT_EQ(testing::read_file(file), old_contents);
  EXPECT_EQ(directory_listing(dir.path()), "Selvarin.ini");
}

// The layouts that a save rewrites in place, and the plain file it replaces.
enum class SaveLayout { renamed, second_name, symbolic_link };
struct SaveLayoutCase {
  const char* name;
  SaveLayout layout;
};
constexpr SaveLayoutCase kSaveLayouts[] = {
    {"replaced by a rename", SaveLayout::renamed},
    {"in place, a second name", SaveLayout::second_name},
    {"in place, through a symbolic link", SaveLayout::symbolic_link},
};

// Writes contents as the settings file of dir in a layout; gives the path
// that a save is handed.
std::filesystem::path make_settings_file(const TempDirectory& dir, SaveLayout layout,
                                         const std::string& contents) {
  auto file = dir.path() / "Selvarin.ini";
  auto target = layout == SaveLayout::symbolic_link ? dir.path() / "target.ini" : file;
  testing::write_file(target, contents);
  if (layout == SaveLayout::second_name) ::link(file.c_str(), (dir.path() / "second.ini").c_str());
  if (layout == SaveLayout::symbolic_link) ::symlink(target.c_str(), file.c_str());
  return file;
}

// The hook of a save for one test, emptied after it.
class ScopedSaveHook {
 public:
  explicit ScopedSaveHook(std::function<void(ProfileSaveStage)> hook) {
    set_profile_save_hook(std::move(hook));
  }
  ~ScopedSaveHook() { set_profile_save_hook({}); }
  ScopedSaveHook(const ScopedSaveHook&) = delete;
  ScopedSaveHook& operator=(const ScopedSaveHook&) = delete;
};

// A text of exactly length bytes: kOldFile's key, then a comment line.
std::string file_of_length(std::size_t length) {
  const std::string head = kOldFile;
  return head + ";" + std::string(length - head.size() - 2, 'x') + "\n";
}

// A save never writes a file that the next read would refuse: one that
// would pass the limit is refused, in every layout, and left whole; one that
// reaches it exactly is written.
TEST(WriteProfileSection, StaysWithinTheReadLimit) {
  struct Case {
    const char* name;
    std::size_t length;  // of the file before
    const char* value;   // lon_deg, 1 before
    ProfileWriteStatus status;
  };
  const Case cases[] = {
      {"at the limit, one byte more", kProfileFileLimit, "55", ProfileWriteStatus::too_large},
      {"at the limit, as long", kProfileFileLimit, "5", ProfileWriteStatus::written},
      {"one byte short, one byte more", kProfileFileLimit - 1, "55", ProfileWriteStatus::written},
      {"one byte short, two bytes more", kProfileFileLimit - 1, "555", ProfileWriteStatus::too_large},
  };
  for (const SaveLayoutCase& l : kSaveLayouts) {
    for (const Case& c : cases) {
      TempDirectory dir;
      const std::string before = file_of_length(c.length);
      auto file = make_settings_file(dir, l.layout, before);
      const std::string listing = directory_listing(dir.path());
      const ProfileEntry entry[] = {{"lon_deg", c.value}};
      EXPECT_EQ(write_profile_section(file, "position", entry), c.status) << l.name << ", " << c.name;
      ProfileFile after = read_profile_file(file);
      ASSERT_EQ(after.status, ProfileFileStatus::read) << l.name << ", " << c.name;
      if (c.status == ProfileWriteStatus::written) {
        EXPECT_EQ(profile_value(after.contents, "position", "lon_deg"), c.value) << l.name << ", " << c.name;
      } else {
        EXPECT_EQ(after.contents, before) << l.name << ", " << c.name;
      }
      EXPECT_EQ(directory_listing(dir.path()), listing) << l.name << ", " << c.name;
    }
  }
}

// The rewrite in place is never cut: at each step the file holds the whole
// old text or the whole new one. A longer text first gets its room as
// blanks at the end, a shorter one is followed by blanks up to the old
// length, and a later save keeps those blanks.
TEST(WriteProfileSection, InPlaceHoldsOldOrNewTextAtEveryStep) {
  struct Case {
    const char* name;
    std::string before;
    const char* value;  // of lon_deg
    std::string reserved;  // the file once its room is had
    std::string after;
  };
  const Case cases[] = {
      {"shorter", "[position]\nlon_deg=1234\n", "5", "[position]\nlon_deg=1234\n",
       "[position]\nlon_deg=5\n   "},
      {"longer", "[position]\nlon_deg=1\n", "5555", "[position]\nlon_deg=1\n   ",
       "[position]\nlon_deg=5555\n"},
      {"as long", "[position]\nlon_deg=1\n", "5", "[position]\nlon_deg=1\n", "[position]\nlon_deg=5\n"},
      {"padding of an earlier save kept", "[position]\nlon_deg=1\n   ", "7",
       "[position]\nlon_deg=1\n   ", "[position]\nlon_deg=7\n   "},
      {"unterminated last line, shorter", "[position]\nlon_deg=12", "5", "[position]\nlon_deg=12",
       "[position]\nlon_deg=5 "},
      {"CRLF, longer", "[position]\r\nlon_deg=1\r\n", "22", "[position]\r\nlon_deg=1\r\n ",
       "[position]\r\nlon_deg=22\r\n"},
  };
  for (SaveLayout layout : {SaveLayout::second_name, SaveLayout::symbolic_link}) {
    for (const Case& c : cases) {
      TempDirectory dir;
      auto file = make_settings_file(dir, layout, c.before);
      std::vector<ProfileSaveStage> stages;
      ScopedSaveHook hook([&](ProfileSaveStage stage) {
        stages.push_back(stage);
        const std::string now = testing::read_file(file);
        if (stage == ProfileSaveStage::in_place_reserved) {
          EXPECT_EQ(now, c.reserved) << c.name;
          EXPECT_EQ(profile_value(now, "position", "lon_deg"), profile_value(c.before, "position", "lon_deg")) << c.name;
        }
        // Killed here, before any flush or cut, the file holds the new text.
        if (stage == ProfileSaveStage::in_place_written) {
          EXPECT_EQ(now, c.after) << c.name;
        }
      });
      ASSERT_TRUE(write_profile_string(file, "position", "lon_deg", c.value)) << c.name;
      EXPECT_EQ(testing::read_file(file), c.after) << c.name;
      EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), c.value) << c.name;
      const std::vector<ProfileSaveStage> expected = {ProfileSaveStage::locked_and_read,
                                                      ProfileSaveStage::in_place_reserved,
                                                      ProfileSaveStage::in_place_written};
      EXPECT_EQ(stages, expected) << c.name;
    }
  }
}

// A disc without room for the new text (here the file size limit, which
// fails a write past the file's end as a full disc does): every layout
// keeps the old file byte for byte, or no file when there was none, and
// says the save failed. In place, a text that needs no more room is
// written; a rename always needs room for a whole new file.
TEST(WriteProfileSection, FullDiscKeepsTheOldFile) {
  const std::string before = file_of_length(4096);
  struct Case {
    const char* name;
    bool file_before;
    const char* value;  // of lon_deg, 1 before
    ProfileWriteStatus in_place, renamed;
  };
  const Case cases[] = {
      {"longer text", true, "666", ProfileWriteStatus::failed, ProfileWriteStatus::failed},
      {"shorter text", true, "", ProfileWriteStatus::written, ProfileWriteStatus::failed},
      {"new file", false, "666", ProfileWriteStatus::failed, ProfileWriteStatus::failed},
  };
  for (const SaveLayoutCase& l : kSaveLayouts) {
    for (const Case& c : cases) {
      if (!c.file_before && l.layout != SaveLayout::renamed) continue;
      TempDirectory dir;
      auto file = c.file_before ? make_settings_file(dir, l.layout, before) : dir.path() / "Selvarin.ini";
      const std::string listing = directory_listing(dir.path());
      const ProfileEntry entry[] = {{"lon_deg", c.value}};
      ProfileWriteStatus status;
      {
        // In place, no room past the old file's end; for a rename, no room
        // for a new file.
        ScopedFileSizeLimit limit(l.layout == SaveLayout::renamed ? 16 : before.size());
        status = write_profile_section(file, "position", entry);
      }
      EXPECT_EQ(status, l.layout == SaveLayout::renamed ? c.renamed : c.in_place)
          << l.name << ", " << c.name;
      if (status == ProfileWriteStatus::written) {
        EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), c.value) << l.name << ", " << c.name;
      } else if (c.file_before) {
        EXPECT_EQ(testing::read_file(file), before) << l.name << ", " << c.name;
      }
      EXPECT_EQ(directory_listing(dir.path()), listing) << l.name << ", " << c.name;
    }
  }
}

// Two saves at once, of different sections: the second waits for the lock
// that the first holds from its read to the end of its write, then reads
// what the first wrote, so neither loses its keys, in every layout.
TEST(WriteProfileSection, ConcurrentSavesKeepEachOthersKeys) {
  for (const SaveLayoutCase& l : kSaveLayouts) {
    TempDirectory dir;
    auto file = make_settings_file(dir, l.layout, "[position]\nlon_deg=1\n[settings]\nnorth_up=0\n");
    std::atomic<bool> second_done = false;
    std::thread second;
    bool second_written = false;
    bool started = false;
    {
      ScopedSaveHook hook([&](ProfileSaveStage stage) {
        if (stage != ProfileSaveStage::locked_and_read || started) return;
        started = true;
        // The first save holds its lock: the second, started now, waits.
        second = std::thread([&] {
          second_written = write_profile_string(file, "settings", "north_up", "1");
          second_done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(second_done) << l.name;
      });
      EXPECT_TRUE(write_profile_string(file, "position", "lon_deg", "5")) << l.name;
      ASSERT_TRUE(second.joinable()) << l.name;
      second.join();
    }
    EXPECT_TRUE(second_written) << l.name;
    EXPECT_EQ(read_profile_string(file, "position", "lon_deg"), "5") << l.name;
    EXPECT_EQ(read_profile_string(file, "settings", "north_up"), "1") << l.name;
  }
}

// A lock held for longer than a save waits: the save gives up, says so and
// leaves the file as it was.
TEST(WriteProfileSection, LockHeldTooLongIsBusy) {
  TempDirectory dir;
  auto file = dir.path() / "Selvarin.ini";
  testing::write_file(file, kOldFile);
  int holder = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  auto before = snapshot(file);
  const ProfileEntry entry[] = {{"lon_deg", "5"}};
  EXPECT_EQ(write_profile_section(file, "position", entry), ProfileWriteStatus::busy);
  ::close(holder);
  EXPECT_EQ(snapshot(file), before);
  EXPECT_EQ(directory_listing(dir.path()), "Selvarin.ini");
}

}  // namespace
}  // namespace selvarin

#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "ephemeris/numeric_text.h"
#include "hostile_files.h"
#include "temp_directory.h"

namespace selvarin {
namespace {

using testing::read_file;
using testing::TempDirectory;
using testing::write_file;

constexpr bool E = true, W = false, N = true, S = false, UP_N = true, UP_S = false;

// Start-up: the five field texts and the three option pairs from the file.
// Expected values follow the read rules: 4 characters of a value at most,
// the leading number, -1 (also -1.0, -01) missing, a word 0, exactly 1
// selecting the first member of a pair.
TEST(ReadStartupSettings, FieldsAndOptionsFromTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no settings file
    RestoredSettings expected;
  };
  const Case cases[] = {
      {"no file", std::nullopt, {{"", "", E, "", "", N, ""}, UP_S}},
      {"empty file", "", {{"", "", E, "", "", N, ""}, UP_S}},
      {"007 shows as 7", "[position]\nlon_deg=007\n", {{"7", "", E, "", "", N, ""}, UP_S}},
      {"-5 stays negative", "[position]\nlat_deg=-5\n", {{"", "", E, "-5", "", N, ""}, UP_S}},
      {"empty value is 0, not missing", "[position]\nlon_deg=\neast=\n",
       {{"0", "", W, "", "", N, ""}, UP_S}},
      {"12345 cut to 4 characters", "[position]\naltitude=12345\n",
       {{"", "", E, "", "", N, "1234"}, UP_S}},
      {"-1 missing", "[position]\naltitude=-1\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"-1.0 missing", "[position]\naltitude=-1.0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"-01 missing", "[position]\naltitude=-01\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"east 1.0 selects east", "[position]\neast=1.0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"east 2 selects west", "[position]\neast=2\n", {{"", "", W, "", "", N, ""}, UP_S}},
      {"east a word selects west", "[position]\neast=yes\n", {{"", "", W, "", "", N, ""}, UP_S}},
      {"north 0 selects south", "[position]\nnorth=0\n", {{"", "", E, "", "", S, ""}, UP_S}},
      {"north_up 1 selects north up", "[settings]\nnorth_up=1\n", {{"", "", E, "", "", N, ""}, UP_N}},
      {"north_up 0 selects south up", "[settings]\nnorth_up=0\n", {{"", "", E, "", "", N, ""}, UP_S}},
      {"north_up a word selects south up", "[settings]\nnorth_up=up\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"only west and south: never read", "[position]\nwest=1\nsouth=1\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"word in a field shows 0", "[position]\nlon_min=ten\n", {{"", "0", E, "", "", N, ""}, UP_S}},
      {"leading blanks skipped", "[position]\nlon_min=\t12\n", {{"", "12", E, "", "", N, ""}, UP_S}},
      {"fraction in plain decimal", "[position]\nlat_min=2.50\n",
       {{"", "", E, "", "2.5", N, ""}, UP_S}},
      {"exponent written out", "[position]\naltitude=9E3\n", {{"", "", E, "", "", N, "9000"}, UP_S}},
      {"CRLF file", "[position]\r\nlon_deg=5\r\neast=0\r\n[settings]\r\nnorth_up=1\r\n",
       {{"5", "", W, "", "", N, ""}, UP_N}},
      {"keys in the wrong section are missing", "[settings]\nlon_deg=5\n[position]\nnorth_up=1\n",
       {{"", "", E, "", "", N, ""}, UP_S}},
      {"byte-order mark before the first section", "\xEF\xBB\xBF[position]\nlon_deg=5\neast=0\n",
       {{"5", "", W, "", "", N, ""}, UP_S}},
      {"the saved file", "[position]\nlon_deg=5\nlon_min=12\neast=0\nwest=1\nlat_deg=52\n"
                         "lat_min=4\nnorth=0\nsouth=1\naltitude=10\n[settings]\nnorth_up=0\n",
       {{"5", "12", W, "52", "4", S, "10"}, UP_S}},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    auto file = settings_file_path(dir.path());
    if (c.file) write_file(file, *c.file);
    RestoredSettings got = read_startup_settings(file);
    const PositionSettings& want = c.expected.position;
    EXPECT_EQ(got.position.lon_deg, want.lon_deg) << c.name;
    EXPECT_EQ(got.position.lon_min, want.lon_min) << c.name;
    EXPECT_EQ(got.position.east, want.east) << c.name;
    EXPECT_EQ(got.position.lat_deg, want.lat_deg) << c.name;
    EXPECT_EQ(got.position.lat_min, want.lat_min) << c.name;
    EXPECT_EQ(got.position.north, want.north) << c.name;
    EXPECT_EQ(got.position.altitude, want.altitude) << c.name;
    EXPECT_EQ(got.north_up, c.expected.north_up) << c.name;
    // Start-up only reads: a missing file stays missing.
    EXPECT_EQ(std::filesystem::exists(file), c.file.has_value()) << c.name;
  }
}

// A settings "file" that is no readable regular file of a sane size reads as
// missing: the defaults, at once, whatever a reader ignoring that would find.
TEST(ReadStartupSettings, HostileFilesReadAsMissing) {
  for (const auto& c : testing::kHostileFiles) {
    TempDirectory dir;
    auto file = settings_file_path(dir.path());
    if (!testing::make_hostile_file(file, c.kind)) continue;
    RestoredSettings got = read_startup_settings(file);
    EXPECT_EQ(got.position.lon_deg, "") << c.name;
    EXPECT_TRUE(got.position.east) << c.name;
    EXPECT_EQ(read_setting(file, "position", "lon_deg"), kMissingSetting) << c.name;
  }
}

TEST(ReadSetting, MissingIsMinusOne) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  EXPECT_EQ(read_setting(file, "position", "lon_deg"), kMissingSetting);
  write_file(file, "[position]\nlon_deg=123456\n");
  EXPECT_EQ(read_setting(file, "position", "lon_deg"), 1234);
  EXPECT_EQ(read_setting(file, "POSITION", "LON_DEG"), 1234);
}

// The written form of a restored value: plain decimal that reads back as the
// same number.
TEST(TextOfSettingValue, PlainDecimal) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"whole", 1234, "1234"},
      {"zero", 0, "0"},
      {"negative zero", -0.0, "0"},
      {"negative", -5, "-5"},
      {"fraction", 0.5, "0.5"},
      {"negative fraction", -0.25, "-0.25"},
      {"smallest four-character value", 1e-9, "0.000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of_setting_value(c.value), c.text) << c.name;
}

TEST(TextOfSettingValue, ExponentOnlyValuesReadBackExactly) {
  for (const char* stored : {"9E99", "1E99", "-9E9", "9e-9", ".1E9"}) {
    double v = numeric_value_of_text(stored);
    std::string text = text_of_setting_value(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << stored;
    EXPECT_EQ(numeric_value_of_text(text), v) << stored << " as " << text;
  }
  EXPECT_EQ(text_of_setting_value(9e99), "9" + std::string(99, '0'));
}

// The file after "Save position" (5 12 east, 52 4 north, 10 m) and then
// "Save settings" with north up, into no file: the 13 lines in order.
TEST(SavePosition, ThirteenLineFileByteForByte) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  save_settings(file, true);
  EXPECT_EQ(read_file(file),
            "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\nlat_min=4\n"
            "north=1\nsouth=0\naltitude=10\n[settings]\nnorth_up=1\nsouth_up=0\n");
}

TEST(SavePosition, WestSouthAndTextsUnchanged) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  save_position(file, {"05", "0", false, "33", "59", false, "-20"});
  save_settings(file, false);
  EXPECT_EQ(read_file(file),
            "[position]\nlon_deg=05\nlon_min=0\neast=0\nwest=1\nlat_deg=33\nlat_min=59\n"
            "north=0\nsouth=1\naltitude=-20\n[settings]\nnorth_up=0\nsouth_up=1\n");
  RestoredSettings back = read_startup_settings(file);
  EXPECT_EQ(back.position.lon_deg, "5");
  EXPECT_FALSE(back.position.east);
  EXPECT_FALSE(back.position.north);
  EXPECT_FALSE(back.north_up);
  EXPECT_EQ(back.position.altitude, "-20");
}

TEST(SaveSettings, EachCommandLeavesTheOtherSectionUntouched) {
  const std::string settings_first = "[settings]\nnorth_up=1\nsouth_up=0\n";
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, settings_first);
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  std::string after_position = read_file(file);
  EXPECT_EQ(after_position.substr(0, settings_first.size()), settings_first);
  save_settings(file, false);
  std::string after_settings = read_file(file);
  EXPECT_EQ(after_settings.substr(settings_first.size()),
            after_position.substr(settings_first.size()));
  EXPECT_EQ(after_settings.substr(0, settings_first.size()),
            "[settings]\nnorth_up=0\nsouth_up=1\n");
}

TEST(SavePosition, KeepsOtherSectionsCommentsAndSpacing) {
  const std::string before =
      "; written by hand\r\n"
      "[Other]\r\n"
      "  colour = blue \r\n"
      "\r\n"
      "[ POSITION ]\r\n"
      "Lon_Deg = 1\r\n"
      "; the altitude follows\r\n"
      "ALTITUDE=2\r\n"
      "\r\n"
      "[tail]\r\n"
      "x=1";
  const std::string after =
      "; written by hand\r\n"
      "[Other]\r\n"
      "  colour = blue \r\n"
      "\r\n"
      "[ POSITION ]\r\n"
      "Lon_Deg =5\r\n"
      "; the altitude follows\r\n"
      "ALTITUDE=10\r\n"
      "lon_min=12\r\n"
      "east=1\r\n"
      "west=0\r\n"
      "lat_deg=52\r\n"
      "lat_min=4\r\n"
      "north=1\r\n"
      "south=0\r\n"
      "\r\n"
      "[tail]\r\n"
      "x=1";
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, before);
  save_position(file, {"5", "12", true, "52", "4", true, "10"});
  EXPECT_EQ(read_file(file), after);
}

// A settings file kept elsewhere behind a symbolic link: the save writes the
// file the link points to and the link stays a link, whether it names its
// target by an absolute or a relative path.
TEST(SavePosition, WritesThroughASymbolicLink) {
  const std::string before = "[settings]\nnorth_up=1\nsouth_up=0\n";
  const std::string after = before +
                            "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\n"
                            "lat_min=4\nnorth=1\nsouth=0\naltitude=10\n";
  for (bool relative : {false, true}) {
    TempDirectory dir;
    std::filesystem::create_directory(dir.path() / "kept");
    const auto target = dir.path() / "kept" / "observer.ini";
    write_file(target, before);
    const auto file = settings_file_path(dir.path());
    const std::filesystem::path link_text =
        relative ? std::filesystem::path("kept") / "observer.ini" : target;
    std::filesystem::create_symlink(link_text, file);
    save_position(file, {"5", "12", true, "52", "4", true, "10"});
    const char* name = relative ? "relative link" : "absolute link";
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << name;
    EXPECT_EQ(std::filesystem::read_symlink(file), link_text) << name;
    EXPECT_EQ(read_file(target), after) << name;
  }
}

TEST(SavePosition, MissingDirectoryFailsAndWritesNothing) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path() / "gone");
  EXPECT_EQ(save_position(file, {"5", "12", true, "52", "4", true, "10"}), ProfileWriteStatus::failed);
  EXPECT_EQ(save_settings(file, true), ProfileWriteStatus::failed);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

// The saved file filled up to the read limit by a comment: it reads, and
// Save position with an altitude two digits longer, which would make it
// 1,048,578 bytes, is refused and leaves it to read as before.
TEST(SavePosition, FileAtTheReadLimitIsNotPushedPastIt) {
  const std::string saved =
      "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\nlat_min=4\n"
      "north=1\nsouth=0\naltitude=10\n[settings]\nnorth_up=1\nsouth_up=0\n";
  const std::string before = saved + ";" + std::string(kProfileFileLimit - saved.size() - 2, 'x') + "\n";
  ASSERT_EQ(before.size(), 1'048'576u);
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, before);
  EXPECT_EQ(save_position(file, {"5", "12", true, "52", "4", true, "1000"}),
            ProfileWriteStatus::too_large);
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(read_startup_settings(file).position.altitude, "10");
  // A save that keeps the length is written.
  EXPECT_EQ(save_position(file, {"5", "12", true, "52", "4", true, "20"}), ProfileWriteStatus::written);
  EXPECT_EQ(read_startup_settings(file).position.altitude, "20");
}

// A program folder whose name is not valid UTF-8: the file is read and
// written there, in the folder's own bytes, and nowhere else.
TEST(SettingsFilePath, FolderNameNotUtf8) {
  TempDirectory dir;
  const std::filesystem::path folder = dir.path() / "caf\xe9";
  std::filesystem::create_directory(folder);
  auto file = settings_file_path(folder);
  EXPECT_EQ(file.native(), dir.path().native() + "/caf\xe9/Selvarin.ini");
  write_file(file, "[position]\nlon_deg=5\n");
  EXPECT_EQ(read_startup_settings(file).position.lon_deg, "5");
  EXPECT_EQ(save_position(file, {"7", "12", true, "52", "4", true, "10"}), ProfileWriteStatus::written);
  EXPECT_EQ(read_startup_settings(file).position.lon_deg, "7");
  EXPECT_EQ(testing::directory_listing(dir.path()), "caf\xe9");
  EXPECT_EQ(testing::directory_listing(folder), "Selvarin.ini");
}

// The error box of a save that did not write: it names the file, and says
// whether the file was left as it was.
TEST(SaveFailureMessage, NamesTheFileAndWhatBecameOfIt) {
  struct Case {
    ProfileWriteStatus status;
    const char* reason;
    bool left_as_it_was;
  };
  const Case cases[] = {
      {ProfileWriteStatus::unreadable, "is not a regular file of at most 1 MiB", true},
      {ProfileWriteStatus::read_only, "is read-only", true},
      {ProfileWriteStatus::too_large, "would grow past 1 MiB", true},
      {ProfileWriteStatus::busy, "another save", true},
      {ProfileWriteStatus::failed, "could not be written", true},
      {ProfileWriteStatus::part_written, "may not hold the new settings whole", false},
  };
  const std::filesystem::path file = "/opt/selvarin/Selvarin.ini";
  for (const Case& c : cases) {
    const std::string message = save_failure_message(file, c.status);
    EXPECT_NE(message.find("/opt/selvarin/Selvarin.ini"), std::string::npos) << c.reason;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find("left as it was") != std::string::npos, c.left_as_it_was) << message;
  }
  EXPECT_EQ(save_failure_message(file, ProfileWriteStatus::written), "");
}

// What other programs see of the writes of the settings file, through
// inotify on its folder: files renamed onto it, and closes of it after
// writing (a file renamed onto it while open counts both).
class FileWriteCounter {
 public:
  FileWriteCounter(const std::filesystem::path& dir, std::string name)
      : fd_(::inotify_init1(IN_NONBLOCK)), name_(std::move(name)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~FileWriteCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileWriteCounter(const FileWriteCounter&) = delete;
  FileWriteCounter& operator=(const FileWriteCounter&) = delete;
  bool ok() const { return fd_ >= 0; }

  struct Writes {
    int renames = 0, closes = 0;
  };
  // Those since the last call.
  Writes writes() {
    Writes w;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->len > 0 && name_ == e->name) {
          if (e->mask & IN_MOVED_TO) ++w.renames;
          if (e->mask & IN_CLOSE_WRITE) ++w.closes;
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
    return w;
  }

 private:
  int fd_;
  std::string name_;
};

// Each command is one write of the file, whether it is replaced by a rename
// or, having a second name, rewritten in place, and gives the very bytes the
// key-by-key updates give: the expected files are written out by hand from
// the rules (a key replaced where it stands, a missing one added at the end
// of its section, a missing section at the end).
TEST(SaveCommands, OneCommandOneWrite) {
  const PositionSettings position{"5", "12", true, "52", "4", true, "10"};
  const std::string saved_position =
      "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\nlat_min=4\n"
      "north=1\nsouth=0\naltitude=10\n";
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    bool second_name;                   // a hard link beside the file
    bool position;                      // Save position, else Save settings (north up)
    std::string after;
  };
  const Case cases[] = {
      {"position, no file", std::nullopt, false, true, saved_position},
      {"settings, no file", std::nullopt, false, false, "[settings]\nnorth_up=1\nsouth_up=0\n"},
      {"position over another one",
       "[position]\nlon_deg=170\nlon_min=59\neast=0\nwest=1\nlat_deg=-5\nlat_min=1\nnorth=0\n"
       "south=1\naltitude=1234\n[settings]\nnorth_up=0\nsouth_up=1\n",
       false, true, saved_position + "[settings]\nnorth_up=0\nsouth_up=1\n"},
      {"settings into a file of a position", saved_position, false, false,
       saved_position + "[settings]\nnorth_up=1\nsouth_up=0\n"},
      {"position, two names, some keys there",
       "[settings]\nnorth_up=0\n[position]\nlat_deg=1\n", true, true,
       "[settings]\nnorth_up=0\n[position]\nlat_deg=52\nlon_deg=5\nlon_min=12\neast=1\nwest=0\n"
       "lat_min=4\nnorth=1\nsouth=0\naltitude=10\n"},
      {"settings, two names", "[settings]\nsouth_up=1\nnorth_up=0\n", true, false,
       "[settings]\nsouth_up=0\nnorth_up=1\n"},
      {"position, byte-order mark and CRLF", "\xEF\xBB\xBF[position]\r\nlon_deg=7\r\n", false, true,
       "\xEF\xBB\xBF[position]\r\nlon_deg=5\r\nlon_min=12\r\neast=1\r\nwest=0\r\nlat_deg=52\r\n"
       "lat_min=4\r\nnorth=1\r\nsouth=0\r\naltitude=10\r\n"},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    auto file = settings_file_path(dir.path());
    if (c.before) write_file(file, *c.before);
    if (c.second_name) {
      ASSERT_EQ(::link(file.c_str(), (dir.path() / "second.ini").c_str()), 0);
    }
    FileWriteCounter counter(dir.path(), file.filename());
    ASSERT_TRUE(counter.ok());
    if (c.position) {
      save_position(file, position);
    } else {
      save_settings(file, true);
    }
    // The file with a second name is rewritten in place; the others are
    // replaced by a rename.
    FileWriteCounter::Writes writes = counter.writes();
    EXPECT_EQ(writes.closes, 1) << c.name;
    EXPECT_EQ(writes.renames, c.second_name ? 0 : 1) << c.name;
    EXPECT_EQ(read_file(file), c.after) << c.name;
    if (c.second_name) {
      EXPECT_EQ(read_file(dir.path() / "second.ini"), c.after) << c.name;
    }
    EXPECT_EQ(testing::directory_listing(dir.path()),
              c.second_name ? "Selvarin.ini|second.ini" : "Selvarin.ini") << c.name;
  }
}

// Both commands leave a read-only file exactly as it was and say so.
TEST(SaveCommands, ReadOnlyFileUntouched) {
  TempDirectory dir;
  auto file = settings_file_path(dir.path());
  write_file(file, "[position]\nlon_deg=1\n");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  auto before = testing::snapshot(file);
  EXPECT_EQ(save_position(file, {"5", "12", true, "52", "4", true, "10"}),
            ProfileWriteStatus::read_only);
  EXPECT_EQ(save_settings(file, true), ProfileWriteStatus::read_only);
  EXPECT_EQ(testing::snapshot(file), before);
  EXPECT_EQ(testing::directory_listing(dir.path()), "Selvarin.ini");
}

}  // namespace
}  // namespace selvarin

#include "ui/profile_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "temp_directory.h"

namespace selvarin {
namespace {

using testing::TempDirectory;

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

}  // namespace
}  // namespace selvarin

/*
 * Works out start-up values by plain calculation, apart from the clock reading and the link lookup
 * that finds the program's folder.
 */
#include "ui/startup.h"

#include <cmath>
#include <system_error>

namespace selvarin {

std::chrono::system_clock::time_point system_clock_now() {
  return std::chrono::system_clock::now();
}

ClockFields clock_fields(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // floor, unlike a truncating cast, also holds before 1970: one minute before the epoch gives
  // 23:59 on 31 December 1969.
  auto day_start = floor<days>(now);
  year_month_day date{day_start};
  hh_mm_ss time{floor<minutes>(now - day_start)};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count())};
}

std::string decimal_text(int value) { return std::to_string(value); }

WindowOrigin centred_origin(int screen_width, int screen_height, int window_width,
                            int window_height) {
  // A window wider than the screen gets a negative left: 800 and 1000 give -100.
  return {(screen_width - window_width) / 2, (screen_height - window_height) / 2};
}

std::filesystem::path program_directory_of(const std::filesystem::path& executable_link) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink(executable_link, ec);
  // A relative target names no fixed folder by itself, so it too gives an empty path.
  if (ec || !program.is_absolute()) return {};
  return program.parent_path();
}

std::filesystem::path running_program_directory() {
  return program_directory_of("/proc/self/exe");
}

int pixels_of_twips(int twips, double dots_per_inch) {
  // At 96 dots per inch 996 twips come to 66.4, so 66; halves round away from zero.
  return static_cast<int>(std::lround(twips * dots_per_inch / kTwipsPerInch));
}

}  // namespace selvarin

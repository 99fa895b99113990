#pragma once
// Start-up values of the main window that need no window system: the date
// and time fields from the clock, the centred place of a window and the
// program's folder.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace selvarin {

// The clock that start-up reads; tests hand in a fixed instant.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;
// The computer's clock.
std::chrono::system_clock::time_point system_clock_now();

// The values of the fields inp_year .. inp_minute. The fields are Universal
// Time, so they come from the instant itself (system_clock counts UT), never
// from the local time, and all five from one reading, so the date and the
// time cannot fall on either side of midnight.
struct ClockFields {
  int year = 0, month = 0, day = 0;  // Gregorian calendar, UT
  int hour = 0, minute = 0;          // UT
};
ClockFields clock_fields(std::chrono::system_clock::time_point now);

// Plain decimal text of a whole number, as the clock fields show it.
std::string decimal_text(int value);

// Top left corner that centres a window of the given size on a screen of the
// given size (both in the same unit); the window keeps its size.
struct WindowOrigin {
  int left = 0, top = 0;
};
WindowOrigin centred_origin(int screen_width, int screen_height, int window_width,
                            int window_height);

// The folder of the program that a link such as /proc/self/exe names, in the
// link's own bytes (a folder name need not be valid UTF-8); empty when the
// link cannot be read.
std::filesystem::path program_directory_of(const std::filesystem::path& executable_link);
// The folder of the running program (Linux: /proc/self/exe), or empty.
std::filesystem::path running_program_directory();

// Twips (1/1440 inch) to whole pixels at the screen's logical resolution.
inline constexpr double kTwipsPerInch = 1440;
int pixels_of_twips(int twips, double dots_per_inch);

}  // namespace selvarin

#pragma once
// The main window as the developer tools give it to the picture command: the
// thirteen request arguments YEAR MONTH DAY HOUR MINUTE LON_DEG LON_MIN E|W
// LAT_DEG LAT_MIN N|S ALTITUDE POS_ANGLE as field texts and hemisphere
// options, an orientation, a picture box of a given drawable size, and the
// one message box recorded instead of shown.

#include <array>
#include <iterator>
#include <string>

#include "render/picture_surface.h"
#include "tools/common/argument_text.h"
#include "ui/window_services.h"

namespace selvarin::tools {

// The request's eleven field texts and its two hemisphere options.
struct RequestArguments {
  std::array<std::string, kInputFieldCount> fields;  // in the order of InputField
  bool lon_east = false;
  bool lat_south = false;
};

// The names of the thirteen request arguments, in their order on the command line.
inline constexpr const char* kRequestArgumentNames[] = {
    "YEAR",    "MONTH",   "DAY",     "HOUR", "MINUTE",   "LON_DEG",  "LON_MIN",
    "E|W",     "LAT_DEG", "LAT_MIN", "N|S",  "ALTITUDE", "POS_ANGLE",
};

// The request of argv[0 .. 12]. False when E|W or N|S is neither letter or a
// number argument is not a decimal number (is_decimal_argument); error then
// names the argument and quotes what was given.
inline bool parse_request_arguments(char** argv, RequestArguments& request,
                                    std::string* error = nullptr) {
  auto refuse = [&](int i, const char* wanted) {
    if (error)
      *error = std::string(kRequestArgumentNames[i]) + " must be " + wanted + ", not \"" + argv[i] + "\"";
    return false;
  };
  constexpr int kEastWest = 7, kNorthSouth = 10;  // the two letters; numbers elsewhere
  for (int i = 0; i < static_cast<int>(std::size(kRequestArgumentNames)); ++i) {
    if (i != kEastWest && i != kNorthSouth && !is_decimal_argument(argv[i]))
      return refuse(i, "a decimal number such as 5, -5 or 2.5");
  }
  const std::string east_west = argv[kEastWest], north_south = argv[kNorthSouth];
  if (east_west != "E" && east_west != "W") return refuse(kEastWest, "E or W");
  if (north_south != "N" && north_south != "S") return refuse(kNorthSouth, "N or S");
  request.fields = {argv[0], argv[1], argv[2], argv[3], argv[4],  argv[5],
                    argv[6], argv[8], argv[9], argv[11], argv[12]};
  request.lon_east = east_west == "E";
  request.lat_south = north_south == "S";
  return true;
}

class CommandLineWindow final : public WindowServices {
 public:
  CommandLineWindow(RequestArguments request, bool north_up, int width, int height)
      : request_(std::move(request)), north_up_(north_up), picture_(width, height) {}

  std::string field_text(InputField field) const override {
    return request_.fields[static_cast<int>(field)];
  }
  bool option_selected(OptionButton option) const override {
    switch (option) {
      case OptionButton::opn_lon_E: return request_.lon_east;
      case OptionButton::opn_lon_W: return !request_.lon_east;
      case OptionButton::opn_lat_N: return !request_.lat_south;
      case OptionButton::opn_lat_S: return request_.lat_south;
      case OptionButton::opt_north: return north_up_;
      case OptionButton::opt_south: return !north_up_;
    }
    return false;
  }
  void set_focus(InputField) override {}
  void show_message_box(const std::string& text, int, const std::string& title) override {
    message_ = text;
    message_title_ = title;
    refused_ = true;
  }
  void set_mouse_pointer(MousePointer) override {}
  void set_progress_value(double) override {}
  void set_picture_button_enabled(bool) override {}
  PictureSurface& picture() override { return picture_; }
  void refresh_picture() override {}

  // Whether a check refused the request, with its message and box title.
  bool refused() const { return refused_; }
  const std::string& message() const { return message_; }
  const std::string& message_title() const { return message_title_; }

 private:
  RequestArguments request_;
  bool north_up_;
  PictureSurface picture_;
  bool refused_ = false;
  std::string message_, message_title_;
};

}  // namespace selvarin::tools

#pragma once
// The window double of the tests: field texts and option states set by the
// test, a picture box of a given size, every service call logged in order
// (so a test can check what a request changed and in which order) and every
// progress value kept.

#include <array>
#include <string>
#include <vector>

#include "ui/window_services.h"

namespace selvarin::testing {

// A request that passes every check: 2000 January 1, 12:00 UT, 5° 12′ E,
// 52° 4′ N, 10 m, position angle 90.
inline const std::array<std::string, kInputFieldCount> kValidFields = {
    "2000", "1", "1", "12", "0", "5", "12", "52", "4", "10", "90"};

class FakeWindow : public WindowServices {
 public:
  explicit FakeWindow(int width = 329, int height = 329) : surface_(width, height) {}

  // The eleven texts in the order of InputField.
  void set_fields(const std::array<std::string, kInputFieldCount>& texts) { texts_ = texts; }
  void set_field(InputField f, std::string text) { texts_[static_cast<int>(f)] = std::move(text); }
  void set_all_fields(const std::string& text) { texts_.fill(text); }
  void select(OptionButton b, bool on) { options_[static_cast<int>(b)] = on; }

  std::string field_text(InputField f) const override { return texts_[static_cast<int>(f)]; }
  bool option_selected(OptionButton b) const override { return options_[static_cast<int>(b)]; }
  void set_focus(InputField f) override {
    focus = f;
    log.push_back("focus " + std::to_string(static_cast<int>(f)));
  }
  void show_message_box(const std::string& text, int style, const std::string& title) override {
    messages.push_back(text);
    message_style = style;
    message_title = title;
    log.push_back("message");
  }
  void set_mouse_pointer(MousePointer p) override {
    pointer = p;
    log.push_back(p == MousePointer::hourglass ? "hourglass" : "default pointer");
  }
  void set_progress_value(double v) override {
    progress = v;
    progress_values.push_back(v);
    log.push_back("progress " + std::to_string(static_cast<int>(v)));
  }
  void set_picture_button_enabled(bool on) override {
    picture_button_enabled = on;
    log.push_back(on ? "button enabled" : "button disabled");
  }
  PictureSurface& picture() override { return surface_; }
  void refresh_picture() override { log.push_back("refresh"); }

  std::vector<std::string> messages;
  int message_style = 0;
  std::string message_title;
  std::vector<std::string> log;
  std::vector<double> progress_values;
  InputField focus = InputField::inp_year;
  MousePointer pointer = MousePointer::default_pointer;
  double progress = 0;
  bool picture_button_enabled = true;

 private:
  std::array<std::string, kInputFieldCount> texts_{};
  std::array<bool, 6> options_{};
  PictureSurface surface_;
};

}  // namespace selvarin::testing

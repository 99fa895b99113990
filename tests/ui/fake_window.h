#pragma once
// A window without a window system: field texts and option states held in
// arrays, the picture button's state recorded. For the rules that only read
// fields and set the button; it has no picture.

#include <array>
#include <cstdlib>
#include <string>

#include "render/window_services.h"

namespace selvarin::testing {

class FakeWindow final : public WindowServices {
 public:
  std::array<std::string, kInputFieldCount> texts;
  std::array<bool, 6> options{};
  bool picture_button_enabled = false;

  std::string field_text(InputField f) const override { return texts[static_cast<int>(f)]; }
  bool option_selected(OptionButton o) const override { return options[static_cast<int>(o)]; }
  void set_focus(InputField) override {}
  void show_message_box(const std::string&, int, const std::string&) override {}
  void set_mouse_pointer(MousePointer) override {}
  void set_progress_value(double) override {}
  void set_picture_button_enabled(bool enabled) override { picture_button_enabled = enabled; }
  [[noreturn]] PictureSurface& picture() override { std::abort(); }
  void refresh_picture() override {}

  void fill_all() {
    for (auto& t : texts) t = "0";
  }
};

}  // namespace selvarin::testing

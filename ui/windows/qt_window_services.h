#pragma once
// The window services of the main window in Qt: what the picture command and
// the renderer read from and do to CollectForm.

#include "ui/window_services.h"

namespace selvarin {

class CollectForm;

class QtWindowServices final : public WindowServices {
 public:
  explicit QtWindowServices(CollectForm& form) : form_(form) {}
  ~QtWindowServices() override;

  std::string field_text(InputField field) const override;
  bool option_selected(OptionButton option) const override;
  void set_focus(InputField field) override;
  // A modal box titled title with the exclamation icon and one OK button
  // (the only style the program uses).
  void show_message_box(const std::string& text, int style, const std::string& title) override;
  // The hourglass as the application's override cursor, over every window.
  void set_mouse_pointer(MousePointer pointer) override;
  // Sets the bar and repaints it at once, since the drawing that sets it
  // runs without returning to the event loop.
  void set_progress_value(double value) override;
  void set_picture_button_enabled(bool enabled) override;
  PictureSurface& picture() override;
  // Repaints the picture box at once.
  void refresh_picture() override;

 private:
  CollectForm& form_;
  bool hourglass_shown_ = false;
};

}  // namespace selvarin

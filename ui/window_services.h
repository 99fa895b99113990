#pragma once
// What the picture command and the input rules ask of the main window: field
// texts, option states, focus, the modal message box, the mouse pointer, the
// progress bar, the picture button and the picture box. The progress bar is
// also what the renderer reports to. The Qt window implements it, the
// developer tools a command-line window, and tests use a double.

#include <string>

#include "render/picture_surface.h"
#include "render/render_progress.h"

namespace selvarin {

// The eleven text fields of the main window, in the order of the picture
// command's table.
enum class InputField {
  inp_year, inp_month, inp_day, inp_hour, inp_minute,
  inp_lon_deg, inp_lon_min, inp_lat_deg, inp_lat_min,
  inp_altitude, inp_pos_angle,
};
inline constexpr int kInputFieldCount = 11;

// The six option buttons (three groups of two).
enum class OptionButton { opn_lon_E, opn_lon_W, opn_lat_N, opn_lat_S, opt_north, opt_south };

// The application's mouse pointer.
enum class MousePointer : int { default_pointer = 0, hourglass = 11 };

// Style of the error box: the exclamation icon with an OK button only.
inline constexpr int kMessageBoxExclamationOk = 48;

class WindowServices : public RenderProgress {
 public:
  virtual ~WindowServices() = default;

  // The whole text of a field.
  virtual std::string field_text(InputField field) const = 0;
  // Whether an option button is selected (its Value is -1).
  virtual bool option_selected(OptionButton option) const = 0;
  // Gives the keyboard focus to a field.
  virtual void set_focus(InputField field) = 0;
  // A modal message box; returns when the user has closed it.
  virtual void show_message_box(const std::string& text, int style,
                                const std::string& title) = 0;
  // Shown over every window of the program until changed.
  virtual void set_mouse_pointer(MousePointer pointer) = 0;
  // set_progress_value (of RenderProgress): ProgressBar.Value, a whole
  // number 0 to kProgressMaximum; the bar shows it at once.
  // Enables or disables btn_picture ("Show pi&cture").
  virtual void set_picture_button_enabled(bool enabled) = 0;
  // The picture box's persistent image (ShowPicture); its size is the
  // drawable size of the box in pixels.
  virtual PictureSurface& picture() = 0;
  // Shows the persistent image on the screen at once.
  virtual void refresh_picture() = 0;
};

}  // namespace selvarin

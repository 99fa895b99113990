#pragma once
// CollectForm: the main window. Eleven digit-only fields for the UT date and
// time, the observer's position and the star's position angle; three pairs of
// option buttons; the picture box, the progress bar, the two command buttons
// and the menu. Built and filled (init_main_window) before it is first shown.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/profile_file.h"
#include "ui/window_services.h"
#include "ui/windows/about_box.h"
#include "ui/startup.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace selvarin {

class PictureBox;

// What the window takes from the program: tests replace the clock, the
// settings directory, the picture command and the end of the program.
struct CollectFormEnvironment {
  // Directory that holds Selvarin.ini (the running program's directory).
  std::filesystem::path program_directory;
  UtcClock clock = system_clock_now;
  // The click of "Show picture".
  std::function<void(WindowServices&)> picture_command;
  // "Exit": ends the program at once.
  std::function<void()> exit_program;
  // Builds the built-in tables at the end of start-up.
  std::function<void()> load_tables;
};

class CollectForm : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the controls and runs init_main_window; the caller shows it.
  explicit CollectForm(CollectFormEnvironment environment, QWidget* parent = nullptr);
  ~CollectForm() override;

  // The controls the window services and the tests reach.
  QLineEdit* field(InputField f) const { return fields_[static_cast<int>(f)]; }
  QRadioButton* option(OptionButton o) const { return options_[static_cast<int>(o)]; }
  QPushButton* picture_button() const { return btn_picture_; }
  QPushButton* exit_button() const { return btn_exit_; }
  QProgressBar* progress_bar() const { return progress_bar_; }
  PictureBox* picture_box() const { return show_picture_; }
  QAction* save_position_action() const { return mnu_position_; }
  // The About box while it is loaded (shown or hidden), else null.
  AboutSelvarin* about_box() const { return about_; }

  WindowServices& services() { return *services_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_controls();
  void build_menu();
  void init_main_window();
  void update_show_picture_button();
  void update_save_position_menu();
  void save_position();
  void save_settings();
  // A save that did not write the file: the error box says why.
  void report_save(const std::filesystem::path& file, ProfileWriteStatus status);
  void show_about_box();
  void exit_program();
  std::filesystem::path settings_file() const;

  CollectFormEnvironment environment_;
  std::unique_ptr<WindowServices> services_;
  std::array<QLineEdit*, kInputFieldCount> fields_{};
  std::array<QRadioButton*, 6> options_{};
  QPushButton* btn_picture_ = nullptr;
  QPushButton* btn_exit_ = nullptr;
  PictureBox* show_picture_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QAction* mnu_position_ = nullptr;
  QPointer<AboutSelvarin> about_;
};

}  // namespace selvarin

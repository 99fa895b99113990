#pragma once
// AboutSelvarin: the About box, a small modeless window with the program's
// description and version and an "&OK" button that hides it.

#include <QWidget>

class QPushButton;

namespace selvarin {

class AboutSelvarin : public QWidget {
  Q_OBJECT
 public:
  // Builds the box (hidden) and centres it on the screen: its load.
  explicit AboutSelvarin(QWidget* owner);

  QPushButton* ok_button() const { return command1_; }

 private:
  void centre_on_screen();
  void hide_about_box();

  QPushButton* command1_ = nullptr;
};

}  // namespace selvarin

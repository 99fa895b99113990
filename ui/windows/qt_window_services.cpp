/*
 * Carries requests made through the services interface to the form's controls and reads their
 * state straight from the widgets. Only the hourglass state is remembered here. Progress and
 * picture updates repaint at once, so they show even while a long computation keeps the event loop
 * waiting.
 */
#include "ui/windows/qt_window_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "ui/windows/collect_form.h"
#include "ui/windows/picture_box.h"

namespace selvarin {

// The override cursor belongs to the application and would outlast this object.
QtWindowServices::~QtWindowServices() {
  if (hourglass_shown_) QApplication::restoreOverrideCursor();
}

std::string QtWindowServices::field_text(InputField field) const {
  return form_.field(field)->text().toStdString();
}

bool QtWindowServices::option_selected(OptionButton option) const {
  return form_.option(option)->isChecked();
}

void QtWindowServices::set_focus(InputField field) { form_.field(field)->setFocus(Qt::OtherFocusReason); }

void QtWindowServices::show_message_box(const std::string& text, int /*style*/,
                                        const std::string& title) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Ok, &form_);
  box.exec();
}

void QtWindowServices::set_mouse_pointer(MousePointer pointer) {
  bool hourglass = pointer == MousePointer::hourglass;
  // Qt stacks override cursors, so a repeated request is dropped; a second push would need a
  // second restore.
  if (hourglass == hourglass_shown_) return;
  if (hourglass) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  hourglass_shown_ = hourglass;
}

void QtWindowServices::set_progress_value(double value) {
  QProgressBar* bar = form_.progress_bar();
  // Rounds to the nearest whole step, halves away from zero: 41.5 becomes 42.
  bar->setValue(static_cast<int>(std::lround(value)));
  bar->repaint();
}

void QtWindowServices::set_picture_button_enabled(bool enabled) {
  form_.picture_button()->setEnabled(enabled);
}

PictureSurface& QtWindowServices::picture() { return form_.picture_box()->surface(); }

void QtWindowServices::refresh_picture() { form_.picture_box()->repaint(); }

}  // namespace selvarin

// selvarin: the main window of the lunar occultation tool.
#include <QApplication>

#include "ui/picture_command.h"
#include "ui/windows/collect_form.h"
#include "ui/load_tables.h"
#include "ui/windows/window_look.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(selvarin::program_icon());
  selvarin::CollectFormEnvironment environment;
  // applicationDirPath needs the QApplication above to exist already. All fields of environment
  // must be set before it is moved into the window, since it holds nothing to rely on afterwards.
  environment.program_directory = QCoreApplication::applicationDirPath().toStdString();
  environment.picture_command = selvarin::make_moon_picture;
  environment.load_tables = selvarin::load_tables;
  selvarin::CollectForm window(std::move(environment));
  window.show();
  return app.exec();
}

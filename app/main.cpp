// selvarin: the main window of the lunar occultation tool.
#include <QApplication>
#include <QFile>
#include <filesystem>

#include "ui/picture_command.h"
#include "ui/windows/collect_form.h"
#include "ui/load_tables.h"
#include "ui/startup.h"
#include "ui/windows/window_look.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(selvarin::program_icon());
  selvarin::CollectFormEnvironment environment;
  // The folder's own bytes: Qt's text of it loses those of a name that is
  // not valid UTF-8, and Selvarin.ini would then be looked for elsewhere.
  std::filesystem::path directory = selvarin::running_program_directory();
  if (directory.empty())
    directory = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  environment.program_directory = std::move(directory);
  environment.picture_command = selvarin::make_moon_picture;
  environment.load_tables = selvarin::load_tables;
  selvarin::CollectForm window(std::move(environment));
  window.show();
  return app.exec();
}

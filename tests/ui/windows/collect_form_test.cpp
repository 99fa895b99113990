// The main window and the About box under the offscreen platform: typing,
// focus, the enabling rules, the default button, the menu shortcuts, the
// settings commands and the About box's life cycle.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "hostile_files.h"
#include "temp_directory.h"
#include "ui/picture_command.h"
#include "ui/windows/collect_form.h"
#include "ui/load_tables.h"
#include "ui/settings_file.h"
#include "ui/windows/picture_box.h"
#include "ui/startup.h"

using namespace selvarin;
using testing::read_file;
using testing::TempDirectory;
using testing::write_file;

namespace {

// The clock of every test: 0:07 UT on 1 January 2000.
std::chrono::system_clock::time_point fixed_clock() {
  using namespace std::chrono;
  return sys_days{year{2000} / January / day{1}} + minutes{7};
}

const char* const kSavedFile =
    "[position]\nlon_deg=5\nlon_min=12\neast=1\nwest=0\nlat_deg=52\nlat_min=4\n"
    "north=1\nsouth=0\naltitude=10\n[settings]\nnorth_up=1\nsouth_up=0\n";

// One main window with its own settings directory and a record of what the
// picture command and the exit were asked to do.
struct Window {
  TempDirectory dir;
  int picture_runs = 0;
  int exits = 0;
  std::unique_ptr<CollectForm> form;

  // picture: the real picture command, else a counter. prepare: makes what
  // stands at the settings path before start-up.
  explicit Window(const char* settings = nullptr, bool real_picture = false,
                  const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    if (settings) write_file(dir.path() / "Selvarin.ini", settings);
    if (prepare) prepare(dir.path() / "Selvarin.ini");
    CollectFormEnvironment env;
    env.program_directory = dir.path();
    env.clock = fixed_clock;
    if (real_picture) {
      env.picture_command = [this](WindowServices& w) {
        ++picture_runs;
        make_moon_picture(w);
      };
      env.load_tables = load_tables;
    } else {
      env.picture_command = [this](WindowServices&) { ++picture_runs; };
    }
    env.exit_program = [this] { ++exits; };
    form = std::make_unique<CollectForm>(std::move(env));
    form->show();
    form->activateWindow();
  }

  QLineEdit* field(InputField f) const { return form->field(f); }
  QRadioButton* option(OptionButton o) const { return form->option(o); }
  QPushButton* picture_button() const { return form->picture_button(); }
  bool save_position_enabled() const { return form->save_position_action()->isEnabled(); }
  std::filesystem::path settings() const { return dir.path() / "Selvarin.ini"; }

  void fill_all() {
    const char* texts[] = {"2000", "1", "1", "0", "7", "5", "12", "52", "4", "10", "90"};
    for (int i = 0; i < kInputFieldCount; ++i)
      field(static_cast<InputField>(i))->setText(texts[i]);
  }
};

// Opens a field's context menu as a right click does and gives its Paste.
QAction* open_context_menu_paste(QLineEdit* field) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(field, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (a->text().startsWith("&Paste")) return a;
  return nullptr;
}

void close_popups() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Triggers action and gives the title and text of the modal box it shows,
// "title: text", closing the box; empty when it shows none.
QString trigger_and_close_box(QAction* action) {
  QString box_text;
  QObject guard;  // drops the timer if no box ran it
  QTimer::singleShot(0, &guard, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box_text = box->windowTitle() + ": " + box->text();
      box->accept();
    }
  });
  action->trigger();
  return box_text;
}

QString focus_name() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName() : QString("(none)");
}

}  // namespace

class CollectFormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(qgetenv("QT_QPA_PLATFORM") == "offscreen");
  }

  void startWithoutSettingsFile() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    // The UT clock fields, plain decimal.
    QCOMPARE(w.field(InputField::inp_year)->text(), QString("2000"));
    QCOMPARE(w.field(InputField::inp_month)->text(), QString("1"));
    QCOMPARE(w.field(InputField::inp_day)->text(), QString("1"));
    QCOMPARE(w.field(InputField::inp_hour)->text(), QString("0"));
    QCOMPARE(w.field(InputField::inp_minute)->text(), QString("7"));
    for (InputField f : {InputField::inp_lon_deg, InputField::inp_lon_min, InputField::inp_lat_deg,
                         InputField::inp_lat_min, InputField::inp_altitude,
                         InputField::inp_pos_angle})
      QVERIFY(w.field(f)->text().isEmpty());
    QVERIFY(w.option(OptionButton::opn_lon_E)->isChecked());
    QVERIFY(!w.option(OptionButton::opn_lon_W)->isChecked());
    QVERIFY(w.option(OptionButton::opn_lat_N)->isChecked());
    QVERIFY(w.option(OptionButton::opt_south)->isChecked());
    QVERIFY(!w.option(OptionButton::opt_north)->isChecked());
    QVERIFY(!w.picture_button()->isEnabled());
    QVERIFY(!w.save_position_enabled());
    QCOMPARE(focus_name(), QString("inp_year"));
    QCOMPARE(w.field(InputField::inp_year)->selectedText(), QString("2000"));
    QCOMPARE(w.form->progress_bar()->value(), 0);
    QCOMPARE(w.form->progress_bar()->minimum(), 0);
    QCOMPARE(w.form->progress_bar()->maximum(), 27);
    QVERIFY(!std::filesystem::exists(w.settings()));
  }

  void startWithSavedFile() {
    Window w(kSavedFile);
    QCOMPARE(w.field(InputField::inp_lon_deg)->text(), QString("5"));
    QCOMPARE(w.field(InputField::inp_lat_deg)->text(), QString("52"));
    QCOMPARE(w.field(InputField::inp_altitude)->text(), QString("10"));
    QVERIFY(w.option(OptionButton::opt_north)->isChecked());
    QVERIFY(w.save_position_enabled());
    QVERIFY(!w.picture_button()->isEnabled());  // the position angle is never restored
  }

  // A restored text that typing could not produce stays as it is, however long.
  // A settings "file" that cannot be read whole, or a read-only one: the
  // window starts with the defaults (or the read values), and both save
  // commands leave the path exactly as it was and each says so in an error
  // box.
  void hostileSettingsFiles_data() {
    QTest::addColumn<int>("kind");  // a HostileFile, or -1: a read-only file
    for (const auto& c : testing::kHostileFiles) QTest::newRow(c.name) << int(c.kind);
    QTest::newRow("read-only file") << -1;
  }

  void hostileSettingsFiles() {
    QFETCH(int, kind);
    bool made = true;
    Window w(nullptr, false, [&](const std::filesystem::path& file) {
      if (kind < 0) {
        write_file(file, kSavedFile);
        made = ::chmod(file.c_str(), 0444) == 0;
      } else {
        made = testing::make_hostile_file(file, static_cast<testing::HostileFile>(kind));
      }
    });
    if (!made) QSKIP("the superuser reads a file without read permission");
    const bool read_only = kind < 0;
    QCOMPARE(w.field(InputField::inp_lon_deg)->text(), QString(read_only ? "5" : ""));
    QVERIFY(w.option(OptionButton::opn_lon_E)->isChecked());
    QCOMPARE(w.option(OptionButton::opt_north)->isChecked(), read_only);
    auto before = testing::snapshot(w.settings());
    w.fill_all();
    w.field(InputField::inp_lon_deg)->setText("7");
    w.option(OptionButton::opt_south)->setChecked(true);
    const QString box =
        "Error: " + QString::fromStdString(save_failure_message(
                        w.settings(), read_only ? ProfileWriteStatus::read_only
                                                : ProfileWriteStatus::unreadable));
    QCOMPARE(trigger_and_close_box(w.form->save_position_action()), box);
    QCOMPARE(trigger_and_close_box(w.form->findChild<QAction*>("mnu_settings")), box);
    QVERIFY(testing::snapshot(w.settings()) == before);
    QCOMPARE(QString::fromStdString(testing::directory_listing(w.dir.path())), QString("Selvarin.ini"));
    QVERIFY(w.form->isVisible());
  }

  void restoredTextsStayWhole() {
    Window w("[position]\nlat_deg=-5\nlon_deg=9E99\n");
    QCOMPARE(w.field(InputField::inp_lat_deg)->text(), QString("-5"));
    QCOMPARE(w.field(InputField::inp_lon_deg)->text(), QString("9" + QString(99, '0')));
  }

  void windowGeometry() {
    Window w;
    const double dpi = w.form->screen()->logicalDotsPerInch();
    QWidget* client = w.form->centralWidget();
    QCOMPARE(client->width(), pixels_of_twips(9435, dpi));
    QCOMPARE(client->height(), pixels_of_twips(6735, dpi));
    PictureBox* box = w.form->picture_box();
    QCOMPARE(box->width(), pixels_of_twips(5000, dpi));
    QCOMPARE(w.form->services().picture().ScaleWidth(), box->width() - 2 * PictureBox::kBorderWidth);
    QCOMPARE(w.form->services().picture().ScaleHeight(), box->height() - 2 * PictureBox::kBorderWidth);
    if (dpi == 96) QCOMPARE(w.form->services().picture().ScaleWidth(), 329);
    QCOMPARE(w.form->minimumSize(), w.form->maximumSize());  // fixed size
    Qt::WindowFlags flags = w.form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.form->windowTitle(), QString("Selvarin (Brevanor)"));
    QVERIFY(!w.form->windowIcon().isNull());
    QCOMPARE(w.form->findChild<QGroupBox*>("Frame1")->title(), QString(" Date and time (UT)  "));
    // Centred on the screen.
    QRect s = w.form->screen()->geometry();
    QCOMPARE(w.form->x(), s.left() + (s.width() - w.form->width()) / 2);
    QCOMPARE(w.form->y(), s.top() + (s.height() - w.form->height()) / 2);
  }

  // Every caption exactly, with its access key.
  void captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const char* rows[][2] = {
        {"Frame1", " Date and time (UT)  "}, {"Frame2", " Settings  "},
        {"Frame3", " Position  "},          {"Frame6", " Star  "},
        {"lbl_year", "ye&ar"},              {"lbl_month", "&month"},
        {"lbl_day", "&day"},                {"lbl_hour", "&hour"},
        {"lbl_minute", "m&inute"},          {"Label1", ":"},
        {"Label7", "l&ongitude"},           {"Label9", "la&titude"},
        {"Label11", "a&ltitude"},           {"Label13", "meters"},
        {"Label6", "&position angle :"},    {"opn_lon_E", "&E"},
        {"opn_lon_W", "&W"},                {"opn_lat_N", "&N"},
        {"opn_lat_S", "&S"},                {"opt_north", " no&rth is up"},
        {"opt_south", " so&uth is up"},     {"btn_picture", "Show pi&cture"},
        {"btn_exit", "E&xit"},              {"mnu_position", "Save &position"},
        {"mnu_settings", "Save &settings"}, {"mnu_exit", "E&xit"},
        {"mnu_about", "&About Selvarin"},
    };
    for (const auto& row : rows) QTest::newRow(row[0]) << row[0] << row[1];
  }

  void captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Window w;
    QObject* o = w.form->findChild<QObject*>(name);
    QVERIFY(o);
    if (auto* g = qobject_cast<QGroupBox*>(o)) QCOMPARE(g->title(), caption);
    else if (auto* l = qobject_cast<QLabel*>(o)) QCOMPARE(l->text(), caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) QCOMPARE(b->text(), caption);
    else if (auto* a = qobject_cast<QAction*>(o)) QCOMPARE(a->text(), caption);
    else QFAIL("not a control with a caption");
  }

  void menuShortcuts() {
    Window w;
    QCOMPARE(w.form->findChild<QAction*>("mnu_position")->shortcut(), QKeySequence("Ctrl+P"));
    QCOMPARE(w.form->findChild<QAction*>("mnu_settings")->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(w.form->findChild<QAction*>("mnu_about")->shortcut(), QKeySequence("Ctrl+A"));
    QVERIFY(w.form->findChild<QAction*>("mnu_exit")->shortcut().isEmpty());
    QCOMPARE(w.form->findChild<QMenu*>("mnu_file")->title(), QString("&File"));
    QCOMPARE(w.form->findChild<QMenu*>("mnu_help")->title(), QString("&Help"));
  }

  // The services the picture command and the renderer use, on the real window.
  void windowServices() {
    Window w;
    WindowServices& services = w.form->services();
    w.field(InputField::inp_lon_min)->setText("12");
    QCOMPARE(services.field_text(InputField::inp_lon_min), std::string("12"));
    QVERIFY(services.option_selected(OptionButton::opn_lon_E));
    QVERIFY(!services.option_selected(OptionButton::opn_lat_S));
    services.set_mouse_pointer(MousePointer::hourglass);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    services.set_mouse_pointer(MousePointer::default_pointer);
    QVERIFY(!QApplication::overrideCursor());
    services.set_progress_value(27);
    QCOMPARE(w.form->progress_bar()->value(), 27);
    services.set_picture_button_enabled(true);
    QVERIFY(w.picture_button()->isEnabled());
    // A pixel set on the surface shows at the same place inside the border.
    PictureSurface& picture = services.picture();
    picture.PSet(0, 0, rgb(255, 255, 0));
    picture.PSet(10, 20, rgb(210, 210, 210));
    services.refresh_picture();
    QImage shown = w.form->picture_box()->grab().toImage();
    const int b = PictureBox::kBorderWidth;
    QCOMPARE(shown.pixelColor(b, b), QColor(255, 255, 0));
    QCOMPARE(shown.pixelColor(b + 10, b + 20), QColor(210, 210, 210));
    QCOMPARE(shown.pixelColor(b + 1, b), QColor(0, 0, 0));
    QCOMPARE(shown.pixelColor(b + picture.ScaleWidth() - 1, b + picture.ScaleHeight() - 1),
             QColor(0, 0, 0));
  }

  void typing_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("letters discarded") << int(InputField::inp_year) << "abcXYZ" << "";
    QTest::newRow("minus sign discarded") << int(InputField::inp_lat_deg) << "-5" << "5";
    QTest::newRow("plus sign discarded") << int(InputField::inp_altitude) << "+12" << "12";
    QTest::newRow("blank discarded") << int(InputField::inp_day) << "1 2" << "12";
    QTest::newRow("full stop and comma discarded") << int(InputField::inp_altitude) << "2.5,1" << "251";
    QTest::newRow("digits kept") << int(InputField::inp_pos_angle) << "359" << "359";
    QTest::newRow("full year refuses more") << int(InputField::inp_year) << "123456" << "1234";
    QTest::newRow("full longitude refuses more") << int(InputField::inp_lon_deg) << "1234" << "123";
    QTest::newRow("full month refuses more") << int(InputField::inp_month) << "123" << "12";
    // Every field's maximum length.
    const std::pair<InputField, const char*> limits[] = {
        {InputField::inp_day, "12"},     {InputField::inp_hour, "12"},
        {InputField::inp_minute, "12"},  {InputField::inp_lon_min, "12"},
        {InputField::inp_lat_deg, "12"}, {InputField::inp_lat_min, "12"},
        {InputField::inp_altitude, "1234"}, {InputField::inp_pos_angle, "123"}};
    for (const auto& [f, kept] : limits)
      QTest::newRow(qPrintable(QString("maximum length of field %1").arg(int(f))))
          << int(f) << "123456" << kept;
  }

  void typing() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Window w;
    QLineEdit* f = w.field(static_cast<InputField>(field));
    f->clear();
    f->setFocus();
    QTest::keyClicks(f, typed);
    QCOMPARE(f->text(), result);
  }

  // Text that arrives otherwise than one character per key press meets the
  // digit rule too: several characters in one press, an input method's
  // commit, a drop.
  void textWithoutSingleKeyPresses() {
    Window w;
    QLineEdit* year = w.field(InputField::inp_year);
    year->clear();
    year->setFocus();
    QKeyEvent several(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1a");
    QApplication::sendEvent(year, &several);
    QCOMPARE(year->text(), QString(""));
    QKeyEvent digits(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "12");
    QApplication::sendEvent(year, &digits);
    QCOMPARE(year->text(), QString("12"));
    QVERIFY(!year->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!year->acceptDrops());
  }

  void editingKeys() {
    Window w;
    QLineEdit* year = w.field(InputField::inp_year);
    year->setFocus();
    year->setCursorPosition(4);
    QTest::keyClick(year, Qt::Key_Backspace);
    QCOMPARE(year->text(), QString("200"));
    QTest::keyClick(year, Qt::Key_Home);
    QTest::keyClick(year, Qt::Key_Delete);
    QCOMPARE(year->text(), QString("00"));
    // Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z type control characters: discarded,
    // so no clipboard edit and no undo reaches the field.
    year->selectAll();
    for (Qt::Key k : {Qt::Key_X, Qt::Key_V, Qt::Key_Z, Qt::Key_C})
      QTest::keyClick(year, k, Qt::ControlModifier);
    QCOMPARE(year->text(), QString("00"));
    QTest::keyClick(year, Qt::Key_Escape);
    QCOMPARE(year->text(), QString("00"));
    QVERIFY(w.form->isVisible());
  }

  // Pasting (Shift+Insert types no character) obeys the maximum length too,
  // while a longer restored text can still be shortened.
  void pasteAndMaximumLength() {
    Window w("[position]\nlon_deg=12345e0\n");
    QLineEdit* year = w.field(InputField::inp_year);
    year->clear();
    QGuiApplication::clipboard()->setText("12");
    QTest::keyClick(year, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(year->text(), QString("12"));
    QGuiApplication::clipboard()->setText("345");
    QTest::keyClick(year, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(year->text(), QString("12"));
    QLineEdit* lon = w.field(InputField::inp_lon_deg);
    QCOMPARE(lon->text(), QString("1234"));
    lon->setCursorPosition(4);
    QTest::keyClick(lon, Qt::Key_Backspace);
    QCOMPARE(lon->text(), QString("123"));
    QTest::keyClick(lon, Qt::Key_9);
    QCOMPARE(lon->text(), QString("123"));
  }

  // A paste enters only when every pasted character is a digit, by each
  // route: the paste key, the context menu's Paste, the middle button (on a
  // window system with a selection to paste, such as X11).
  void pasteDigitsOnly_data() {
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("digits");     // every pasted character a digit
    QTest::addColumn<QString>("result");  // of the empty position angle field
    const char* const routes[] = {"Shift+Insert", "context menu", "middle button"};
    struct Row {
      const char* name;
      QString pasted;
      bool digits;
      QString result;
    };
    const Row rows[] = {
        {"letters", "abc", false, ""},
        {"digits", "12", true, "12"},
        {"digit then letter", "1a", false, ""},
        {"letter then digit", "a1", false, ""},
        {"minus sign", "-5", false, ""},
        {"full stop", "2.5", false, ""},
        {"leading blank", " 5", false, ""},
        {"line break", "5\n", false, ""},
        {"Backspace character", "5\b", false, ""},
        {"Arabic-Indic digit three", QString(QChar(0x0663)), false, ""},
        {"digits longer than the field", "1234", true, ""},
    };
    for (int route = 0; route < 3; ++route)
      for (const Row& r : rows)
        QTest::newRow(qPrintable(QString("%1, %2").arg(routes[route], r.name)))
            << route << r.pasted << r.digits << r.result;
  }

  void pasteDigitsOnly() {
    QFETCH(int, route);
    QFETCH(QString, pasted);
    QFETCH(bool, digits);
    QFETCH(QString, result);
    Window w;
    QLineEdit* f = w.field(InputField::inp_pos_angle);
    f->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (route == 0) {
      clipboard->setText(pasted);
      QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (route == 1) {
      clipboard->setText(pasted);
      QAction* paste = open_context_menu_paste(f);
      QVERIFY(paste);
      QCOMPARE(paste->isEnabled(), digits);
      paste->trigger();
      close_popups();
    } else {
      if (!clipboard->supportsSelection()) QSKIP("this window system has no selection to paste");
      clipboard->setText(pasted, QClipboard::Selection);
      QTest::mouseClick(f, Qt::MiddleButton);
    }
    QCOMPARE(f->text(), result);
  }

  // A refused paste leaves the field's text, selected or not, as it was; the
  // menu's Paste checks the clipboard when chosen, not only when opened.
  void refusedPasteKeepsText() {
    Window w;
    QLineEdit* year = w.field(InputField::inp_year);
    year->setFocus();
    year->selectAll();
    QGuiApplication::clipboard()->setText("abc");
    QTest::keyClick(year, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(year->text(), QString("2000"));
    QGuiApplication::clipboard()->setText("1999");
    QTest::keyClick(year, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(year->text(), QString("1999"));

    year->selectAll();
    QGuiApplication::clipboard()->setText("1998");
    QAction* paste = open_context_menu_paste(year);
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    QGuiApplication::clipboard()->setText("19x8");
    paste->trigger();
    close_popups();
    QCOMPARE(year->text(), QString("1999"));
  }

  void tabSelectsWholeText() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_Tab);
    QCOMPARE(focus_name(), QString("inp_month"));
    QCOMPARE(w.field(InputField::inp_month)->selectedText(), QString("1"));
    // The next digit replaces the old value.
    QTest::keyClick(w.field(InputField::inp_month), Qt::Key_9);
    QCOMPARE(w.field(InputField::inp_month)->text(), QString("9"));
  }

  void tabOrder() {
    Window w;
    w.fill_all();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.field(InputField::inp_year)->setFocus();
    // Tab enters an option group at its selected button and then leaves it.
    const QStringList expected = {"inp_month",  "inp_day",     "inp_hour",     "inp_minute",
                                  "inp_lon_deg", "inp_lon_min", "opn_lon_E",    "inp_lat_deg",
                                  "inp_lat_min", "opn_lat_N",   "inp_altitude", "opt_south",
                                  "inp_pos_angle", "btn_picture", "btn_exit",   "ShowPicture",
                                  "inp_year"};
    for (const QString& name : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(focus_name(), name);
    }
  }

  void accessKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Alt+P position angle") << int(Qt::Key_P) << "inp_pos_angle";
    QTest::newRow("Alt+O longitude") << int(Qt::Key_O) << "inp_lon_deg";
    QTest::newRow("Alt+T latitude") << int(Qt::Key_T) << "inp_lat_deg";
    QTest::newRow("Alt+L altitude") << int(Qt::Key_L) << "inp_altitude";
    QTest::newRow("Alt+I minute") << int(Qt::Key_I) << "inp_minute";
    QTest::newRow("Alt+M month") << int(Qt::Key_M) << "inp_month";
    QTest::newRow("Alt+D day") << int(Qt::Key_D) << "inp_day";
    QTest::newRow("Alt+E east") << int(Qt::Key_E) << "opn_lon_E";
    QTest::newRow("Alt+W west") << int(Qt::Key_W) << "opn_lon_W";
    QTest::newRow("Alt+N north") << int(Qt::Key_N) << "opn_lat_N";
    QTest::newRow("Alt+S south") << int(Qt::Key_S) << "opn_lat_S";
    QTest::newRow("Alt+R north is up") << int(Qt::Key_R) << "opt_north";
    QTest::newRow("Alt+U south is up") << int(Qt::Key_U) << "opt_south";
  }

  void accessKeys() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(focus_name(), focus);
  }

  // The rules after each kind of change: each field emptied and refilled.
  void enablingRules_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("position");
    for (int i = 0; i < kInputFieldCount; ++i) {
      bool position = i >= int(InputField::inp_lon_deg) && i <= int(InputField::inp_altitude);
      QTest::newRow(qPrintable(QString("field %1").arg(i))) << i << position;
    }
  }

  void enablingRules() {
    QFETCH(int, field);
    QFETCH(bool, position);
    Window w;
    w.fill_all();
    QVERIFY(w.picture_button()->isEnabled());
    QVERIFY(w.save_position_enabled());
    QLineEdit* f = w.field(static_cast<InputField>(field));
    f->setFocus();
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
    QVERIFY(f->text().isEmpty());
    QVERIFY(!w.picture_button()->isEnabled());
    QCOMPARE(w.save_position_enabled(), !position);
    QTest::keyClick(f, Qt::Key_0);  // a 0 counts as filled
    QVERIFY(w.picture_button()->isEnabled());
    QVERIFY(w.save_position_enabled());
  }

  // After a drawn picture the button stays off, though every field is
  // filled, until the next text change or option click.
  void pictureButtonAfterPicture() {
    Window w(kSavedFile, true);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.field(InputField::inp_pos_angle)->setText("90");
    QVERIFY(w.picture_button()->isEnabled());
    w.field(InputField::inp_minute)->setFocus();
    QTest::keyClick(w.picture_button(), Qt::Key_Space);
    QCOMPARE(w.picture_runs, 1);
    QVERIFY(!w.picture_button()->isEnabled());
    QCOMPARE(w.form->progress_bar()->value(), 0);
    QCOMPARE(focus_name(), QString("inp_year"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The picture is on the surface: on 2000 January 1 at 0:07 UT the Moon is
    // a waning crescent (0.27 lit, eraMoon98 and eraEpv00), so the disc's
    // centre lies on the night side, the disc or the map under it dimmed by
    // the mask (72, 72, 72): no bit outside the mask, and not the black
    // background.
    const PictureSurface& p = w.form->services().picture();
    const Rgb centre = p.Point(p.ScaleWidth() / 2, p.ScaleHeight() / 2);
    QCOMPARE(centre & ~rgb(72, 72, 72), Rgb(0));
    QVERIFY(centre != 0);
    // An option click, even on the selected button, enables it again.
    QTest::mouseClick(w.option(OptionButton::opt_north), Qt::LeftButton);
    QVERIFY(w.picture_button()->isEnabled());
    QTest::keyClick(w.picture_button(), Qt::Key_Space);
    QVERIFY(!w.picture_button()->isEnabled());
    // So does choosing the other button of a group with an arrow key.
    w.option(OptionButton::opn_lon_E)->setFocus();
    QTest::keyClick(w.option(OptionButton::opn_lon_E), Qt::Key_Right);
    QVERIFY(w.option(OptionButton::opn_lon_W)->isChecked());
    QVERIFY(w.picture_button()->isEnabled());
    QTest::keyClick(w.picture_button(), Qt::Key_Space);
    QVERIFY(!w.picture_button()->isEnabled());
    // And so does a text change.
    QTest::keyClick(w.field(InputField::inp_minute), Qt::Key_8);
    QVERIFY(w.picture_button()->isEnabled());
  }

  void enterIsTheDefaultButton() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QLineEdit* year = w.field(InputField::inp_year);
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(w.picture_runs, 0);  // disabled: nothing
    w.fill_all();
    QTest::keyClick(year, Qt::Key_Return);
    QTest::keyClick(year, Qt::Key_Enter);
    QTest::keyClick(w.option(OptionButton::opn_lon_W), Qt::Key_Return);
    QCOMPARE(w.picture_runs, 3);
    QCOMPARE(year->text(), QString("2000"));
    QTest::keyClick(w.form->exit_button(), Qt::Key_Return);  // on btn_exit: Exit
    QCOMPARE(w.picture_runs, 3);
    QCOMPARE(w.exits, 1);
  }

  void ctrlPNothingWhileDisabled() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!std::filesystem::exists(w.settings()));
    QCOMPARE(w.field(InputField::inp_year)->text(), QString("2000"));
  }

  void saveCommandsByShortcut() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.fill_all();
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_P, Qt::ControlModifier);
    w.option(OptionButton::opt_north)->setChecked(true);
    QTest::keyClick(w.field(InputField::inp_altitude), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(read_file(w.settings()), std::string(kSavedFile));
    // A save that writes shows no box.
    QCOMPARE(trigger_and_close_box(w.form->save_position_action()), QString());
  }

  // The box of the first failing check, then the focus on that check's field
  // with its whole text selected, whichever control had the focus before.
  void errorMessageBox_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("selected");
    QTest::newRow("hour") << int(InputField::inp_hour) << "24" << "Invalid hour.  " << "inp_hour"
                          << "24";
    QTest::newRow("date on the year") << int(InputField::inp_day) << "32" << "Invalid date.  "
                                      << "inp_year" << "2000";
    QTest::newRow("latitude minutes") << int(InputField::inp_lat_min) << "60"
                                      << "Invalid latitude.  " << "inp_lat_min" << "60";
    QTest::newRow("position angle") << int(InputField::inp_pos_angle) << "360"
                                    << "Invalid position angle.  " << "inp_pos_angle" << "360";
  }

  void errorMessageBox() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, selected);
    Window w(kSavedFile, true);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.field(InputField::inp_pos_angle)->setText("90");
    w.field(static_cast<InputField>(field))->setText(typed);
    w.picture_button()->setFocus();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      box->accept();
    });
    w.picture_button()->click();
    QCOMPARE(title, QString("Error"));
    QCOMPARE(text, message);
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(w.form->focusWidget()->objectName(), focus);
    // A window system gives the main window back its activation when the box
    // closes, and with it the focus to that field; the offscreen platform
    // leaves that to the program.
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(focus_name(), focus);
    QCOMPARE(w.field(static_cast<InputField>(field))->text(), typed);
    QCOMPARE(qobject_cast<QLineEdit*>(w.form->focusWidget())->selectedText(), selected);
    QVERIFY(w.picture_button()->isEnabled());  // a failed request leaves it as it was
  }

  void aboutBoxLifeCycle() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QVERIFY(!w.form->about_box());
    // Ctrl+A opens it even while a field holds the focus.
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_A, Qt::ControlModifier);
    AboutSelvarin* about = w.form->about_box();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(w.field(InputField::inp_year)->text(), QString("2000"));
    QRect s = about->screen()->geometry();
    QCOMPARE(about->pos(), QPoint(s.left() + (s.width() - about->width()) / 2,
                                  s.top() + (s.height() - about->height()) / 2));
    // Moved, hidden by OK, shown again at the moved place.
    about->move(40, 50);
    QTest::mouseClick(about->ok_button(), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QCOMPARE(w.form->about_box(), about);
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(about->isVisible());
    QCOMPARE(about->pos(), QPoint(40, 50));
    // Asked again while shown: still the one box.
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.form->findChildren<AboutSelvarin*>().size(), 1);
    // Its close box removes it; the next one is built anew and centred.
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.form->about_box());
    QTest::keyClick(w.field(InputField::inp_year), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.form->about_box());
    about = w.form->about_box();
    QCOMPARE(about->pos(), QPoint(s.left() + (s.width() - about->width()) / 2,
                                  s.top() + (s.height() - about->height()) / 2));
  }

  void aboutBoxContents() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.form.get(), Qt::Key_A, Qt::ControlModifier);
    AboutSelvarin* about = w.form->about_box();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowActive(about));
    const double dpi = about->screen()->logicalDotsPerInch();
    QCOMPARE(about->windowTitle(), QString("About Selvarin"));
    QCOMPARE(about->size(), QSize(pixels_of_twips(3405, dpi), pixels_of_twips(2265, dpi)));
    QCOMPARE(about->palette().color(QPalette::Window), QColor(192, 192, 192));
    QVERIFY(!about->windowIcon().isNull());
    QVERIFY(!(about->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(about->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(about->findChild<QLabel*>("Label3")->text(), QString("version 3.0   (32 bit)"));
    QCOMPARE(about->ok_button()->text(), QString("&OK"));
    QCOMPARE(about->focusWidget(), about->ok_button());
    QVERIFY(!about->isWindowModified());
    // Esc does nothing; Enter presses OK.
    QTest::keyClick(about->ok_button(), Qt::Key_Escape);
    QVERIFY(about->isVisible());
    QTest::keyClick(about->ok_button(), Qt::Key_Return);
    QVERIFY(!about->isVisible());
    // Modeless: the main window takes input while the box is shown.
    QTest::keyClick(w.form.get(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!about->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }

  void exitButtonAndMenu() {
    Window w;
    w.form->findChild<QAction*>("mnu_about")->trigger();
    QVERIFY(w.form->about_box()->isVisible());
    QTest::mouseClick(w.form->exit_button(), Qt::LeftButton);
    QCOMPARE(w.exits, 1);
    w.form->findChild<QAction*>("mnu_exit")->trigger();
    QCOMPARE(w.exits, 2);
  }

  // Closing the main window ends the program even while the About box is
  // loaded, hidden or shown: the box does not count as a last window.
  void closingMainWindowEndsProgram() {
    Window w;
    w.form->findChild<QAction*>("mnu_about")->trigger();
    QVERIFY(w.form->about_box()->isVisible());
    // The event loop ends with 0 when the close ends the program; the guard
    // only keeps a failing run from waiting for ever.
    QTimer::singleShot(0, w.form.get(), [&] { w.form->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(std::chrono::seconds(30));
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

QTEST_MAIN(CollectFormTest)
#include "collect_form_test.moc"

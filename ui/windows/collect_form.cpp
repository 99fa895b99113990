#include "ui/windows/collect_form.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QValidator>
#include <optional>

#include "render/render_progress.h"
#include "ui/windows/about_box.h"
#include "ui/input_rules.h"
#include "ui/windows/picture_box.h"
#include "ui/windows/window_look.h"
#include "ui/windows/qt_window_services.h"
#include "ui/picture_inputs.h"
#include "ui/settings_file.h"

namespace selvarin {

namespace {

// Client area under the menu bar, twips.
constexpr int kClientWidthTwips = 9435;
constexpr int kClientHeightTwips = 6735;

// The containers of the controls: the window's client area and the frames.
enum class Container { window, Frame1, Frame2, Frame3, Frame4, Frame5, Frame6 };
constexpr int kContainerCount = 7;

// Place and size, twips, from the top left corner of the container.
struct TwipsRect {
  int left, top, width, height;
};

struct FrameLayout {
  Container frame;
  const char* name;
  Container in;
  const char* caption;  // null: a frame without caption
  TwipsRect place;
};
// In order of construction (a frame before the frames inside it).
constexpr FrameLayout kFrames[] = {
    {Container::Frame1, "Frame1", Container::window, " Date and time (UT)  ", {240, 240, 3690, 2295}},
    {Container::Frame3, "Frame3", Container::window, " Position  ", {240, 2720, 3690, 1575}},
    {Container::Frame4, "Frame4", Container::Frame3, nullptr, {2600, 420, 1035, 375}},
    {Container::Frame5, "Frame5", Container::Frame3, nullptr, {2600, 800, 1050, 375}},
    {Container::Frame2, "Frame2", Container::window, " Settings  ", {240, 4500, 3690, 1095}},
    {Container::Frame6, "Frame6", Container::window, " Star  ", {240, 5760, 3690, 735}},
};

struct FieldLayout {
  InputField field;
  const char* name;
  Container in;
  TwipsRect place;
  int max_length;  // characters that typing may put into the field
};
// In tab order.
constexpr FieldLayout kFields[] = {
    {InputField::inp_year, "inp_year", Container::Frame1, {1200, 385, 975, 285}, 4},
    {InputField::inp_month, "inp_month", Container::Frame1, {1200, 745, 975, 285}, 2},
    {InputField::inp_day, "inp_day", Container::Frame1, {1200, 1105, 975, 285}, 2},
    {InputField::inp_hour, "inp_hour", Container::Frame1, {1200, 1465, 975, 285}, 2},
    {InputField::inp_minute, "inp_minute", Container::Frame1, {1200, 1825, 975, 285}, 2},
    {InputField::inp_lon_deg, "inp_lon_deg", Container::Frame3, {1200, 465, 495, 285}, 3},
    {InputField::inp_lon_min, "inp_lon_min", Container::Frame3, {1920, 465, 495, 285}, 2},
    {InputField::inp_lat_deg, "inp_lat_deg", Container::Frame3, {1200, 825, 495, 285}, 2},
    {InputField::inp_lat_min, "inp_lat_min", Container::Frame3, {1920, 825, 495, 285}, 2},
    {InputField::inp_altitude, "inp_altitude", Container::Frame3, {1200, 1185, 495, 285}, 4},
    {InputField::inp_pos_angle, "inp_pos_angle", Container::Frame6, {1500, 285, 630, 285}, 3},
};

struct LabelLayout {
  const char* name;
  Container in;
  const char* caption;
  TwipsRect place;
  std::optional<InputField> buddy;  // the field its access key focuses
};
constexpr LabelLayout kLabels[] = {
    {"lbl_year", Container::Frame1, "ye&ar", {240, 400, 375, 255}, InputField::inp_year},
    {"Label1", Container::Frame1, ":", {960, 400, 255, 255}, std::nullopt},
    {"lbl_month", Container::Frame1, "&month", {240, 760, 495, 255}, InputField::inp_month},
    {"Label2", Container::Frame1, ":", {960, 760, 255, 255}, std::nullopt},
    {"lbl_day", Container::Frame1, "&day", {240, 1120, 375, 255}, InputField::inp_day},
    {"Label3", Container::Frame1, ":", {960, 1120, 255, 255}, std::nullopt},
    {"lbl_hour", Container::Frame1, "&hour", {240, 1480, 375, 255}, InputField::inp_hour},
    {"Label4", Container::Frame1, ":", {960, 1480, 255, 255}, std::nullopt},
    {"lbl_minute", Container::Frame1, "m&inute", {240, 1840, 615, 255}, InputField::inp_minute},
    {"Label5", Container::Frame1, ":", {960, 1840, 255, 255}, std::nullopt},
    {"Label7", Container::Frame3, "l&ongitude", {240, 480, 735, 255}, InputField::inp_lon_deg},
    {"Label8", Container::Frame3, ":", {960, 480, 255, 255}, std::nullopt},
    {"Label9", Container::Frame3, "la&titude", {240, 840, 735, 255}, InputField::inp_lat_deg},
    {"Label10", Container::Frame3, ":", {960, 840, 255, 255}, std::nullopt},
    {"Label11", Container::Frame3, "a&ltitude", {240, 1200, 735, 255}, InputField::inp_altitude},
    {"Label12", Container::Frame3, ":", {960, 1200, 255, 255}, std::nullopt},
    {"Label13", Container::Frame3, "meters", {1920, 1200, 615, 255}, std::nullopt},
    {"Label6", Container::Frame6, "&position angle :", {240, 300, 1215, 255}, InputField::inp_pos_angle},
};

struct OptionLayout {
  OptionButton option;
  const char* name;
  Container in;
  const char* caption;
  TwipsRect place;
};
// In tab order; each pair shares its frame, which makes it one group.
constexpr OptionLayout kOptions[] = {
    {OptionButton::opn_lon_E, "opn_lon_E", Container::Frame4, "&E", {0, 0, 495, 375}},
    {OptionButton::opn_lon_W, "opn_lon_W", Container::Frame4, "&W", {480, 0, 555, 375}},
    {OptionButton::opn_lat_N, "opn_lat_N", Container::Frame5, "&N", {0, 0, 615, 375}},
    {OptionButton::opn_lat_S, "opn_lat_S", Container::Frame5, "&S", {480, 0, 615, 375}},
    {OptionButton::opt_north, "opt_north", Container::Frame2, " no&rth is up", {240, 360, 1455, 255}},
    {OptionButton::opt_south, "opt_south", Container::Frame2, " so&uth is up", {240, 720, 1575, 255}},
};

bool is_position_field(InputField f) {
  return f == InputField::inp_lon_deg || f == InputField::inp_lon_min ||
         f == InputField::inp_lat_deg || f == InputField::inp_lat_min ||
         f == InputField::inp_altitude;
}

// The character code that a key press types, or nothing for keys that type
// no character (arrows, Delete, Home, End, Tab, function keys).
std::optional<std::uint16_t> typed_character(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Backspace: return kBackspaceCode;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  // Ctrl and a letter type the control character of that letter
  // (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26).
  if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
    return static_cast<std::uint16_t>(e.key() - Qt::Key_A + 1);
  if (e.key() >= Qt::Key_Escape) return std::nullopt;  // Qt's codes of keys without a character
  if (e.text().isEmpty()) return std::nullopt;
  return e.text().at(0).unicode();
}

// Whether a key press passes the digit rule. A press that types several
// characters at once passes only when every one of them does.
bool passes_digit_filter(const QKeyEvent& e) {
  if (auto code = typed_character(e)) {
    filter_digit_key(*code);
    if (*code == 0) return false;
  }
  if (e.text().size() > 1 && !(e.modifiers() & Qt::ControlModifier)) {
    for (QChar c : e.text()) {
      std::uint16_t code = c.unicode();
      filter_digit_key(code);
      if (code == 0) return false;
    }
  }
  return true;
}

// A text field of the window: typed characters pass filter_digit_key, a paste
// by any route enters only when pasted_text_passes, an edit of the user
// (typing or pasting) that would make the text longer than the maximum length
// is refused, and receiving the focus selects the whole text.
// The maximum length bounds the user's edits only: a longer text set by the
// program (a restored setting) stays whole, and may still be shortened.
class DigitField : public QLineEdit {
 public:
  DigitField(int max_length, QWidget* parent)
      : QLineEdit(parent), limit_(max_length, this) {
    setValidator(&limit_);
    // Text can reach an edit field without a key press, through an input
    // method or a compose sequence, or dropped on it; the digit rule would
    // not see it, so the field takes neither.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& t) { committed_length_ = static_cast<int>(t.size()); });
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!passes_digit_filter(*e)) {
      e->accept();
      return;
    }
    // Shift+Insert (Ctrl+V types a discarded control character).
    if (e->matches(QKeySequence::Paste)) {
      paste_digits(QClipboard::Clipboard);
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

  // The middle button pastes the selection of the window system, where it
  // has one (X11), at the cursor.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
      paste_digits(QClipboard::Selection);
      e->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(e);
  }

  // The standard menu, its Paste bound to the digit rule: the one action
  // connected to QLineEdit::paste is found by taking that connection away
  // (made by name or by member pointer, depending on the Qt version).
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    for (QAction* a : menu->actions()) {
      bool pastes = disconnect(a, SIGNAL(triggered()), this, SLOT(paste()));
      pastes = disconnect(a, &QAction::triggered, this, &QLineEdit::paste) || pastes;
      if (pastes) {
        a->setEnabled(a->isEnabled() && pasted_text_passes(clipboard_text(QClipboard::Clipboard)));
        connect(a, &QAction::triggered, this, [this] { paste_digits(QClipboard::Clipboard); });
      }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }

  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    select_field_text();
  }

 private:
  // Qt validates the user's edits but not setText.
  class LengthLimit : public QValidator {
   public:
    LengthLimit(int max_length, DigitField* field) : max_length_(max_length), field_(field) {}
    State validate(QString& input, int&) const override {
      bool too_long = input.size() > max_length_ && input.size() > field_->committed_length_;
      return too_long ? Invalid : Acceptable;
    }

   private:
    int max_length_;
    DigitField* field_;
  };

  void select_field_text() { setSelection(0, static_cast<int>(text().size())); }

  static std::u16string clipboard_text(QClipboard::Mode mode) {
    QString t = QGuiApplication::clipboard()->text(mode);
    return {reinterpret_cast<const char16_t*>(t.utf16()), static_cast<std::size_t>(t.size())};
  }

  // The clipboard's text in place of the selected text, or the selection's
  // text at the cursor (the selected text stays), when it passes the rule;
  // else nothing changes. The length limit still applies.
  void paste_digits(QClipboard::Mode mode) {
    if (isReadOnly()) return;
    std::u16string t = clipboard_text(mode);
    if (!pasted_text_passes(t)) return;
    if (mode == QClipboard::Selection) deselect();
    insert(QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())));
  }

  LengthLimit limit_;
  int committed_length_ = 0;  // length of the text before the edit under way
};

}  // namespace

CollectForm::CollectForm(CollectFormEnvironment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)) {
  setObjectName("CollectForm");
  setWindowTitle("Selvarin (Brevanor)");
  setWindowIcon(program_icon());
  // Fixed single border: minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  services_ = std::make_unique<QtWindowServices>(*this);
  build_menu();
  build_controls();
  init_main_window();
}

CollectForm::~CollectForm() = default;

void CollectForm::build_controls() {
  const double dpi = screen()->logicalDotsPerInch();
  auto px = [dpi](int twips) { return pixels_of_twips(twips, dpi); };
  auto place = [&](QWidget* w, const TwipsRect& r) {
    w->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height));
  };

  QFont small = font();
  small.setPointSizeF(kControlFontPoints);
  setFont(small);
  menuBar()->setFont(small);

  auto* client = new QWidget(this);
  client->setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips));
  setCentralWidget(client);

  std::array<QWidget*, kContainerCount> containers{};
  containers[static_cast<int>(Container::window)] = client;
  auto container = [&](Container c) { return containers[static_cast<int>(c)]; };
  for (const FrameLayout& f : kFrames) {
    auto* frame = new QGroupBox(f.caption ? f.caption : "", container(f.in));
    frame->setObjectName(f.name);
    if (!f.caption) frame->setFlat(true);
    place(frame, f.place);
    containers[static_cast<int>(f.frame)] = frame;
  }

  for (const FieldLayout& f : kFields) {
    auto* field = new DigitField(f.max_length, container(f.in));
    field->setObjectName(f.name);
    place(field, f.place);
    fields_[static_cast<int>(f.field)] = field;
    if (is_position_field(f.field)) {
      connect(field, &QLineEdit::textChanged, this, [this] {
        update_save_position_menu();
        update_show_picture_button();
      });
    } else {
      connect(field, &QLineEdit::textChanged, this, [this] { update_show_picture_button(); });
    }
  }

  for (const LabelLayout& l : kLabels) {
    auto* label = new QLabel(l.caption, container(l.in));
    label->setObjectName(l.name);
    place(label, l.place);
    fit_label_width(label);
    if (l.buddy) label->setBuddy(field(*l.buddy));
  }

  for (const OptionLayout& o : kOptions) {
    auto* button = new QRadioButton(o.caption, container(o.in));
    button->setObjectName(o.name);
    place(button, o.place);
    options_[static_cast<int>(o.option)] = button;
    connect(button, &QRadioButton::clicked, this, [this] { update_show_picture_button(); });
  }

  btn_picture_ = new QPushButton("Show pi&cture", client);
  btn_picture_->setObjectName("btn_picture");
  place(btn_picture_, {7800, 5520, 1335, 375});
  connect(btn_picture_, &QPushButton::clicked, this, [this] {
    if (environment_.picture_command) environment_.picture_command(*services_);
  });

  btn_exit_ = new QPushButton("E&xit", client);
  btn_exit_->setObjectName("btn_exit");
  place(btn_exit_, {7800, 6120, 1335, 375});
  connect(btn_exit_, &QPushButton::clicked, this, &CollectForm::exit_program);

  show_picture_ = new PictureBox(client);
  show_picture_->setObjectName("ShowPicture");
  show_picture_->move(px(4200), px(330));
  show_picture_->set_box_size(QSize(px(5000), px(5000)));

  progress_bar_ = new QProgressBar(client);
  progress_bar_->setObjectName("ProgressBar");
  // The walk of the map reports 0 to kProgressMaximum.
  progress_bar_->setRange(0, kProgressMaximum);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  place(progress_bar_, {4200, 5530, 3255, 330});

  // Focus order: the fields and option groups as they stand in the frames,
  // then the two buttons and last the picture box.
  const std::vector<QWidget*> tab_order = {
      field(InputField::inp_year),     field(InputField::inp_month),
      field(InputField::inp_day),      field(InputField::inp_hour),
      field(InputField::inp_minute),   field(InputField::inp_lon_deg),
      field(InputField::inp_lon_min),  option(OptionButton::opn_lon_E),
      option(OptionButton::opn_lon_W), field(InputField::inp_lat_deg),
      field(InputField::inp_lat_min),  option(OptionButton::opn_lat_N),
      option(OptionButton::opn_lat_S), field(InputField::inp_altitude),
      option(OptionButton::opt_north), option(OptionButton::opt_south),
      field(InputField::inp_pos_angle), btn_picture_,
      btn_exit_,                       show_picture_,
  };
  for (std::size_t i = 0; i + 1 < tab_order.size(); ++i)
    setTabOrder(tab_order[i], tab_order[i + 1]);
  for (QWidget* w : tab_order) w->installEventFilter(this);

  // The menu bar above the client area; the window does not resize.
  setFixedSize(client->width(), client->height() + menuBar()->sizeHint().height());
}

void CollectForm::build_menu() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnu_file");
  mnu_position_ = file->addAction("Save &position");
  mnu_position_->setObjectName("mnu_position");
  mnu_position_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(mnu_position_, &QAction::triggered, this, &CollectForm::save_position);
  QAction* settings = file->addAction("Save &settings");
  settings->setObjectName("mnu_settings");
  settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(settings, &QAction::triggered, this, &CollectForm::save_settings);
  file->addSeparator()->setObjectName("mnu_dummy");
  QAction* exit = file->addAction("E&xit");
  exit->setObjectName("mnu_exit");
  connect(exit, &QAction::triggered, this, &CollectForm::exit_program);

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("mnu_help");
  QAction* about = help->addAction("&About Selvarin");
  about->setObjectName("mnu_about");
  about->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  connect(about, &QAction::triggered, this, &CollectForm::show_about_box);

  // The shortcuts act wherever the focus lies in the window.
  addActions({mnu_position_, settings, about});
}

void CollectForm::init_main_window() {
  // 1. The middle of the screen.
  QRect s = screen()->geometry();
  WindowOrigin origin = centred_origin(s.width(), s.height(), width(), height());
  move(s.left() + origin.left, s.top() + origin.top);

  // 2. The date and time fields, all from one reading of the clock, in UT.
  ClockFields now = clock_fields(environment_.clock());
  auto set_text = [this](InputField f, const std::string& text) {
    field(f)->setText(QString::fromStdString(text));
  };
  set_text(InputField::inp_year, decimal_text(now.year));
  set_text(InputField::inp_month, decimal_text(now.month));
  set_text(InputField::inp_day, decimal_text(now.day));
  set_text(InputField::inp_hour, decimal_text(now.hour));
  set_text(InputField::inp_minute, decimal_text(now.minute));

  // 3. The year's text selected; it takes the focus when the window shows.
  QLineEdit* year = field(InputField::inp_year);
  year->setSelection(0, static_cast<int>(year->text().size()));
  year->setFocus();

  // 4. The saved position and orientation.
  RestoredSettings restored = read_startup_settings(settings_file());
  const PositionSettings& saved = restored.position;
  auto set_pair = [this](OptionButton first, OptionButton second, bool first_selected) {
    option(first)->setChecked(first_selected);
    option(second)->setChecked(!first_selected);
  };
  set_text(InputField::inp_lon_deg, saved.lon_deg);
  set_text(InputField::inp_lon_min, saved.lon_min);
  set_pair(OptionButton::opn_lon_E, OptionButton::opn_lon_W, saved.east);
  set_text(InputField::inp_lat_deg, saved.lat_deg);
  set_text(InputField::inp_lat_min, saved.lat_min);
  set_pair(OptionButton::opn_lat_N, OptionButton::opn_lat_S, saved.north);
  set_text(InputField::inp_altitude, saved.altitude);
  set_pair(OptionButton::opt_north, OptionButton::opt_south, restored.north_up);

  // 5. The enabling rules on the final contents.
  update_save_position_menu();
  update_show_picture_button();

  // 6. The built-in tables, before the window is shown.
  if (environment_.load_tables) environment_.load_tables();
}

bool CollectForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The menu shortcuts win over a field's own editing keys (Ctrl+A is not
    // "select all" here): leaving the override unaccepted lets the shortcut
    // run, or, for a disabled entry, lets the key reach the field's filter.
    QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* a : actions())
      if (a->shortcut().matches(pressed) == QKeySequence::ExactMatch) return true;
  } else if (event->type() == QEvent::FocusIn) {
    // Tab enters an option group at its selected button.
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        QRadioButton* partner = options_[i ^ 1];  // the pairs stand at 0-1, 2-3, 4-5
        if (watched == options_[i] && !options_[i]->isChecked() && partner->isChecked()) {
          partner->setFocus(reason);
          return true;
        }
      }
    }
  } else if (event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // btn_picture is the default button: Enter reaches it before the
      // field's key filter. On btn_exit, Enter presses btn_exit itself.
      if (watched == btn_exit_) {
        btn_exit_->click();
      } else if (btn_picture_->isEnabled()) {
        btn_picture_->click();
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CollectForm::update_show_picture_button() { selvarin::update_show_picture_button(*services_); }

void CollectForm::update_save_position_menu() {
  mnu_position_->setEnabled(save_position_allowed(*services_));
}

std::filesystem::path CollectForm::settings_file() const {
  return settings_file_path(environment_.program_directory);
}

void CollectForm::save_position() {
  auto text = [this](InputField f) { return services_->field_text(f); };
  const std::filesystem::path file = settings_file();
  report_save(file, selvarin::save_position(
                        file, {text(InputField::inp_lon_deg), text(InputField::inp_lon_min),
                               services_->option_selected(OptionButton::opn_lon_E),
                               text(InputField::inp_lat_deg), text(InputField::inp_lat_min),
                               services_->option_selected(OptionButton::opn_lat_N),
                               text(InputField::inp_altitude)}));
}

void CollectForm::save_settings() {
  const std::filesystem::path file = settings_file();
  report_save(file, selvarin::save_settings(file, services_->option_selected(OptionButton::opt_north)));
}

void CollectForm::report_save(const std::filesystem::path& file, ProfileWriteStatus status) {
  if (status == ProfileWriteStatus::written) return;
  services_->show_message_box(save_failure_message(file, status), kMessageBoxExclamationOk,
                              kErrorTitle);
}

void CollectForm::show_about_box() {
  if (!about_) about_ = new AboutSelvarin(this);
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void CollectForm::exit_program() {
  if (environment_.exit_program) {
    environment_.exit_program();
  } else {
    QCoreApplication::exit(0);
  }
}

}  // namespace selvarin

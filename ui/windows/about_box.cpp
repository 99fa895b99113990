#include "ui/windows/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/windows/window_look.h"
#include "ui/startup.h"

namespace selvarin {

namespace {

// Size of the box's client area, twips.
constexpr int kAboutWidthTwips = 3405;
constexpr int kAboutHeightTwips = 2265;

}  // namespace

AboutSelvarin::AboutSelvarin(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("AboutSelvarin");
  setWindowTitle("About Selvarin");
  setWindowIcon(program_icon());
  // The close box removes the box; the next "About" builds it anew.
  setAttribute(Qt::WA_DeleteOnClose);
  // A box left open must not keep the program alive once the main window
  // is closed.
  setAttribute(Qt::WA_QuitOnClose, false);

  QFont small = font();
  small.setPointSizeF(kControlFontPoints);
  setFont(small);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(grey);
  setAutoFillBackground(true);

  const double dpi = screen()->logicalDotsPerInch();
  auto px = [dpi](int twips) { return pixels_of_twips(twips, dpi); };
  auto place = [&](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
  };
  setFixedSize(px(kAboutWidthTwips), px(kAboutHeightTwips));

  command1_ = new QPushButton("&OK", this);
  command1_->setObjectName("Command1");
  // Neither default nor cancel, but as the only control that takes the
  // focus it answers Enter and Space; Esc does nothing.
  command1_->setAutoDefault(true);
  place(command1_, 1200, 1680, 1095, 375);
  connect(command1_, &QPushButton::clicked, this, &AboutSelvarin::hide_about_box);

  auto* label1 = new QLabel("The Moon for occultation observers", this);
  label1->setObjectName("Label1");
  label1->setAlignment(Qt::AlignCenter);
  place(label1, 60, 300, 3285, 255);

  auto* label3 = new QLabel("version 3.0   (32 bit)", this);
  label3->setObjectName("Label3");
  label3->setTextFormat(Qt::PlainText);  // the three blanks stay
  place(label3, 996, 720, 1590, 255);
  fit_label_width(label3);

  command1_->setFocus();
  centre_on_screen();
}

void AboutSelvarin::centre_on_screen() {
  QRect s = screen()->geometry();
  WindowOrigin o = centred_origin(s.width(), s.height(), width(), height());
  move(s.left() + o.left, s.top() + o.top);
}

void AboutSelvarin::hide_about_box() { hide(); }

}  // namespace selvarin

/*
 * Shows the surface's pixels unscaled inside the sunken border. set_box_size ties the surface to
 * that inner area, and each paint copies the surface afresh.
 */
#include "ui/windows/picture_box.h"

#include <QImage>
#include <QPainter>

namespace selvarin {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorderWidth);
  setFocusPolicy(Qt::StrongFocus);
  // The image covers the whole drawable area, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::set_box_size(QSize outer) {
  // The size comes first because contentsRect derives from it: 333 pixels outside leave 329 for
  // the surface.
  setFixedSize(outer);
  QRect drawable = contentsRect();
  surface_.resize(drawable.width(), drawable.height());
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const int w = surface_.ScaleWidth(), h = surface_.ScaleHeight();
  if (w <= 0 || h <= 0) return;
  QImage image(w, h, QImage::Format_RGB32);
  const auto& pixels = surface_.pixels();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Format_RGB32 expects an alpha byte of 0xFF, so it is forced on.
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | pixels[static_cast<std::size_t>(y) * w + x];
  }
  QPainter painter(this);
  painter.drawImage(contentsRect().topLeft(), image);
}

}  // namespace selvarin

#include "ui/windows/window_look.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace selvarin {

namespace {

QPixmap crescent_pixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 28, 60));
  painter.drawEllipse(QRectF(0, 0, s, s));
  // The lit part: the Moon's disc less a disc of the same size shifted
  // toward the upper right, so a crescent lit from the lower left remains.
  QPainterPath moon;
  moon.addEllipse(QRectF(0.14 * s, 0.14 * s, 0.72 * s, 0.72 * s));
  QPainterPath shade;
  shade.addEllipse(QRectF(0.34 * s, 0.04 * s, 0.72 * s, 0.72 * s));
  painter.setBrush(QColor(250, 244, 200));
  painter.drawPath(moon.subtracted(shade));
  return pixmap;
}

}  // namespace

QIcon program_icon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(crescent_pixmap(size));
  return icon;
}

void fit_label_width(QLabel* label) {
  label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

}  // namespace selvarin

#pragma once
// ShowPicture: the picture box of the main window. It owns the persistent
// image (a PictureSurface as large as the box's drawable area inside its
// sunken border) and only paints its pixels; the picture command and the
// renderer draw on the surface.

#include <QFrame>

#include "render/picture_surface.h"

namespace selvarin {

class PictureBox : public QFrame {
  Q_OBJECT
 public:
  // Width of the sunken border on each side, pixels.
  static constexpr int kBorderWidth = 2;

  explicit PictureBox(QWidget* parent = nullptr);

  // Gives the box its fixed outer size in pixels; the surface takes the
  // drawable size (outer size less the border) and is cleared.
  void set_box_size(QSize outer);

  PictureSurface& surface() { return surface_; }
  const PictureSurface& surface() const { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PictureSurface surface_;
};

}  // namespace selvarin

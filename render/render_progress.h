#pragma once
// What the renderer reports while it walks the map stream: its progress, one
// unit per 1000 positions of the stream. The main window shows it on its
// progress bar; the developer tools ignore it and the tests keep it.

#include "mapdata/map_stream.h"

namespace selvarin {

// The largest progress value a walk can report, floor(kMapStreamLength / 1000)
// (27): the top of the progress bar's range, which runs from 0.
inline constexpr int kProgressMaximum = kMapStreamLength / 1000;

class RenderProgress {
 public:
  virtual ~RenderProgress() = default;
  // The walk's progress, a whole number 0 to kProgressMaximum, to be shown at
  // once: the drawing that reports it runs to its end without a pause.
  virtual void set_progress_value(double value) = 0;
};

}  // namespace selvarin

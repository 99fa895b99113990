#pragma once
// What the two windows share in their look: the program's icon (a pale
// crescent Moon on a dark round sky, drawn here) and the size of the font.

#include <QIcon>

class QLabel;

namespace selvarin {

QIcon program_icon();

// Size of the font of every control, points. The layouts in twips were made
// for an 8-point system font; with a larger default the captions would not
// fit their labels.
inline constexpr double kControlFontPoints = 8;

// Widens a label whose caption would be cut off in this font; it grows to
// the right, into the space before the next control.
void fit_label_width(QLabel* label);

}  // namespace selvarin

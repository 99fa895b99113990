#pragma once
// The program's icon: a pale crescent Moon on a dark round sky, drawn here.

#include <QIcon>

namespace selvarin {

QIcon program_icon();

}  // namespace selvarin

#include "ui/load_tables.h"

namespace selvarin {

void load_tables() {}

}  // namespace selvarin

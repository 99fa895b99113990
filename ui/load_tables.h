#pragma once
// The built-in tables, filled once at start-up before the window is shown.

namespace selvarin {

// Calls the ten libration series loaders and then the fourteen map loaders
// fill_map_stream_01 .. fill_map_stream_14, in that order, each once.
void load_tables();

}  // namespace selvarin

#pragma once
// The input rule of the eleven text fields and the two enabling rules.

#include <cstdint>
#include <string_view>

#include "ui/window_services.h"

namespace selvarin {

// Character code of Backspace, the one control character a field accepts.
inline constexpr std::uint16_t kBackspaceCode = 8;

// Key handler of every text field: the digits 0 to 9 (codes 48 to 57) and
// Backspace pass unchanged; every other typed character (letters, blanks,
// signs, the full stop, Enter, Esc, Ctrl+C/V/X/Z ...) is discarded by setting
// key_code to 0. Keys that type no character never reach it.
void filter_digit_key(std::uint16_t& key_code);

// Whether a pasted text (UTF-16, by any route: a paste key, the context menu,
// the middle mouse button) enters a field: only when it is not empty and every
// one of its characters is a digit 0 to 9, as a typed key must be. A pasted
// Backspace character is no editing key, so it does not pass.
bool pasted_text_passes(std::u16string_view text);

// Enables btn_picture exactly when all eleven fields hold text (any text:
// no trimming, no test of the contents).
void update_show_picture_button(WindowServices& window);

// Whether mnu_position ("Save position") is to be enabled: all five position
// fields (lon_deg, lon_min, lat_deg, lat_min, altitude) hold text.
bool save_position_allowed(const WindowServices& window);

}  // namespace selvarin

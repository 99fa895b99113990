/*
 * Applies one digit rule to typed keys and pasted text, and one filled-field test to two field
 * lists; each call reads the field texts anew, so no state is kept here.
 */
#include "ui/input_rules.h"

#include <algorithm>
#include <array>

namespace selvarin {

namespace {

constexpr std::array kAllFields = {
    InputField::inp_year,    InputField::inp_month,   InputField::inp_day,
    InputField::inp_hour,    InputField::inp_minute,  InputField::inp_pos_angle,
    InputField::inp_lon_deg, InputField::inp_lon_min, InputField::inp_lat_deg,
    InputField::inp_lat_min, InputField::inp_altitude,
};
// The array takes its length from its entries, so a list longer or shorter than kInputFieldCount
// stops the build.
static_assert(kAllFields.size() == kInputFieldCount);

constexpr std::array kPositionFields = {
    InputField::inp_lon_deg, InputField::inp_lon_min, InputField::inp_lat_deg,
    InputField::inp_lat_min, InputField::inp_altitude,
};

bool all_filled(const WindowServices& window, auto first, auto last) {
  return std::all_of(first, last, [&](InputField f) { return !window.field_text(f).empty(); });
}

}  // namespace

void filter_digit_key(std::uint16_t& key_code) {
  bool digit = key_code >= '0' && key_code <= '9';
  if (!digit && key_code != kBackspaceCode) key_code = 0;
}

bool pasted_text_passes(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
           // The key filter changes its argument, so a copy is tested. It lets Backspace through
           // as 8, which must be refused separately: "12" passes, "1", Backspace, "2" does not.
           std::uint16_t code = c;
           filter_digit_key(code);
           return code != 0 && code != kBackspaceCode;
         });
}

void update_show_picture_button(WindowServices& window) {
  window.set_picture_button_enabled(all_filled(window, kAllFields.begin(), kAllFields.end()));
}

bool save_position_allowed(const WindowServices& window) {
  return all_filled(window, kPositionFields.begin(), kPositionFields.end());
}

}  // namespace selvarin

/*
 * Checks which typed keys and pasted texts pass the digit rules, and when the picture button and
 * saving the position are allowed. The key and paste tests call the rules directly. The enabling
 * tests fill a FakeWindow, then read two results: update_show_picture_button leaves its answer in
 * the window's picture_button_enabled, while save_position_allowed returns it.
 */
#include "ui/input_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_window.h"

namespace selvarin {
namespace {

using testing::FakeWindow;

// Every 16-bit code: exactly the ten digits and Backspace pass unchanged.
TEST(FilterDigitKey, OnlyDigitsAndBackspacePass) {
  // The counter must be wider than 16 bits: a std::uint16_t would wrap from 65535 to 0 and the
  // loop would never end.
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    std::uint16_t k = static_cast<std::uint16_t>(code);
    filter_digit_key(k);
    bool passes = (code >= '0' && code <= '9') || code == 8;
    // The filter changes its argument in place; a discarded key becomes 0.
    EXPECT_EQ(k, passes ? code : 0u) << "code " << code;
  }
}

TEST(FilterDigitKey, NamedCharactersDiscarded) {
  struct Case {
    const char* name;
    std::uint16_t code;
  };
  // Ctrl with a letter gives the letter's place in the alphabet: C is 3, V 22, X 24, Z 26.
  const Case cases[] = {
      {"minus", '-'}, {"plus", '+'}, {"full stop", '.'}, {"comma", ','}, {"blank", ' '},
      {"letter", 'a'}, {"capital", 'E'}, {"Enter", 13}, {"Esc", 27}, {"Ctrl+C", 3},
      {"Ctrl+V", 22}, {"Ctrl+X", 24}, {"Ctrl+Z", 26}, {"Tab character", 9}, {"Delete character", 127},
  };
  for (const Case& c : cases) {
    std::uint16_t k = c.code;
    filter_digit_key(k);
    EXPECT_EQ(k, 0) << c.name;
  }
}

// A paste passes only when every character is a digit, the rule of a typed
// key, and Backspace (an editing key when typed) is text when pasted.
TEST(PastedTextPasses, EveryCharacterADigit) {
  struct Case {
    const char* name;
    std::u16string text;
    bool passes;
  };
  // The zero character needs the explicit length 3, since a plain literal would end at it, and the
  // split literal keeps \0 and 2 from merging into the octal escape \02. The last three rows are
  // digits to Unicode but lie outside '0' to '9'.
  const Case cases[] = {
      {"digits", u"0123456789", true},
      {"one digit", u"7", true},
      {"empty", u"", false},
      {"letters", u"abc", false},
      {"digit then letter", u"1a", false},
      {"letter then digit", u"a1", false},
      {"minus sign", u"-5", false},
      {"plus sign", u"+5", false},
      {"full stop", u"2.5", false},
      {"blank", u"1 2", false},
      {"line break", u"12\n", false},
      {"Backspace character", u"1\b", false},
      {"zero character", std::u16string(u"1\0" "2", 3), false},
      {"fullwidth digit one", u"\uFF11", false},
      {"Arabic-Indic digit three", u"\u0663", false},
      {"superscript two", u"\u00B2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pasted_text_passes(c.text), c.passes) << c.name;
}

// Each field emptied in turn: the picture button goes off for all eleven,
// "Save position" only for the five position fields.
TEST(EnablingRules, EveryFieldCounts) {
  struct Case {
    InputField field;
    // True when emptying the field must also forbid saving the position.
    bool position;
  };
  const Case cases[] = {
      {InputField::inp_year, false},     {InputField::inp_month, false},
      {InputField::inp_day, false},      {InputField::inp_hour, false},
      {InputField::inp_minute, false},   {InputField::inp_lon_deg, true},
      {InputField::inp_lon_min, true},   {InputField::inp_lat_deg, true},
      {InputField::inp_lat_min, true},   {InputField::inp_altitude, true},
      {InputField::inp_pos_angle, false},
  };
  for (const Case& c : cases) {
    FakeWindow w;
    w.set_all_fields("0");
    // FakeWindow starts with the button enabled, so without this the next check would pass even if
    // the rule never set it.
    w.picture_button_enabled = false;
    update_show_picture_button(w);
    EXPECT_TRUE(w.picture_button_enabled);
    EXPECT_TRUE(save_position_allowed(w));
    w.set_field(c.field, "");
    update_show_picture_button(w);
    EXPECT_FALSE(w.picture_button_enabled) << static_cast<int>(c.field);
    EXPECT_EQ(save_position_allowed(w), !c.position) << static_cast<int>(c.field);
  }
}

// A single blank is enough: what counts is that the field is not empty, not that it holds a
// number.
TEST(EnablingRules, AnyTextCountsAsFilled) {
  FakeWindow w;
  w.set_all_fields(" ");
  w.picture_button_enabled = false;
  update_show_picture_button(w);
  EXPECT_TRUE(w.picture_button_enabled);
  EXPECT_TRUE(save_position_allowed(w));
}

// With all six options off, so no hemisphere chosen, filled fields alone still allow both actions.
TEST(EnablingRules, HemisphereOptionsPlayNoPart) {
  FakeWindow w;
  w.set_all_fields("0");
  for (OptionButton o : {OptionButton::opn_lon_E, OptionButton::opn_lon_W, OptionButton::opn_lat_N,
                         OptionButton::opn_lat_S, OptionButton::opt_north, OptionButton::opt_south})
    w.select(o, false);
  w.picture_button_enabled = false;
  update_show_picture_button(w);
  EXPECT_TRUE(w.picture_button_enabled);
  EXPECT_TRUE(save_position_allowed(w));
}

}  // namespace
}  // namespace selvarin

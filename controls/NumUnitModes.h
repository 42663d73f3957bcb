#pragma once
// The unit modes of the numeric field: how a raw integer is shown (formatter), how
// typed text becomes a raw value when the field loses the focus (focus-loss parser)
// and when the owner reads a value that is still being edited (quiet parser).
// Plain logic on a small state record, in the C locale, with no window involved,
// so every mode can be checked on its own.
//
// Texts are UTF-8. The OFF word is "关闭" in Chinese and "OFF" in English; either
// word is accepted when typed, in either language.

#include <optional>
#include <string>
#include <string_view>

namespace ctl {

struct NumFieldState {
    int raw = 0;
    int min = 0;
    int max = 0;
    double scale = 0.0;
    double offset = 0.0;
    int temperature = 75; // degrees Celsius + 50
    std::string suffix; // unit text given with the mode
    bool chinese = false; // language of the texts
};

class NumUnitModes {
public:
    static constexpr int kModeCount = 41;
    // One delay step: a sample at 48 kHz, in ms.
    static constexpr double kStepMs = 1.0 / 48.0;
    static constexpr double kDelayLimitMs = 20.0; // mode 0
    static constexpr double kWideDelayLimitMs = 60.0; // mode 19, quiet parse
    static constexpr double kMetresToInches = 3.2808 * 12.0;
    static constexpr double kMetresToFeet = 3.2808;
    static constexpr double kOffLevelDb = -100.0; // what OFF stands for in mode 23

    // The text of the field, or nothing for the modes that leave the text alone
    // (35, 36, 37, 39 and any mode outside 0..40). Modes 26, 32, 33, 34 and 38 first
    // clamp raw into [min, max] and store it.
    static std::optional<std::string> format(int mode, NumFieldState& f);

    // Focus loss with `text` typed; `modified` is the field's modified mark.
    // Updates f.raw as the mode says; returns true when the field must show the
    // formatted text again and notify its parent.
    static bool parseOnFocusLoss(int mode, NumFieldState& f, std::string_view text, bool modified);

    // The quiet read of `text` (the owner asks while the mark is set); stores into
    // f.raw as the mode says, never notifies.
    static void parseQuietly(int mode, NumFieldState& f, std::string_view text);

    // Rounds half up at `decimals` (negative: 0), deciding by the first dropped digit.
    static double RoundTo(double x, int decimals);

    static std::string offWord(bool chinese);
    static bool isOffWord(std::string_view text);

    // Whether `text` gives the field a value: wholly a number (a sign, digits with a
    // point, a digit before or after it), blanks around it and the field's own unit
    // after it aside, or the OFF word in the modes that take it. The unit is one the
    // mode shows, in either language and any letter case, or the owner's suffix.
    // Other text ("abc", "28abc.85", "1e3") is refused by both parsers, which then
    // leave raw as it is; modes without a parser read nothing and accept any text.
    static bool readable(int mode, const NumFieldState& f, std::string_view text);

    // The leading decimal number of a text (blanks skipped, the rest ignored; no
    // number reads 0) and the leading whole number. The parsers read only texts
    // that readable() takes, where the rest is the unit.
    static double typedNumber(std::string_view text);
    static int typedInteger(std::string_view text);

    // Speed of sound for the temperature setting: base 331 or 331.4 m/s.
    static double soundSpeed(int temperature, double base);
};

} // namespace ctl

/*
 * Turns command-line text into checked values and ties those readers to CLI11 options. A reader
 * returns a Reading, which holds either the value or a message, and AddReadFlag hands the message
 * to CLI11's validator and the value to the option's callback. The same text is therefore parsed
 * twice by one set of rules, so check and stored value cannot disagree. The callbacks keep
 * references to the caller's output variables, which have to stay alive until parsing is over.
 */
#include "app/NumberFlags.h"

#include "base/Quoted.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lumbera {

namespace {

// The value, or why the text is not one.
template <class T> struct Reading {
    // Just one of the two is filled: a reading with a value has an empty why, and a refused text
    // has a non-empty why. The validators depend on this, as an empty string means success to
    // CLI11.
    std::optional<T> value;
    std::string why;
};

// Accepts an optional minus and then one or more ASCII digits. "-12" and "010" pass; "", "-",
// "+5", " 5" and "0x10" do not.
bool IsWholeNumberText(const std::string& text) {
    size_t digits = text.starts_with('-') ? 1 : 0;
    if (digits == text.size()) return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Checks the form first, then the range, so that the message names the actual problem. With least
// 1, "abc" is not a whole number, "0" must be at least 1, and "30" gives 30.
template <class T> Reading<T> ReadWholeNumber(const std::string& text, T least) {
    if (!IsWholeNumberText(text)) return {std::nullopt, Quoted(text) + " is not a whole number"};
    const std::string tooSmall = Quoted(text) + " must be at least " + std::to_string(least);
    // Comes before from_chars, which takes no minus sign for unsigned types: "-5" would otherwise
    // be reported as not a whole number instead of as too small.
    if (text.starts_with('-') && least >= 0) return {std::nullopt, tooSmall};
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        return {std::nullopt,
                Quoted(text) + " is too large (at most " + std::to_string(std::numeric_limits<T>::max()) + ")"};
    if (ec != std::errc() || end != text.data() + text.size())
        return {std::nullopt, Quoted(text) + " is not a whole number"};
    if (value < least) return {std::nullopt, tooSmall};
    return {value, {}};
}

// Reads into 64 bits and compares before narrowing. A direct cast of 70000 to uint16_t would wrap
// to 4464 and pass as a port.
Reading<uint16_t> ReadPort(const std::string& text) {
    Reading<int64_t> n = ReadWholeNumber<int64_t>(text, 0);
    if (!n.value || *n.value > 65535) return {std::nullopt, Quoted(text) + " is not a port from 0 to 65535"};
    return {static_cast<uint16_t>(*n.value), {}};
}

Reading<double> ReadPositiveNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text: "5s" parses as 5 but stops before the "s".
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size())
        return {std::nullopt, Quoted(text) + " is not a number"};
    // from_chars also reads "inf" and "nan", and NaN is not caught by value <= 0, so finiteness is
    // tested separately. A text such as "1e999" arrives here as out of range.
    if (ec != std::errc() || !std::isfinite(value) || value <= 0)
        return {std::nullopt, Quoted(text) + " must be a finite number above 0"};
    return {value, {}};
}

// Moves one pointer through the text, with a comma required before the second, third and fourth
// numbers. "0,40,720,1200" gives X 0, Y 40, W 720, H 1200; spaces are refused because from_chars
// does not skip them.
Reading<Rect> ReadRect(const std::string& text) {
    float v[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    const std::string shape = Quoted(text) + " is not four numbers X,Y,W,H";
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != ',') return {std::nullopt, shape};
            ++p;
        }
        auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec == std::errc::invalid_argument) return {std::nullopt, shape};
        // A number that is well formed but does not fit a float, such as 1e50, gets its own
        // message rather than the one about the shape.
        if (ec != std::errc() || !std::isfinite(v[i]))
            return {std::nullopt, Quoted(text) + " has a number out of range"};
        p = next;
    }
    // Anything left after the fourth number, such as a fifth one, makes the text invalid.
    if (p != end) return {std::nullopt, shape};
    if (v[0] < 0 || v[1] < 0) return {std::nullopt, Quoted(text) + ": X and Y must be 0 or more"};
    if (v[2] <= 0 || v[3] <= 0) return {std::nullopt, Quoted(text) + ": W and H must be above 0"};
    return {Rect{v[0], v[1], v[2], v[3]}, {}};
}

Reading<ScreenSize> ReadScreenSize(const std::string& text) {
    // Splits at the first "x", so in "1x2x3" the height text is "2x3", which then fails as a whole
    // number.
    const size_t x = text.find('x');
    const std::string notSize = Quoted(text) + " is not WxH";
    if (x == std::string::npos) return {std::nullopt, notSize};
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    auto side = [](const std::string& t) -> std::optional<int64_t> {
        if (t.empty() || t.starts_with('-')) return std::nullopt;
        return ReadWholeNumber<int64_t>(t, 0).value;
    };
    std::optional<int64_t> width = side(w), height = side(h);
    if (!width || !height) return {std::nullopt, notSize};
    // The sides are still 64-bit here, so huge values are refused before the casts to int below.
    // "0x5" has the right form and is turned down by this range test.
    if (*width < 1 || *height < 1 || *width > kMaxScreenSide || *height > kMaxScreenSide)
        return {std::nullopt, Quoted(text) + " must have sides from 1 to " + std::to_string(kMaxScreenSide)};
    return {ScreenSize{int(*width), int(*height)}, {}};
}

// One reading serves both the check (whose message CLI11 reports) and the stored value.
template <class T, class Read>
CLI::Option* AddReadFlag(CLI::App& app, const std::string& name, std::optional<T>& out, Read read,
                         const std::string& help, const char* typeName) {
    // read is copied into both lambdas because they run during parsing, after this function has
    // returned; out is held by reference.
    CLI::Option* option = app.add_option_function<std::string>(
        name, [&out, read](const std::string& text) { out = read(text).value; }, help);
    return option->check(CLI::Validator([read](std::string& text) { return read(text).why; }, ""))->type_name(typeName);
}

} // namespace

CLI::Option* AddWholeNumberFlag(CLI::App& app, const std::string& name, std::optional<int64_t>& out, int64_t least,
                                const std::string& help) {
    // least is captured by value, since the parameter is gone by the time the flag is parsed.
    return AddReadFlag(
        app, name, out, [least](const std::string& t) { return ReadWholeNumber<int64_t>(t, least); }, help, "INT");
}

CLI::Option* AddWholeNumberFlag(CLI::App& app, const std::string& name, std::optional<uint64_t>& out,
                                const std::string& help) {
    return AddReadFlag(
        app, name, out, [](const std::string& t) { return ReadWholeNumber<uint64_t>(t, 0); }, help, "UINT");
}

CLI::Option* AddPortFlag(CLI::App& app, const std::string& name, std::optional<uint16_t>& out,
                         const std::string& help) {
    return AddReadFlag(app, name, out, ReadPort, help, "PORT");
}

CLI::Option* AddPositiveNumberFlag(CLI::App& app, const std::string& name, std::optional<double>& out,
                                   const std::string& help) {
    return AddReadFlag(app, name, out, ReadPositiveNumber, help, "SECONDS");
}

// Offers the flag's rectangle rules to callers outside the command line. why is overwritten in
// either case and is empty on success.
std::optional<Rect> ReadPixelRect(const std::string& text, std::string& why) {
    Reading<Rect> r = ReadRect(text);
    why = r.why;
    return r.value;
}

CLI::Option* AddPixelRectFlag(CLI::App& app, const std::string& name, std::optional<Rect>& out,
                              const std::string& help) {
    return AddReadFlag(app, name, out, ReadRect, help, "X,Y,W,H");
}

// Does not go through AddReadFlag because out is a plain ScreenSize, not an optional: without the
// flag it keeps the size it already had.
CLI::Option* AddScreenSizeFlag(CLI::App& app, const std::string& name, ScreenSize& out, const std::string& help) {
    CLI::Option* option = app.add_option_function<std::string>(
        name,
        [&out](const std::string& text) {
            if (auto size = ReadScreenSize(text).value) out = *size;
        },
        help);
    return option->check(CLI::Validator([](std::string& text) { return ReadScreenSize(text).why; }, ""))
        ->type_name("WxH");
}

CLI::Option* AddScreenshotSeriesFlag(CLI::App& app, const std::string& name, std::optional<ScreenshotSeries>& out,
                                     const std::string& help) {
    CLI::Option* option = app.add_option_function<std::vector<std::string>>(
        name,
        [&out, name](const std::vector<std::string>& words) {
            // The two words have different rules, so they are checked here together instead of by
            // a validator, and a thrown ValidationError carries the flag's name. "30 shots" gives
            // every 30 frames into the folder "shots".
            Reading<int64_t> every = ReadWholeNumber<int64_t>(words.at(0), 1);
            if (!every.value) throw CLI::ValidationError(name, every.why);
            if (words.at(1).empty()) throw CLI::ValidationError(name, "the folder is empty");
            out = ScreenshotSeries{*every.value, words.at(1)};
        },
        help);
    return option->expected(2)->type_name("N DIR");
}

} // namespace lumbera

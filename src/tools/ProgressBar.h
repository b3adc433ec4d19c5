#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace lumbera {

// Progress of a long job of a known number of steps. On a terminal it redraws one bar line in place;
// elsewhere (a pipe, a CI log) it writes one plain line per step, so logs stay readable.
class ProgressBar {
public:
    enum class Style { Bar, Lines };

    ProgressBar(std::ostream& out, Style style, size_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The style for a stream: Bar when the file descriptor is a terminal.
    static Style StyleFor(int fd);

    // One step is done; item names it ("ui/login").
    void Advance(std::string_view item);
    // Ends the bar's line (also done by the destructor); nothing is written after it.
    void Finish();

private:
    std::ostream& out_;
    Style style_;
    size_t total_;
    size_t done_ = 0;
    bool drawn_ = false;
    bool finished_ = false;
};

} // namespace lumbera

/*
 * Prints the progress of a counted job to a stream: Advance counts and draws a step, and Finish,
 * also run by the destructor, ends the output once.
 */
#include "tools/ProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace lumbera {

namespace {

constexpr size_t kBarWidth = 30;
constexpr size_t kItemWidth = 40;

// Keeps the end of a long name: 50 bytes become "..." and the last 37, 40 in all.
std::string Fit(std::string_view item) {
    if (item.size() <= kItemWidth) return std::string(item);
    return "..." + std::string(item.substr(item.size() - (kItemWidth - 3)));
}

} // namespace

ProgressBar::ProgressBar(std::ostream& out, Style style, size_t total) : out_(out), style_(style), total_(total) {}

ProgressBar::~ProgressBar() { Finish(); }

ProgressBar::Style ProgressBar::StyleFor(int fd) { return isatty(fd) ? Style::Bar : Style::Lines; }

void ProgressBar::Advance(std::string_view item) {
    if (finished_) return;
    ++done_;
    std::string count = std::to_string(done_) + "/" + std::to_string(total_);
    if (style_ == Style::Lines) {
        out_ << "[" << count << "] " << item << "\n";
    } else {
        // Step 1 of 4 gives 30 / 4 = 7 marks. The min stops extra steps from making kBarWidth -
        // filled wrap round.
        size_t filled = total_ == 0 ? kBarWidth : std::min(kBarWidth, done_ * kBarWidth / total_);
        // "\r" back to the line start, ESC[K clears what a longer previous item left.
        out_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, '-') << "] " << count << " "
             << Fit(item) << "\x1b[K";
        drawn_ = true;
    }
    out_.flush();
}

void ProgressBar::Finish() {
    if (finished_) return;
    finished_ = true;
    if (drawn_) out_ << "\n";
    out_.flush();
}

} // namespace lumbera

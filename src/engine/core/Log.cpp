/*
 * Hands each line to the registered sinks in the order they were added, before Write returns. The
 * stderr, file and capture sinks all go through AddSink, whose token is the handle for removing
 * one later.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>

namespace lumbera {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, std::string(text)};
    // A sink may add or remove sinks; iterate over a snapshot.
    auto snapshot = sinks_;
    // A sink removed during this loop still gets the current line; one added gets only later
    // lines.
    for (auto& [token, sink] : snapshot) sink(entry);
}

int Log::AddSink(Sink sink) {
    // Tokens count up and are not reused, so an old token cannot remove a newer sink.
    int token = nextToken_++;
    sinks_.emplace_back(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) {
    std::erase_if(sinks_, [token](const auto& s) { return s.first == token; });
}

int Log::AddStderrSink(LogLevel minimum) {
    return AddSink([minimum](const LogEntry& e) {
        // Relies on the order of LogLevel: a minimum of Warning drops Info only.
        if (e.level < minimum) return;
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(e.level), e.text.c_str());
    });
}

bool Log::AddFileSink(const std::string& path) {
    // Shared because std::function needs a copyable callable and a stream is not; the copies Write
    // makes use the same stream.
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    if (!*file) return false;
    AddSink([file](const LogEntry& e) {
        *file << '[' << LogLevelName(e.level) << "] " << e.text << '\n' << std::flush;
    });
    return true;
}

LogCapture::LogCapture(Log& log) : log_(log) {
    // The sink holds this, so the log must outlive the capture.
    token_ = log_.AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { log_.RemoveSink(token_); }

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

} // namespace lumbera

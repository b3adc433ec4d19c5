#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

// The engine log: every line goes to each sink. Sinks are stderr, an optional file and, in tests, a capture.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Returns a token; the sink stays until RemoveSink(token).
    int AddSink(Sink sink);
    void RemoveSink(int token);
    // Standard sinks.
    int AddStderrSink(LogLevel minimum = LogLevel::Info);
    bool AddFileSink(const std::string& path); // false when the file cannot be opened

private:
    std::vector<std::pair<int, Sink>> sinks_;
    int nextToken_ = 1;
};

// Keeps every line written while it lives; tests assert on the exact texts.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    Log& log_;
    int token_;
    std::vector<LogEntry> entries_;
};

} // namespace lumbera

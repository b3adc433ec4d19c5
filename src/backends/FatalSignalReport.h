#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumbera {

// Writing crash reports with async-signal-safe calls only, so the same code serves ordinary reports and the
// fatal-signal handler. Report files are named "crash-YYYYMMDD-HHMMSS-<n>.txt" (UTC); an existing file is never
// overwritten, the next free <n> is taken instead.
class FatalSignalReport {
public:
    // Creates a new report file in `dir` (made on demand), trying numbers from `number` on; on success returns
    // the open descriptor and leaves `number` one past the number used and the file's path in `pathOut`. On
    // failure returns -errno.
    static int CreateReportFile(std::string_view dir, int64_t epochSeconds, unsigned& number, char* pathOut,
                                size_t pathCapacity);
    // False when the descriptor refused some of the bytes.
    static bool WriteAll(int fd, std::string_view bytes);
    // "time: 2024-05-01 12:00:00 UTC\n"
    static std::string TimeLine(int64_t epochSeconds);

    // The fatal-signal handler (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): writes a report into `dir` made of
    // `header`, the time and the signal's name, then restores the default action and raises the signal again.
    // The handler is process-wide, so one owner holds it at a time; installing takes it over, and only the
    // owner updates or removes it. A header longer than the handler's buffer is cut short. False when `dir` is
    // too long or the handler could not be set.
    static bool Install(const void* owner, std::string_view dir, std::string_view header);
    static void Update(const void* owner, std::string_view header);
    static void Uninstall(const void* owner);
};

} // namespace lumbera

/*
 * Creates uniquely named crash reports and writes one from inside a signal handler when the
 * process gets a fatal signal. Install copies the directory and header into process-wide state
 * ahead of time, because the handler can neither allocate nor receive arguments; Update fills the
 * slot not in use with a new header and then switches to it. On a signal, OnFatalSignal takes the
 * active slot, creates the file with the same functions ordinary reports use, and raises the
 * signal again. Text is built in fixed buffers and dates by plain arithmetic. Update and Uninstall
 * ignore a caller that is not the current owner.
 */
#include "backends/FatalSignalReport.h"
#include <algorithm>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbera {
namespace {

constexpr size_t kDirCapacity = 4096;
constexpr size_t kHeaderCapacity = 8192;
constexpr size_t kFileNameRoom = 64; // "/crash-YYYYMMDD-HHMMSS-<n>.txt" and the terminator
constexpr unsigned kMaxNumberTries = 10000;
constexpr size_t kAltStackSize = 64 * 1024;

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
};
constexpr size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

// Appends to a fixed buffer without allocating, so it is safe inside a signal handler. Keeps a terminator.
class FixedWriter {
public:
    FixedWriter(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { Terminate(); }

    void Put(std::string_view text) {
        for (char c : text) {
            // One byte is kept back for the terminator: with a capacity of 4, "abcd" is stored as
            // "abc" and the overflow flag is set.
            if (len_ + 1 >= capacity_) {
                overflow_ = true;
                break;
            }
            buffer_[len_++] = c;
        }
        Terminate();
    }
    // Digits come out lowest first and the padding zeros go after them, so reversing the lot puts
    // both in place: 5 with width 2 is collected as "50" and written as "05".
    void PutNumber(uint64_t value, int width = 0) {
        // 20 digits hold any 64-bit value; wider padding is clamped.
        char digits[24];
        size_t n = 0;
        const size_t wanted = width < 0 ? 0 : std::min(size_t(width), sizeof(digits));
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < sizeof(digits));
        while (n < wanted) digits[n++] = '0';
        char reversed[sizeof(digits)];
        for (size_t i = 0; i < n; ++i) reversed[i] = digits[n - 1 - i];
        Put(std::string_view(reversed, n));
    }
    std::string_view Text() const { return {buffer_, len_}; }
    bool Overflow() const { return overflow_; }

private:
    void Terminate() {
        if (capacity_ > 0) buffer_[len_ < capacity_ ? len_ : capacity_ - 1] = '\0';
    }

    char* buffer_;
    size_t capacity_;
    size_t len_ = 0;
    bool overflow_ = false;
};

struct UtcTime {
    int64_t year;
    unsigned month, day, hour, minute, second;
};

// Civil date from days since 1970-01-01 (proleptic Gregorian), plain arithmetic so no libc time call is needed.
UtcTime ToUtc(int64_t epochSeconds) {
    int64_t days = epochSeconds / 86400;
    int64_t secs = epochSeconds % 86400;
    // Division rounds towards zero, so times before 1970 need the remainder moved into 0..86399:
    // -1 becomes day -1, second 86399, which is 1969-12-31 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Years are counted from 1 March, which puts the leap day last, and days fall into 400-year
    // eras of 146097 days. For 2024-05-01, day 19844 gives z 739312, era 5, day of era 8827, year
    // of era 24, day of year 61 and mp 2, hence day 1 of month 5.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const unsigned day = unsigned(doy - (153 * mp + 2) / 5 + 1);
    const unsigned month = unsigned(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began the calendar year before, so
    // they get one more.
    return {yoe + era * 400 + (month <= 2 ? 1 : 0),
            month,
            day,
            unsigned(secs / 3600),
            unsigned(secs / 60 % 60),
            unsigned(secs % 60)};
}

void PutYear(FixedWriter& out, int64_t year) { out.PutNumber(uint64_t(year < 0 ? 0 : year), 4); }

void PutFileName(FixedWriter& out, int64_t epochSeconds, unsigned number) {
    const UtcTime t = ToUtc(epochSeconds);
    out.Put("crash-");
    PutYear(out, t.year);
    out.PutNumber(t.month, 2);
    out.PutNumber(t.day, 2);
    out.Put("-");
    out.PutNumber(t.hour, 2);
    out.PutNumber(t.minute, 2);
    out.PutNumber(t.second, 2);
    out.Put("-");
    out.PutNumber(number);
    out.Put(".txt");
}

void PutTimeLine(FixedWriter& out, int64_t epochSeconds) {
    const UtcTime t = ToUtc(epochSeconds);
    out.Put("time: ");
    PutYear(out, t.year);
    out.Put("-");
    out.PutNumber(t.month, 2);
    out.Put("-");
    out.PutNumber(t.day, 2);
    out.Put(" ");
    out.PutNumber(t.hour, 2);
    out.Put(":");
    out.PutNumber(t.minute, 2);
    out.Put(":");
    out.PutNumber(t.second, 2);
    out.Put(" UTC\n");
}

// mkdir -p with a stack copy of the path; errors show up when the file is opened.
void MakeDirectories(std::string_view dir) {
    char path[kDirCapacity];
    if (dir.size() >= sizeof(path)) return;
    for (size_t i = 0; i < dir.size(); ++i) path[i] = dir[i];
    path[dir.size()] = '\0';
    // Starts at 1 so that a leading slash is not cut down to an empty path. "/a/b/c" makes /a,
    // /a/b and, after the loop, /a/b/c.
    for (size_t i = 1; i < dir.size(); ++i) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        mkdir(path, 0755);
        path[i] = '/';
    }
    mkdir(path, 0755);
}

// The preformatted pieces the handler writes. Two slots so the main thread can prepare a new header while a
// crash on another thread reads the published one.
struct Slot {
    char dir[kDirCapacity];
    size_t dirLen;
    char header[kHeaderCapacity];
    size_t headerLen;
};

struct HandlerState {
    Slot slots[2];
    // Index of the slot the handler reads, or -1 when nothing is published.
    std::atomic<int> active{-1};
    const void* owner = nullptr;
    struct sigaction previous[kSignalCount];
    stack_t previousStack;
    alignas(16) char altStack[kAltStackSize];
};

// Signal actions belong to the whole process and a handler receives nothing but the signal number, so the
// data it writes cannot live in an engine instance: this is the one process-wide state, filled in advance.
constinit HandlerState g_handler{};

// Fills the slot that is not active, then makes it active. The release store pairs with the
// handler's acquire load, so a handler that sees the new index also sees the finished text.
// Lengths are taken from what fitted, so a header of 8192 bytes or more keeps its first 8191.
void Publish(std::string_view dir, std::string_view header) {
    const int slot = g_handler.active.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    Slot& s = g_handler.slots[slot];
    FixedWriter dirOut(s.dir, sizeof(s.dir));
    dirOut.Put(dir);
    s.dirLen = dirOut.Text().size();
    FixedWriter headerOut(s.header, sizeof(s.header));
    headerOut.Put(header);
    s.headerLen = headerOut.Text().size();
    g_handler.active.store(slot, std::memory_order_release);
}

const char* SignalName(int sig) {
    for (const FatalSignal& s : kFatalSignals)
        if (s.number == sig) return s.name;
    return "unknown signal";
}

void WriteSignalReport(const Slot& slot, int sig) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char path[kDirCapacity + kFileNameRoom];
    unsigned number = 1;
    const int fd = FatalSignalReport::CreateReportFile(std::string_view(slot.dir, slot.dirLen), now.tv_sec, number,
                                                       path, sizeof(path));
    if (fd < 0) return;
    char line[128];
    FixedWriter out(line, sizeof(line));
    PutTimeLine(out, now.tv_sec);
    out.Put("fatal signal: ");
    out.Put(SignalName(sig));
    out.Put("\n");
    FatalSignalReport::WriteAll(fd, std::string_view(slot.header, slot.headerLen));
    FatalSignalReport::WriteAll(fd, out.Text());
    close(fd);
}

extern "C" void OnFatalSignal(int sig) {
    const int savedErrno = errno;
    const int slot = g_handler.active.load(std::memory_order_acquire);
    if (slot >= 0) WriteSignalReport(g_handler.slots[slot], sig);
    errno = savedErrno;
    // SA_RESETHAND has put the default action back; raising again ends the process with this signal once the
    // handler returns.
    raise(sig);
}

} // namespace

int FatalSignalReport::CreateReportFile(std::string_view dir, int64_t epochSeconds, unsigned& number, char* pathOut,
                                        size_t pathCapacity) {
    bool madeDirectories = false;
    unsigned n = number == 0 ? 1 : number;
    // Only name collisions count as tries; an interrupted open and the one retry after making the
    // directories repeat the same number. With files 1 and 2 present and number 1, file 3 is
    // created and number becomes 4.
    for (unsigned tries = 0; tries < kMaxNumberTries;) {
        FixedWriter path(pathOut, pathCapacity);
        path.Put(dir);
        if (!dir.empty() && dir.back() != '/') path.Put("/");
        PutFileName(path, epochSeconds, n);
        if (path.Overflow()) return -ENAMETOOLONG;
        const int fd = open(pathOut, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            number = n + 1;
            return fd;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == ENOENT && !madeDirectories && !dir.empty()) {
            MakeDirectories(dir);
            madeDirectories = true;
            continue;
        }
        if (error != EEXIST) return -error;
        ++n;
        ++tries;
    }
    return -EEXIST;
}

bool FatalSignalReport::WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write that accepts nothing counts as a failure, otherwise the loop could spin without
        // progress.
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

std::string FatalSignalReport::TimeLine(int64_t epochSeconds) {
    char line[64];
    FixedWriter out(line, sizeof(line));
    PutTimeLine(out, epochSeconds);
    return std::string(out.Text());
}

bool FatalSignalReport::Install(const void* owner, std::string_view dir, std::string_view header) {
    if (dir.size() >= kDirCapacity) return false;
    // Only the first Install saves the old actions and stack. A later owner taking over would
    // otherwise record OnFatalSignal itself as the action to restore.
    const bool first = g_handler.owner == nullptr;
    if (first) {
        // An alternate stack lets the handler run after a stack overflow on this thread.
        stack_t stack{};
        stack.ss_sp = g_handler.altStack;
        stack.ss_size = sizeof(g_handler.altStack);
        sigaltstack(&stack, &g_handler.previousStack);
    }
    // Published before the handler is set, so a signal arriving straight after sigaction finds its
    // data.
    Publish(dir, header);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // sigaction stands on the left of && so that every signal is attempted even after one has
    // failed.
    for (size_t i = 0; i < kSignalCount; ++i)
        ok = sigaction(kFatalSignals[i].number, &action, first ? &g_handler.previous[i] : nullptr) == 0 && ok;
    g_handler.owner = owner;
    return ok;
}

void FatalSignalReport::Update(const void* owner, std::string_view header) {
    if (owner == nullptr || owner != g_handler.owner) return;
    const int slot = g_handler.active.load(std::memory_order_relaxed);
    if (slot < 0) return;
    const Slot& current = g_handler.slots[slot];
    Publish(std::string_view(current.dir, current.dirLen), header);
}

void FatalSignalReport::Uninstall(const void* owner) {
    if (owner == nullptr || owner != g_handler.owner) return;
    // Cleared first: a signal that arrives while the actions are being put back finds no slot and
    // writes no report.
    g_handler.active.store(-1, std::memory_order_release);
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i].number, &g_handler.previous[i], nullptr);
    // An alternate stack belongs to a thread, so this undoes the first Install only when called on
    // the same thread.
    sigaltstack(&g_handler.previousStack, nullptr);
    g_handler.owner = nullptr;
}

} // namespace lumbera

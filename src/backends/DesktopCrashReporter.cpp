/*
 * Writes crash reports as text files into one directory, each starting with a header that
 * describes the app, device and build. Uncaught errors are written directly by ReportUncaught,
 * while fatal signals are left to FatalSignalReport, which is given the same header in advance.
 * Init has to succeed before EnableUncaughtErrorHandler, and both before anything is reported.
 * Setters that change a header value pass the new header on through HeaderChanged.
 */
#include "backends/DesktopCrashReporter.h"

#include "backends/FatalSignalReport.h"

#include <cerrno>
#include <chrono>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace lumbera {
namespace {

// A value on one header line: control characters would let a value forge further lines.
std::string OneLine(std::string_view value) {
    std::string line(value);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return line;
}

void PutField(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += OneLine(value);
    out += '\n';
}

int64_t NowEpochSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DesktopCrashReporter::DesktopCrashReporter(std::filesystem::path reportsDir) : dir_(std::move(reportsDir)) {}

DesktopCrashReporter::~DesktopCrashReporter() { Disable(); }

bool DesktopCrashReporter::Init(std::string_view appId, std::string_view appKey) {
    // The key identifies us to the crash service; reports are only written locally, so it is checked and
    // not kept.
    if (!IsValidCrashAppId(appId) || !IsValidCrashAppKey(appKey)) {
        // A failed Init also switches off reporting that an earlier successful one had allowed.
        Disable();
        initialised_ = false;
        return false;
    }
    appId_ = appId;
    initialised_ = true;
    HeaderChanged();
    return true;
}

bool DesktopCrashReporter::EnableUncaughtErrorHandler() {
    if (!initialised_) return false;
    enabled_ = true;
    signalHandler_ = FatalSignalReport::Install(this, dir_.string(), Header());
    return true;
}

void DesktopCrashReporter::SetDeviceId(std::string_view deviceId) {
    deviceId_ = deviceId;
    HeaderChanged();
}

void DesktopCrashReporter::SetDefaultConfig(std::string_view channel, std::string_view version,
                                            std::string_view buildNumber, std::string_view user,
                                            std::string_view model) {
    config_ = {std::string(channel), std::string(version), std::string(buildNumber), std::string(user),
               std::string(model)};
    HeaderChanged();
}

CrashReportResult DesktopCrashReporter::ReportUncaught(std::string_view text) {
    if (!initialised_ || !enabled_) return {CrashReportStatus::Disabled};
    // Matches the exact text. Only a completed write is remembered, so a report that failed is
    // tried again the next time.
    if (auto seen = reported_.find(std::string(text)); seen != reported_.end())
        return {CrashReportStatus::Repeated, {}, seen->second};
    const int64_t now = NowEpochSeconds();
    const std::string dir = dir_.string();
    // Room for the directory plus 64 characters of file name. The zero fill lets the resize below
    // cut the string at the end of the path.
    std::string path(dir.size() + 64, '\0');
    const int fd = FatalSignalReport::CreateReportFile(dir, now, nextNumber_, path.data(), path.size());
    // A negative result carries the errno value negated, so it is turned back for the message.
    if (fd < 0)
        return {CrashReportStatus::Failed,
                "Failed to write crash report in '" + dir + "': " + std::generic_category().message(-fd)};
    path.resize(path.find('\0'));
    std::string report = Header() + FatalSignalReport::TimeLine(now) + "uncaught error:\n";
    report += text;
    if (report.back() != '\n') report += '\n';
    // errno is saved before close can overwrite it. Close may itself report a delayed write error,
    // which counts only if the writing succeeded.
    int error = FatalSignalReport::WriteAll(fd, report) ? 0 : errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0)
        return {CrashReportStatus::Failed,
                "Failed to write crash report '" + path + "': " + std::generic_category().message(error)};
    reported_.emplace(std::string(text), path);
    return {CrashReportStatus::Written, {}, path};
}

std::string DesktopCrashReporter::Header() const {
    std::string out = "Lumbera crash report\n";
    PutField(out, "app id", appId_);
    PutField(out, "device id", deviceId_);
    PutField(out, "channel", config_.channel);
    PutField(out, "version", config_.version);
    PutField(out, "build number", config_.buildNumber);
    PutField(out, "user", config_.user);
    PutField(out, "model", config_.model);
    return out;
}

void DesktopCrashReporter::HeaderChanged() {
    // Without an installed handler nothing needs refreshing, since Install receives the header
    // current at that time.
    if (signalHandler_) FatalSignalReport::Update(this, Header());
}

// Can be called repeatedly: the flag limits Uninstall to a handler that was installed, as when the
// destructor follows a failed Init.
void DesktopCrashReporter::Disable() {
    enabled_ = false;
    if (signalHandler_) FatalSignalReport::Uninstall(this);
    signalHandler_ = false;
}

} // namespace lumbera

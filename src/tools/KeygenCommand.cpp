/*
 * Makes a signing key pair and stores it as two new files, with the private half readable by its
 * owner only. RunKeygen first looks for both names, then makes the pair, and then writes the
 * private file before the public one through CreateNewFile. That helper refuses an existing name
 * by itself, so a file that appears after the first look is still not replaced. A failure at
 * either file leaves neither of the two new files behind.
 */
#include "tools/KeygenCommand.h"

#include "base/ExitStatus.h"
#include "base/Quoted.h"
#include "base/UpdateSignature.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumbera {

namespace {

// Status for a key that could not be made or written, kept apart from the one for a name already
// taken.
constexpr int kFailed = 1;

// Creates path (never replacing a file) with the given mode and writes bytes; errno-style reason on failure.
bool CreateNewFile(const std::string& path, std::string_view bytes, mode_t mode, std::string& why, bool& existed) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Taken from errno at once, before another call can change it; the caller picks its exit
    // status by this flag.
    existed = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The umask may only narrow the mode; a private key must not be wider than asked either.
    bool ok = ::fchmod(fd, mode) == 0;
    // One write may take only part of the bytes, so the loop goes on from done; an interrupted
    // call is simply tried again.
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // A write that returns 0 need not set errno, hence EIO as a fallback. This comes before close,
    // which could overwrite errno.
    if (!ok) why = std::strerror(errno ? errno : EIO);
    // Some file systems report a failed write only at close; an earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    // O_EXCL proves that this call created the file, so removing the partial one cannot delete
    // somebody else's.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

} // namespace

// The option keeps a reference to keyFile, which must outlive the parse.
CLI::App* AddKeygenSubcommand(CLI::App& cli, std::string& keyFile) {
    CLI::App* cmd = cli.add_subcommand("keygen", "Make a key pair for signing update lists.");
    cmd->add_option("KEYFILE", keyFile,
                    "Private key file to create (PEM, mode 0600; never overwritten); the public key goes to "
                    "KEYFILE.pub")
        ->required();
    cmd->footer("Prints the public key and the config.json line that makes clients check the signature.\n"
                "Keep KEYFILE secret; pass it to lumbera publish --sign.\n"
                "Exit status: 0 made; 1 the key could not be made or written; 2 KEYFILE or KEYFILE.pub exists.");
    return cmd;
}

int RunKeygen(const std::string& keyFile, std::ostream& out, std::ostream& err) {
    const std::string pubFile = keyFile + ".pub";
    for (const std::string& f : {keyFile, pubFile}) {
        std::error_code ec;
        // The link itself is looked at, not its target, so a dangling symbolic link also counts as
        // taken.
        if (std::filesystem::symlink_status(f, ec).type() != std::filesystem::file_type::not_found) {
            err << "lumbera keygen: " << Quoted(f) << " exists already; choose another name (nothing was "
                << "overwritten)\n";
            return kUsageError;
        }
    }
    std::string why;
    auto pair = MakeSigningKeyPair(why);
    if (!pair) {
        err << "lumbera keygen: cannot make a key pair: " << why << "\n";
        return kFailed;
    }
    bool existed = false;
    if (!CreateNewFile(keyFile, pair->privateKeyPem, 0600, why, existed)) {
        err << "lumbera keygen: cannot create key file " << Quoted(keyFile) << ": " << why << "\n";
        return existed ? kUsageError : kFailed;
    }
    if (!CreateNewFile(pubFile, pair->publicKey + "\n", 0644, why, existed)) {
        ::unlink(keyFile.c_str()); // a private key without its public half is of no use to anyone
        err << "lumbera keygen: cannot create public key file " << Quoted(pubFile) << ": " << why << "\n";
        return existed ? kUsageError : kFailed;
    }
    out << "Private key: " << keyFile << " (keep it secret; lumbera publish --sign " << keyFile << ")\n"
        << "Public key: " << pair->publicKey << " (also in " << pubFile << ")\n"
        << "Line for config.json: \"updatePublicKey\": \"" << pair->publicKey << "\"\n";
    return 0;
}

} // namespace lumbera

/*
 * Unpacks a zip archive, given as a path, a byte buffer or a stream, to an output path. The path
 * form opens the file and hands it to the stream form, which reads it to the end, because
 * UnpackZip takes the whole archive as one block of memory.
 */
#include "base/Quoted.h"
#include "content/ZipUnpacker.h"
#include "util/GameUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

namespace lumbera {

void GameUtils::UnzipFileByPath(Engine& engine, const std::string& _inputFile, const std::string& _outputPath) {
    const auto fail = [&](const std::string& why) {
        throw FileError("Cannot open archive " + Quoted(_inputFile) + ": " + why);
    };
    if (_inputFile.find('\0') != std::string::npos) fail("the path holds a NUL character");
    std::error_code ec;
    // On Linux a directory can open for reading and fail only at the first read, so it is turned
    // away here.
    if (std::filesystem::is_directory(_inputFile, ec)) fail(std::strerror(EISDIR));
    errno = 0;
    std::ifstream in(_inputFile, std::ios::binary);
    // Streams need not set errno, so a zero falls back to ENOENT.
    if (!in) fail(std::strerror(errno ? errno : ENOENT));
    UnzipOneFile(engine, &in, _outputPath);
}

void GameUtils::UnzipFileByBytes(Engine& engine, const std::vector<uint8_t>& bytes, const std::string& _outputPath) {
    UnpackZip(engine, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), _outputPath);
}

void GameUtils::UnzipOneFile(Engine& engine, std::istream* _inputStream, const std::string& _outputPath) {
    if (!_inputStream || _outputPath.empty()) return;
    const std::string archive(std::istreambuf_iterator<char>(*_inputStream), {});
    if (_inputStream->bad()) throw ArchiveError("Cannot read archive for " + Quoted(_outputPath) + ": read error");
    UnpackZip(engine, archive, _outputPath);
}

} // namespace lumbera

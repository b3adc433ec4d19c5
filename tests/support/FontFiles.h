#pragma once

#include <filesystem>
#include <string>

namespace lumbera::test {

// The default font the client finds on this machine (a real CJK-capable font file); the test fails when
// there is none, since the install script provides one.
std::filesystem::path DefaultFontFile();
std::string DefaultFontBytes();

// Bytes that carry a font file's name but are no font: the first bytes of a TrueType header, then text.
inline std::string BrokenFontBytes() { return std::string("\x00\x01\x00\x00", 4) + "broken: not a font at all"; }

} // namespace lumbera::test

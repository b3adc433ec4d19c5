#pragma once

#include "platform_if/FontEngine.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lumbera::test {

// The client's font engine, with the client's default font files, for wiring into a test's engine.
std::shared_ptr<const IFontEngine> TestFontEngine();

// The default fonts the client finds on this machine (real font files: the CJK one, which has no Latin
// letters, and the Latin one chained before it); the test fails when there is none, since the install script
// provides them.
std::filesystem::path DefaultFontFile();
std::filesystem::path LatinFontFile();
std::string DefaultFontBytes();
std::string LatinFontBytes(); // smaller, for tests that pack a font

// Bytes that carry a font file's name but are no font: the first bytes of a TrueType header, then text.
inline std::string BrokenFontBytes() { return std::string("\x00\x01\x00\x00", 4) + "broken: not a font at all"; }

} // namespace lumbera::test

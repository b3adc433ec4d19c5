#pragma once

#include <filesystem>
#include <string>

namespace lumbera {

// Compiles the ".proto" schema `file`, which lies below `contentRoot`, into the bytes of a FileDescriptorSet that
// holds it and everything it imports, imports before their importers (what `pb.load` takes). Import paths are
// relative to `contentRoot` (`import "Proto/Common.proto";`), like the schema's own name ("Proto/Game.proto"), and
// may not leave it: an absolute path, a ".." part or a link out of the folder is refused. The same files give the
// same bytes. Throws PackError in one line naming the file, and the line and column for a fault in its text.
std::string CompileProtoSchema(const std::filesystem::path& contentRoot, const std::filesystem::path& file);

} // namespace lumbera

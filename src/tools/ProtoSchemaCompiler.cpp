#include "tools/ProtoSchemaCompiler.h"

#include "base/FileRead.h"
#include "base/Quoted.h"
#include "tools/PackCommand.h"
#include "tools/PackError.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace lumbera {

namespace fs = std::filesystem;
namespace gp = google::protobuf;

namespace {

// A file the source tree handed out: the stream reads from the bytes it owns.
class OwnedProtoStream : public gp::io::ZeroCopyInputStream {
public:
    explicit OwnedProtoStream(std::string bytes)
        : bytes_(std::move(bytes)), stream_(bytes_.data(), int(bytes_.size())) {}
    bool Next(const void** data, int* size) override { return stream_.Next(data, size); }
    void BackUp(int count) override { stream_.BackUp(count); }
    bool Skip(int count) override { return stream_.Skip(count); }
    int64_t ByteCount() const override { return stream_.ByteCount(); }

private:
    std::string bytes_;
    gp::io::ArrayInputStream stream_;
};

// Serves schema files from the content folder only, so an import cannot read a file outside it.
class ContentProtoSourceTree : public gp::compiler::SourceTree {
public:
    explicit ContentProtoSourceTree(fs::path root) : root_(std::move(root)) {}

    gp::io::ZeroCopyInputStream* Open(const std::string& name) override {
        if (!StaysInside(name)) {
            lastError_ = "leaves the content folder " + Quoted(root_);
            refused_.insert(name);
            return nullptr;
        }
        std::string whyNot;
        auto bytes = ReadWholeFile(root_ / name, &whyNot);
        if (!bytes) {
            lastError_ = "cannot read " + Quoted(root_ / name) + ": " + whyNot;
            return nullptr;
        }
        return new OwnedProtoStream(std::move(*bytes));
    }
    std::string GetLastErrorMessage() override { return lastError_; }

    bool Refused(const std::string& name) const { return refused_.count(name) != 0; }
    const fs::path& Root() const { return root_; }

private:
    // A relative "/"-separated path with no "..", whose file (links followed) is inside the folder.
    bool StaysInside(const std::string& name) const {
        if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
        for (const fs::path& part : fs::path(name))
            if (part == "..") return false;
        return LiesInside(root_ / name, root_);
    }

    fs::path root_;
    std::string lastError_;
    std::set<std::string> refused_;
};

struct ProtoFault {
    std::string file; // the schema's name below the content folder
    int line = -1;    // from 0; -1 when the fault has no place in the text
    int column = 0;
    std::string message;
};

class ProtoFaultCollector : public gp::compiler::MultiFileErrorCollector {
public:
    void AddError(const std::string& file, int line, int column, const std::string& message) override {
        faults.push_back({file, line, column, message});
    }
    // Warnings (an unused import) do not stop the pack.
    void AddWarning(const std::string&, int, int, const std::string&) override {}

    std::vector<ProtoFault> faults;
};

// The one line for a failed compile: the first fault with a place in a text, else the first fault.
std::string FaultLine(const ContentProtoSourceTree& tree, const ProtoFaultCollector& collector, const fs::path& file) {
    if (collector.faults.empty()) return "Proto " + Quoted(file) + ": does not compile";
    const ProtoFault* located = nullptr;
    for (const ProtoFault& f : collector.faults)
        if (f.line >= 0) {
            located = &f;
            break;
        }
    if (!located) {
        const ProtoFault& f = collector.faults.front();
        return "Proto " + Quoted(tree.Root() / f.file) + ": " + f.message;
    }
    std::string message = located->message;
    // The importer only says an import was not found; name why when the source tree refused its path.
    for (const ProtoFault& f : collector.faults)
        if (f.line < 0 && tree.Refused(f.file)) message = "import \"" + f.file + "\" " + f.message;
    return "Proto " + Quoted(tree.Root() / located->file) + ":" + std::to_string(located->line + 1) + ":" +
           std::to_string(located->column + 1) + ": " + message;
}

// Imports before their importers, each file once.
void AddWithImports(const gp::FileDescriptor* file, std::set<const gp::FileDescriptor*>& added,
                    gp::FileDescriptorSet& set) {
    if (!added.insert(file).second) return;
    for (int i = 0; i < file->dependency_count(); ++i) AddWithImports(file->dependency(i), added, set);
    gp::FileDescriptorProto* proto = set.add_file();
    file->CopyTo(proto);
    file->CopyJsonNameTo(proto);
}

} // namespace

std::string CompileProtoSchema(const fs::path& contentRoot, const fs::path& file) {
    ContentProtoSourceTree tree(contentRoot);
    ProtoFaultCollector collector;
    gp::compiler::Importer importer(&tree, &collector);
    const std::string name = file.lexically_relative(contentRoot).generic_string();
    const gp::FileDescriptor* compiled = importer.Import(name);
    if (!compiled || !collector.faults.empty()) throw PackError(FaultLine(tree, collector, file));

    gp::FileDescriptorSet set;
    std::set<const gp::FileDescriptor*> added;
    AddWithImports(compiled, added, set);
    std::string bytes;
    {
        gp::io::StringOutputStream out(&bytes);
        gp::io::CodedOutputStream coded(&out);
        coded.SetSerializationDeterministic(true);
        if (!set.SerializeToCodedStream(&coded)) throw PackError("Proto " + Quoted(file) + ": cannot serialise");
    }
    return bytes;
}

} // namespace lumbera

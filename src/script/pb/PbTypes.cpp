#include "script/pb/PbTypes.h"

#include <google/protobuf/descriptor.pb.h>

#include <climits>
#include <set>
#include <vector>

namespace lumbera::script {
namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptorProto;

std::string_view WithoutDot(std::string_view name) {
    return !name.empty() && name.front() == '.' ? name.substr(1) : name;
}

// Keeps the first error of a file build, in one line.
class FirstError : public DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const google::protobuf::Message*,
                  ErrorLocation, const std::string& message) override {
        if (!text.empty()) return;
        text = "cannot load '" + filename + "'";
        if (!element.empty() && element != filename) text += " (" + element + ")";
        text += ": " + message;
    }
    std::string text;
};

// The files in an order that builds each after its imports; imports outside the set must already be in the
// pool. False with the reason when an import is missing or the files import each other in a cycle.
bool InBuildOrder(const google::protobuf::FileDescriptorSet& set, const DescriptorPool& pool,
                  std::vector<const FileDescriptorProto*>& order, std::string& error) {
    std::set<std::string> placed;
    std::vector<const FileDescriptorProto*> pending;
    for (const FileDescriptorProto& file : set.file()) pending.push_back(&file);
    while (!pending.empty()) {
        std::vector<const FileDescriptorProto*> next;
        for (const FileDescriptorProto* file : pending) {
            bool ready = true;
            for (const std::string& dep : file->dependency()) {
                if (!placed.count(dep) && !pool.FindFileByName(dep)) ready = false;
            }
            if (ready) {
                order.push_back(file);
                placed.insert(file->name());
            } else {
                next.push_back(file);
            }
        }
        if (next.size() == pending.size()) {
            const FileDescriptorProto& stuck = *next.front();
            for (const std::string& dep : stuck.dependency()) {
                bool inSet = false;
                for (const FileDescriptorProto* file : next) inSet = inSet || file->name() == dep;
                if (!placed.count(dep) && !pool.FindFileByName(dep)) {
                    error = "cannot load '" + stuck.name() + "': " +
                            (inSet ? "its imports form a cycle through '" + dep + "'"
                                   : "import '" + dep + "' is neither in the set nor loaded");
                    return false;
                }
            }
        }
        pending = std::move(next);
    }
    return true;
}

// Builds the files into the pool in order; a file of the same name already there (`loaded`) must match.
bool BuildAll(DescriptorPool& pool, const std::vector<const FileDescriptorProto*>& order, bool loaded,
              std::string& error) {
    for (const FileDescriptorProto* file : order) {
        FirstError errors;
        if (!pool.BuildFileCollectingErrors(*file, &errors)) {
            if (loaded) {
                error =
                    "cannot load '" + file->name() + "': a different file of that name is loaded (pb.clear() first)";
            } else {
                error = errors.text.empty() ? "cannot load '" + file->name() + "'" : errors.text;
            }
            return false;
        }
    }
    return true;
}

} // namespace

PbTypes::PbTypes() : pool_(std::make_unique<Pool>()) {}

bool PbTypes::Load(std::string_view serializedSet, std::string& error) {
    google::protobuf::FileDescriptorSet set;
    if (serializedSet.size() > static_cast<size_t>(INT_MAX) ||
        !set.ParseFromArray(serializedSet.data(), static_cast<int>(serializedSet.size()))) {
        error = "cannot load descriptor set: not a serialized FileDescriptorSet";
        return false;
    }
    std::vector<const FileDescriptorProto*> order;
    if (!InBuildOrder(set, pool_->descriptors, order, error)) return false;
    // A trial build over the loaded types finds every fault before the real pool changes. Files already
    // loaded are left to the real build, which skips identical ones and refuses changed ones; they go first
    // so a refusal comes before anything is added.
    std::vector<const FileDescriptorProto*> known, fresh;
    for (const FileDescriptorProto* file : order) {
        (pool_->descriptors.FindFileByName(file->name()) ? known : fresh).push_back(file);
    }
    DescriptorPool trial(&pool_->descriptors);
    if (!BuildAll(trial, fresh, false, error)) return false;
    if (!BuildAll(pool_->descriptors, known, true, error)) return false;
    return BuildAll(pool_->descriptors, fresh, false, error);
}

void PbTypes::Clear() { pool_ = std::make_unique<Pool>(); }

const google::protobuf::Descriptor* PbTypes::FindMessage(std::string_view name) const {
    return pool_->descriptors.FindMessageTypeByName(std::string(WithoutDot(name)));
}

const google::protobuf::EnumDescriptor* PbTypes::FindEnum(std::string_view name) const {
    return pool_->descriptors.FindEnumTypeByName(std::string(WithoutDot(name)));
}

const google::protobuf::Message& PbTypes::Prototype(const google::protobuf::Descriptor* type) {
    return *pool_->factory.GetPrototype(type);
}

} // namespace lumbera::script

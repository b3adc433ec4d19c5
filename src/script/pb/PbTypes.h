#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>
#include <string>
#include <string_view>

namespace lumbera::script {

// The message and enum types one script state has loaded: its own descriptor pool and the factory of dynamic
// messages over it. Nothing is shared between states.
class PbTypes {
public:
    PbTypes();

    // Registers every file of a serialized FileDescriptorSet. All or nothing: on failure nothing is added and
    // `error` says which file failed and why. A file already loaded with the same content is skipped.
    bool Load(std::string_view serializedSet, std::string& error);
    void Clear();

    // Type names are full names, with or without a leading ".". Null when unknown.
    const google::protobuf::Descriptor* FindMessage(std::string_view name) const;
    const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;
    // The empty message of a known type; valid until Clear.
    const google::protobuf::Message& Prototype(const google::protobuf::Descriptor* type);

private:
    // The factory's prototypes point into the pool, so the factory goes first.
    struct Pool {
        google::protobuf::DescriptorPool descriptors;
        google::protobuf::DynamicMessageFactory factory{&descriptors};
    };
    std::unique_ptr<Pool> pool_;
};

} // namespace lumbera::script

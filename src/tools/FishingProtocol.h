#pragma once

#include "tools/FishingRooms.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

struct FishingFireRequest {
    int32_t bullet = 0;
    float angle = 0;
    int32_t target = 0;
};

// The fishing demo's packet payloads, read and written through dynamic messages of the content's schema
// (examples/fishing/content/Proto/Fishing.proto, built into the program). The Read functions give nothing for
// bytes that do not parse as the message.
class FishingProtocol {
public:
    // Throws std::runtime_error when the built-in schema does not compile (a broken build, not bad input).
    FishingProtocol();

    std::optional<std::string> ReadLoginReq(std::string_view bytes) const;
    bool ReadRoomListReq(std::string_view bytes) const;
    std::optional<int32_t> ReadEnterRoomReq(std::string_view bytes) const;
    std::optional<FishingFireRequest> ReadFireReq(std::string_view bytes) const;
    bool ReadLeaveRoomReq(std::string_view bytes) const;

    std::string LoginRep(const FishingLogin& reply) const;
    std::string RoomListRep(const std::vector<FishingRoomInfo>& rooms) const;
    std::string EnterRoomRep(const FishingEnter& reply) const;
    std::string FireRep(const FishingFire& reply) const;
    std::string CreatureSpawn(const std::vector<FishingCreature>& creatures) const;
    std::string LeaveRoomRep(const FishingLeave& reply) const;
    std::string Banner(const std::string& text, int32_t round) const;

    // An empty message of a type of the schema ("LoginReq" or "fishing.LoginReq"); null for an unknown type.
    std::unique_ptr<google::protobuf::Message> New(std::string_view type) const;
    // The message the bytes hold; null when they do not parse as that type.
    std::unique_ptr<google::protobuf::Message> Parse(std::string_view type, std::string_view bytes) const;

private:
    std::unique_ptr<google::protobuf::Message> Make(std::string_view type) const;

    google::protobuf::DescriptorPool pool_;
    // After the pool: its prototypes refer to the pool's descriptors.
    std::unique_ptr<google::protobuf::DynamicMessageFactory> factory_;
};

} // namespace lumbera

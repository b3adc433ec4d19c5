/*
 * Encodes and decodes the fishing messages with protobuf descriptors built at run time from the
 * schema text, without generated classes. The constructor turns the text into a descriptor pool
 * and a message factory, which the other methods draw on. Requests go through Parse, which gives
 * null on bad bytes; replies go through Make, which throws if the schema lacks the type. Fields
 * are found by name through reflection, so the names used here must match the schema, and a
 * mismatch appears only when that message is handled.
 */
#include "tools/FishingProtocol.h"

#include "tools/FishingSchema.h"

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <stdexcept>

namespace lumbera {

namespace gp = google::protobuf;

namespace {

constexpr std::string_view kFishingPackage = "fishing.";

// Collects what the schema's parser and the pool object to, for one line of error.
class FishingSchemaErrors final : public gp::io::ErrorCollector, public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(int line, int column, const std::string& message) override {
        Note(std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message);
    }
    // The pool works on descriptors rather than text, so it reports the element at fault instead
    // of a line.
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        Note(filename + ": " + element + ": " + message);
    }
    std::string text;

private:
    // Joins several faults with "; " so that they fit in one exception message.
    void Note(const std::string& line) { text += (text.empty() ? "" : "; ") + line; }
};

// The descriptor belongs to the pool, so the reference lasts as long as the pool does. A missing
// name is a mismatch between this code and the schema, not bad input, hence logic_error.
const gp::FieldDescriptor& WireField(const gp::Message& m, const char* name) {
    const gp::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
    if (!f) throw std::logic_error("the fishing schema's " + m.GetDescriptor()->full_name() + " has no field " + name);
    return *f;
}

// Picks the setter from the schema's type, because reflection does not convert: calling the setter
// of another type is a fatal error in protobuf. The field must be int32 or int64, and a value for
// an int32 field must fit in 32 bits.
void WireSetInt(gp::Message& m, const char* name, int64_t value) {
    const gp::FieldDescriptor& f = WireField(m, name);
    if (f.cpp_type() == gp::FieldDescriptor::CPPTYPE_INT64)
        m.GetReflection()->SetInt64(&m, &f, value);
    else
        m.GetReflection()->SetInt32(&m, &f, int32_t(value));
}

void WireSetText(gp::Message& m, const char* name, const std::string& value) {
    m.GetReflection()->SetString(&m, &WireField(m, name), value);
}

// The field must be int32 in the schema. One absent from the received bytes reads as its default
// value.
int32_t WireInt32(const gp::Message& m, const char* name) {
    return m.GetReflection()->GetInt32(m, &WireField(m, name));
}

void WireFillCreature(gp::Message& m, const FishingCreature& c) {
    WireSetInt(m, "id", c.id);
    WireSetInt(m, "kind", c.kind);
    WireSetInt(m, "path", c.path);
    WireSetInt(m, "reward", c.reward);
}

// AddMessage appends an element owned by m and returns it to be filled, so nothing is freed here
// and the order of the vector is kept.
void WireAddCreatures(gp::Message& m, const std::vector<FishingCreature>& creatures) {
    const gp::FieldDescriptor& f = WireField(m, "creatures");
    for (const FishingCreature& c : creatures) WireFillCreature(*m.GetReflection()->AddMessage(&m, &f), c);
}

} // namespace

// The steps depend on each other: text to tokens, tokens to a file description, that into the
// pool, and the factory on top of the pool. One collector serves all of them, so the exception can
// say what went wrong.
FishingProtocol::FishingProtocol() {
    gp::io::ArrayInputStream input(kFishingSchema.data(), int(kFishingSchema.size()));
    FishingSchemaErrors errors;
    gp::io::Tokenizer tokenizer(&input, &errors);
    gp::FileDescriptorProto file;
    gp::compiler::Parser parser;
    // Must come before Parse, or the parser's own complaints would not reach the collector.
    parser.RecordErrorsTo(&errors);
    if (!parser.Parse(&tokenizer, &file))
        throw std::runtime_error("the built-in fishing schema does not parse: " + errors.text);
    // The parser sees only tokens and leaves the file's name unset, while the pool registers files
    // by name. The name also appears in the pool's error lines.
    file.set_name("Fishing.proto");
    if (!pool_.BuildFileCollectingErrors(file, &errors))
        throw std::runtime_error("the built-in fishing schema does not build: " + errors.text);
    factory_ = std::make_unique<gp::DynamicMessageFactory>(&pool_);
}

// Takes the type with or without its package: "LoginReq" becomes "fishing.LoginReq", and
// "fishing.LoginReq" stays as it is. Null means the schema has no such message. The caller owns
// the result but must destroy it before this object, since the factory has to outlive the messages
// it made.
std::unique_ptr<gp::Message> FishingProtocol::New(std::string_view type) const {
    std::string name(type);
    if (!name.starts_with(kFishingPackage)) name = std::string(kFishingPackage) + name;
    const gp::Descriptor* d = pool_.FindMessageTypeByName(name);
    if (!d) return nullptr;
    return std::unique_ptr<gp::Message>(factory_->GetPrototype(d)->New());
}

std::unique_ptr<gp::Message> FishingProtocol::Make(std::string_view type) const {
    auto m = New(type);
    if (!m) throw std::logic_error("the fishing schema has no message " + std::string(type));
    return m;
}

// Null stands for both an unknown type and bytes that do not parse. Zero bytes are valid protobuf
// input, so an empty request is not in itself an error.
std::unique_ptr<gp::Message> FishingProtocol::Parse(std::string_view type, std::string_view bytes) const {
    auto m = New(type);
    // Bad bytes are the caller's to report; the library would print its own line for some of them.
    const gp::LogSilencer quiet;
    if (!m || !m->ParseFromArray(bytes.data(), int(bytes.size()))) return nullptr;
    return m;
}

// nullopt means that parsing failed; a request that parses but leaves out the name gives the
// field's default text instead.
std::optional<std::string> FishingProtocol::ReadLoginReq(std::string_view bytes) const {
    const auto m = Parse("LoginReq", bytes);
    if (!m) return std::nullopt;
    return m->GetReflection()->GetString(*m, &WireField(*m, "name"));
}

// Nothing is read from the message; the result only tells whether the bytes parse as one.
bool FishingProtocol::ReadRoomListReq(std::string_view bytes) const { return Parse("RoomListReq", bytes) != nullptr; }

std::optional<int32_t> FishingProtocol::ReadEnterRoomReq(std::string_view bytes) const {
    const auto m = Parse("EnterRoomReq", bytes);
    if (!m) return std::nullopt;
    return WireInt32(*m, "room_id");
}

// The three values are handed on as sent, so rules about their range are for the caller to apply.
std::optional<FishingFireRequest> FishingProtocol::ReadFireReq(std::string_view bytes) const {
    const auto m = Parse("FireReq", bytes);
    if (!m) return std::nullopt;
    return FishingFireRequest{WireInt32(*m, "bullet"), m->GetReflection()->GetFloat(*m, &WireField(*m, "angle")),
                              WireInt32(*m, "target")};
}

bool FishingProtocol::ReadLeaveRoomReq(std::string_view bytes) const { return Parse("LeaveRoomReq", bytes) != nullptr; }

// The replies follow this pattern: make an empty message, set fields by name, serialise.
// WireSetInt looks up the width, so turning an int32 field into int64 in the schema needs no
// change here. The string holds binary data and may contain zero bytes, so use its size rather
// than a terminator.
std::string FishingProtocol::LoginRep(const FishingLogin& r) const {
    auto m = Make("LoginRep");
    WireSetInt(*m, "result", r.result);
    WireSetInt(*m, "session", r.session);
    WireSetText(*m, "nickname", r.nickname);
    WireSetInt(*m, "coins", r.coins);
    return m->SerializeAsString();
}

std::string FishingProtocol::RoomListRep(const std::vector<FishingRoomInfo>& rooms) const {
    auto m = Make("RoomListRep");
    // Looked up once, as the descriptor is the same for every room added.
    const gp::FieldDescriptor& f = WireField(*m, "rooms");
    for (const FishingRoomInfo& r : rooms) {
        gp::Message& room = *m->GetReflection()->AddMessage(m.get(), &f);
        WireSetInt(room, "id", r.id);
        WireSetText(room, "name", r.name);
        WireSetInt(room, "min_coins", r.minCoins);
        WireSetInt(room, "players", r.players);
        WireSetInt(room, "bet", r.bet);
    }
    return m->SerializeAsString();
}

std::string FishingProtocol::EnterRoomRep(const FishingEnter& r) const {
    auto m = Make("EnterRoomRep");
    WireSetInt(*m, "result", r.result);
    WireSetInt(*m, "room_id", r.roomId);
    WireSetInt(*m, "seat", r.seat);
    WireSetInt(*m, "coins", r.coins);
    // Relies on the repeated field being called "creatures" here just as in CreatureSpawn.
    WireAddCreatures(*m, r.creatures);
    return m->SerializeAsString();
}

std::string FishingProtocol::FireRep(const FishingFire& r) const {
    auto m = Make("FireRep");
    WireSetInt(*m, "bullet", r.bullet);
    WireSetInt(*m, "result", r.result);
    WireSetInt(*m, "target", r.target);
    WireSetInt(*m, "reward", r.reward);
    WireSetInt(*m, "coins", r.coins);
    return m->SerializeAsString();
}

// With no creatures nothing is set and the string comes out empty, which protobuf reads back as a
// message without creatures.
std::string FishingProtocol::CreatureSpawn(const std::vector<FishingCreature>& creatures) const {
    auto m = Make("CreatureSpawn");
    WireAddCreatures(*m, creatures);
    return m->SerializeAsString();
}

std::string FishingProtocol::LeaveRoomRep(const FishingLeave& r) const {
    auto m = Make("LeaveRoomRep");
    WireSetInt(*m, "result", r.result);
    WireSetInt(*m, "coins", r.coins);
    return m->SerializeAsString();
}

// The round is widened to 64 bits for WireSetInt and, for an int32 field, narrowed back without
// loss.
std::string FishingProtocol::Banner(const std::string& text, int32_t round) const {
    auto m = Make("Banner");
    WireSetText(*m, "text", text);
    WireSetInt(*m, "round", round);
    return m->SerializeAsString();
}

} // namespace lumbera

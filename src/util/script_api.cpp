#include "util/script_api.h"

#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"
#include "net/ByteBuffer.h"
#include "script/binding/Binding.h"
#include "util/GameUtils.h"

namespace lumbera {

namespace {

ByteBuffer NewEmptyByteBuffer() { return GameUtils::NewByteBuffer(); }
ByteBuffer NewByteBufferOver(const std::vector<uint8_t>& bytes) { return GameUtils::NewByteBuffer(bytes); }

} // namespace

void RegisterUtilScriptApi(lua_State* L) {
    script::Class<GameUtils>(L, "GameUtils")
        .Static<&GameUtils::SaveFileBytes>("SaveFileBytes")
        .Static<&GameUtils::CaptureScreen>("CaptureScreen")
        .Static<&GameUtils::CaptureScreenAndSave>("CaptureScreenAndSave")
        .Static<&GameUtils::CaptureScreenAndRotateSave>("CaptureScreenAndRotateSave")
        .Static<&GameUtils::RotateTexture>("RotateTexture")
        .Static<&NewEmptyByteBuffer, &NewByteBufferOver>("NewByteBuffer");
}

} // namespace lumbera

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
// Scripts hold streams of bytes as byte buffers.
void UnzipBuffer(Engine& engine, const ByteBuffer& buffer, const std::string& outputPath) {
    GameUtils::UnzipFileByBytes(engine, buffer.Content(), outputPath);
}

} // namespace

void RegisterUtilScriptApi(lua_State* L) {
    script::Class<GameUtils>(L, "GameUtils")
        .Static<&GameUtils::FileExists>("FileExists")
        .Static<&GameUtils::FileDelete>("FileDelete")
        .Static<&GameUtils::LoadFileText>("LoadFileText")
        .Static<&GameUtils::LoadFileBytes>("LoadFileBytes")
        .Static<&GameUtils::SaveFileText>("SaveFileText")
        .Static<&GameUtils::SaveFileBytes>("SaveFileBytes")
        .Static<&GameUtils::CreateDirectory>("CreateDirectory")
        .Static<&GameUtils::DeleteDirectory>("DeleteDirectory")
        .Static<&GameUtils::MD5file>("MD5file")
        .Static<&GameUtils::UnzipFileByPath>("UnzipFileByPath")
        .Static<&GameUtils::UnzipFileByBytes>("UnzipFileByBytes")
        .Static<&UnzipBuffer>("UnzipOneFile")
        .Static<&GameUtils::CaptureScreen>("CaptureScreen")
        .Static<&GameUtils::CaptureScreenAndSave>("CaptureScreenAndSave")
        .Static<&GameUtils::CaptureScreenAndRotateSave>("CaptureScreenAndRotateSave")
        .Static<&GameUtils::RotateTexture>("RotateTexture")
        .Static<&GameUtils::GetAppVersion>("GetAppVersion")
        .Static<&NewEmptyByteBuffer, &NewByteBufferOver>("NewByteBuffer");
}

} // namespace lumbera

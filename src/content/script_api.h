#pragma once

struct lua_State;

namespace lumbera {

// The content classes as scripts see them: ResourceMgr (with FrameTask for its asynchronous members) and the
// assets it hands out (Texture, Sprite, TextAsset, AudioClip, ObjectTemplate, ResourceBundle, BundleManifest), and
// HttpRequestMgr, GameObjectPool, and WXHeadsMgr (avatars and share QR pictures on image widgets).
void RegisterContentScriptApi(lua_State* L);

} // namespace lumbera

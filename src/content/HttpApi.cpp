/*
 * Puts the HTTP request manager into Lua as `HttpRequestMgr`. Scripts hold a `ManagerHandle`, and
 * the small free functions unwrap it with `Get()` and forward to the manager. The five callback
 * fields become script properties: setting one wraps the script's handler in an `HttpDelegate`,
 * and reading it back unpacks the same handler from the delegate's `source`.
 * `RegisterHttpScriptApi` declares the handler types and binds all of this to one Lua state.
 */
#include "content/HttpApi.h"

#include "content/HttpRequestMgr.h"
#include "core/ManagerHandle.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumbera {
namespace {

using script::Class;
using Handle = ManagerHandle<HttpRequestMgr>;

// A delegate of the manager and the script handler value it was made from, both ways.
template <class D> struct HandlerFor;
// Arguments are decayed for the script side, so a delegate taking `const std::string&` pairs with
// a handler taking `std::string`.
template <class... A> struct HandlerFor<HttpDelegate<A...>> {
    using type = script::Handler<void(std::decay_t<A>...)>;
    static type ToHandler(const HttpDelegate<A...>& d) {
        // The pointer form of `any_cast` gives null instead of throwing. A delegate that is unset,
        // or was set from C++ without a source, therefore reads as an empty handler.
        const type* h = std::any_cast<type>(&d.source);
        return h ? *h : type();
    }
    static HttpDelegate<A...> ToDelegate(type h) {
        // An empty handler must become an empty delegate. Wrapped in a lambda it would test as
        // set, and the manager would call it.
        if (h.Empty()) return {};
        // The handler is stored twice: captured by the lambda for calling, and as the source for
        // `ToHandler` to find.
        return HttpDelegate<A...>([h](A... args) { h(std::decay_t<A>(args)...); }, h);
    }
};

// One handler field as a script property.
template <auto Field> struct HandlerProperty;
template <class D, D HttpRequestMgr::*Field> struct HandlerProperty<Field> {
    using H = HandlerFor<D>;
    static typename H::type Get(Handle& m) { return H::ToHandler(m.Get().*Field); }
    static void Set(Handle& m, typename H::type h) { m.Get().*Field = H::ToDelegate(std::move(h)); }
};

Handle InstanceOf(Engine& e) { return Handle(HttpRequestMgr::Instance(e)); }
// Makes a manager apart from the one `InstanceOf` returns, with its own request ids, table and
// callbacks.
Handle NewManager(Engine& e) { return Handle(std::make_shared<HttpRequestMgr>(e)); }
int64_t CreateText(Handle& m, std::string url) { return m.Get().CreateTextRequest(url); }
int64_t CreateBytes(Handle& m, std::string url) { return m.Get().CreateBytesRequest(url); }
int64_t CreateFile(Handle& m, std::string url, std::string savePath) {
    return m.Get().CreateFileRequest(url, savePath);
}
void Stop(Handle& m, int64_t guid) { m.Get().StopRequest(guid); }
void StopAll(Handle& m) { m.Get().StopAllRequest(); }
// `InstanceOf` builds a new handle at each call, so scripts compare managers through the handles'
// own equality.
bool SameManager(const Handle& a, const Handle& b) { return a == b; }

template <auto Field> inline constexpr auto kGet = &HandlerProperty<Field>::Get;
template <auto Field> inline constexpr auto kSet = &HandlerProperty<Field>::Set;

} // namespace

void RegisterHttpScriptApi(lua_State* L) {
    // These signatures have to match the decayed arguments of the manager's delegates, since
    // `HandlerFor` derives its handler type from them.
    script::HandlerType<void(int64_t, float, float)>(L, "HttpRequestMgr_DelegateProgress");
    script::HandlerType<void(int64_t)>(L, "HttpRequestMgr_DelegateFileFinish");
    script::HandlerType<void(int64_t, std::string)>(L, "HttpRequestMgr_DelegateTextFinish");
    script::HandlerType<void(int64_t, std::vector<uint8_t>)>(L, "HttpRequestMgr_DelegateBytesFinish");
    script::HandlerType<void(int64_t, std::string, int32_t)>(L, "HttpRequestMgr_DelegateError");
    Class<Handle>(L, "HttpRequestMgr")
        .StaticProperty<&InstanceOf>("Instance")
        .Static<&NewManager>("New")
        .Method<&CreateText>("CreateTextRequest")
        .Method<&CreateBytes>("CreateBytesRequest")
        .Method<&CreateFile>("CreateFileRequest")
        .Method<&Stop>("StopRequest")
        .Method<&StopAll>("StopAllRequest")
        .Property<kGet<&HttpRequestMgr::OnDownloadProgress>, kSet<&HttpRequestMgr::OnDownloadProgress>>(
            "OnDownloadProgress")
        .Property<kGet<&HttpRequestMgr::OnDownLoadFileFinish>, kSet<&HttpRequestMgr::OnDownLoadFileFinish>>(
            "OnDownLoadFileFinish")
        .Property<kGet<&HttpRequestMgr::OnDownLoadTextFinish>, kSet<&HttpRequestMgr::OnDownLoadTextFinish>>(
            "OnDownLoadTextFinish")
        .Property<kGet<&HttpRequestMgr::OnDownLoadBytesFinish>, kSet<&HttpRequestMgr::OnDownLoadBytesFinish>>(
            "OnDownLoadBytesFinish")
        .Property<kGet<&HttpRequestMgr::OnDownloadError>, kSet<&HttpRequestMgr::OnDownloadError>>("OnDownloadError")
        .Meta<&SameManager>("__eq");
}

} // namespace lumbera

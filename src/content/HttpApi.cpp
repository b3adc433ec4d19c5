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

// The script handler type that stands for a delegate of the manager.
template <class D> struct HandlerFor;
template <class... A> struct HandlerFor<HttpDelegate<A...>> { using type = script::Handler<void(std::decay_t<A>...)>; };

template <class D> typename HandlerFor<D>::type HandlerOf(const D& d) {
    using H = typename HandlerFor<D>::type;
    const H* h = std::any_cast<H>(&d.source);
    return h ? *h : H();
}

template <class... A> HttpDelegate<A...> DelegateOf(typename HandlerFor<HttpDelegate<A...>>::type h) {
    if (h.Empty()) return {};
    return HttpDelegate<A...>([h](A... args) { h(std::decay_t<A>(args)...); }, h);
}

// Reading and writing one handler field as a script property.
template <auto Field> struct HandlerProperty;
template <class D, D HttpRequestMgr::*Field> struct HandlerProperty<Field> {
    static typename HandlerFor<D>::type Get(Handle& m) { return HandlerOf(m.Get().*Field); }
    static void Set(Handle& m, typename HandlerFor<D>::type h) { m.Get().*Field = Make(std::move(h), (D*)nullptr); }
    template <class... A> static D Make(typename HandlerFor<D>::type h, HttpDelegate<A...>*) {
        return DelegateOf<A...>(std::move(h));
    }
};

Handle InstanceOf(Engine& e) { return Handle(HttpRequestMgr::Instance(e)); }
Handle NewManager(Engine& e) { return Handle(std::make_shared<HttpRequestMgr>(e)); }
int64_t CreateText(Handle& m, std::string url) { return m.Get().CreateTextRequest(url); }
int64_t CreateBytes(Handle& m, std::string url) { return m.Get().CreateBytesRequest(url); }
int64_t CreateFile(Handle& m, std::string url, std::string savePath) {
    return m.Get().CreateFileRequest(url, savePath);
}
void Stop(Handle& m, int64_t guid) { m.Get().StopRequest(guid); }
void StopAll(Handle& m) { m.Get().StopAllRequest(); }
int64_t NextGuid(Handle& m) { return m.Get().m_nextGUID; }
bool SameManager(const Handle& a, const Handle& b) { return a == b; }

template <auto Field> inline constexpr auto kGet = &HandlerProperty<Field>::Get;
template <auto Field> inline constexpr auto kSet = &HandlerProperty<Field>::Set;

} // namespace

void RegisterHttpScriptApi(lua_State* L) {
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
        .Property<&NextGuid>("m_nextGUID")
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

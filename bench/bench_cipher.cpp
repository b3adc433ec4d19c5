// Throughput of the rolling cipher next to a plain copy of the same frame, and the cost of writing and
// reading a TCP_Head. Frame sizes: 1 KiB and 65535 bytes (the largest frame the 16-bit size field holds).
#include "engine/core/Log.h"
#include "net/NetBufferCoder.h"
#include "net/TCP_Head.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using lumbera::NetBufferCoder;

// Times both directions of the rolling cipher against a memcpy of equally large frames, and the
// writing and reading of one sample TCP_Head. Frame fills its buffer from a fixed formula, so each
// run starts from the same bytes. Inputs are prepared before the timed loops, and the cipher
// benchmarks pass the same buffer again on every iteration.
std::vector<uint8_t> Frame(int64_t size) {
    std::vector<uint8_t> frame(static_cast<size_t>(size));
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 31 + 7);
    return frame;
}

void SetBytes(benchmark::State& state) {
    // The count is widened to 64 bits before multiplying: 1000 iterations of 1024 bytes report
    // 1,024,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> from = Frame(state.range(0));
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume that memory is observed here, so it cannot drop the repeated
        // copies as redundant.
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

void BM_Encipher(benchmark::State& state) {
    NetBufferCoder coder;
    std::vector<uint8_t> first(8);
    // A small buffer goes through first, so the timed calls are not the coder's first.
    coder.Rolling().EncryptBuffer(first, 0);
    std::vector<uint8_t> frame = Frame(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(coder.Rolling().EncryptBuffer(frame, 0));
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

void BM_Decipher(benchmark::State& state) {
    NetBufferCoder coder;
    lumbera::Log log; // no sinks: a failed check code on the re-deciphered frame costs nothing to report
    std::vector<uint8_t> frame = Frame(state.range(0));
    // 65535 is the largest size that fits; 65536 would wrap to 0.
    const auto size = static_cast<uint16_t>(frame.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(coder.Rolling().CrevasseBuffer(frame, size, log));
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

lumbera::TCP_Head SampleHead() {
    lumbera::TCP_Head head;
    head.TCPInfo.wPacketSize = 81;
    head.TCPInfo.netHead.szCdkeyMd5.assign(33, 0x5A);
    head.CommandInfo.wMainCmdID = 3;
    head.CommandInfo.wSubCmdID = 5;
    return head;
}

void BM_HeadSerialize(benchmark::State& state) {
    lumbera::Log log;
    const lumbera::TCP_Head head = SampleHead();
    // Serialize returns its bytes, so building that result is part of the measured time.
    for (auto _ : state) benchmark::DoNotOptimize(head.Serialize(log));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_HeadDeserialize(benchmark::State& state) {
    lumbera::Log log;
    // Written once before the loop, so only the reading is timed.
    const std::vector<uint8_t> bytes = SampleHead().Serialize(log);
    for (auto _ : state) benchmark::DoNotOptimize(lumbera::NetPacket::Deserialize<lumbera::TCP_Head>(bytes, log));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(1024)->Arg(65535);
BENCHMARK(BM_Encipher)->Arg(1024)->Arg(65535);
BENCHMARK(BM_Decipher)->Arg(1024)->Arg(65535);
BENCHMARK(BM_HeadSerialize);
BENCHMARK(BM_HeadDeserialize);
BENCHMARK_MAIN();

// Sending to the ticked computers against the doubles: 50 of which ten take
// 2 s and fail, and 2,000 of which 200 do; the rest 20 ms. The floor is the
// slowest single call, 2 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Doubles.h"
#include "app/Form1.h"

namespace {

constexpr double FloorMs = 2000;

// Every (computers / slow)-th computer is slow.
void SendToTicked(benchmark::State& state, int computers, int slowOnes) {
    doubles::Reset();
    for (int i = 0; i < computers; ++i) {
        const std::string name = "HOST" + std::to_string(100 + i);
        doubles::Network().resources.push_back(doubles::Computer("\\\\" + name));
        const std::u16string wide(name.begin(), name.end());
        const bool slow = i % (computers / slowOnes) == 0;
        doubles::Messenger().delayMs[wide] = slow ? 2000 : 20;
        if (slow) doubles::Messenger().answers[wide] = 53;
    }
    Form1 form;
    form.window.Run();
    for (int i = 0; i < form.List1.Count(); ++i) form.List1.impl().ClickItem(i);
    form.Text1.impl().Type(u"обед");
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        form.Command1.impl().Press(CmdSend);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             start).count();
    }
    const double ms = totalMs / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = FloorMs;
    state.counters["ratio"] = ms / FloorMs;
    state.counters["boxes"] = static_cast<double>(doubles::WarningBoxes().size());
}

void SendToFiftyTicked(benchmark::State& state) { SendToTicked(state, 50, 10); }
void SendToTwoThousandTicked(benchmark::State& state) { SendToTicked(state, 2000, 200); }

BENCHMARK(SendToFiftyTicked)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SendToTwoThousandTicked)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Enumerating n computers and refilling the list, against the doubles; the
// complexity fit says how the work grows with n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "Doubles.h"
#include "app/Form1.h"
#include "network/ComputerSources.h"

namespace {

void RefreshOfNComputers(benchmark::State& state) {
    doubles::Reset();
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) names.push_back("\\\\HOST" + std::to_string(i));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    for (const std::string& name : names) doubles::Network().resources.push_back(doubles::Computer(name));
    Form1 form;
    for (auto _ : state) {
        doubles::Journal().clear();
        RefreshNetwork(form);
        benchmark::DoNotOptimize(form.List1.Count());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(RefreshOfNComputers)->RangeMultiplier(4)->Range(256, 65536)->Complexity();

}  // namespace

BENCHMARK_MAIN();

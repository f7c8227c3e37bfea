#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc_counter.h"

namespace mf::bench {

// Counts the heap allocations of the timed loop and reports them per iteration.
class AllocationReport {
public:
    explicit AllocationReport(benchmark::State& state) : state_(state), start_(AllocationCount()) {}
    ~AllocationReport() {
        state_.counters["allocs_per_iter"] = benchmark::Counter(
            static_cast<double>(AllocationCount() - start_), benchmark::Counter::kAvgIterations);
    }
    AllocationReport(const AllocationReport&) = delete;
    AllocationReport& operator=(const AllocationReport&) = delete;

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace mf::bench

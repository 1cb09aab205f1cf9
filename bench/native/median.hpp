// The median wall-clock time of a step run several times, for the benchmarks of this folder.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace tarnwick::bench {

/// Runs `step` `runs` times and gives the median time in milliseconds.
inline double median_ms(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace tarnwick::bench

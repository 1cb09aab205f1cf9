// The one timing rule of the native benchmarks: the median wall time of `runs` calls, in ms.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace tarnwick::bench {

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

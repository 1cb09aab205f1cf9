// What the command bodies take from the process: where the data folder is, how to reach the
// desktop, the clock and the way to wait. The real ones by default; tests swap in a temporary
// folder, a recording fake, a fake clock and a sleeper that only records.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "shared/clock.hpp"
#include "shared/os.hpp"

namespace tarnwick::main {

/// The system clock and a real wait; what `Services` starts with.
const Clock& system_clock();
void sleep_for_real(std::chrono::seconds duration);

struct Services {
    std::function<std::filesystem::path()> data_folder;
    Os* os = nullptr;
    const Clock* clock = &system_clock();
    /// Waits on the calling thread (the failure delay of a sign-in).
    std::function<void(std::chrono::seconds)> sleep = sleep_for_real;
};

/// Process-wide; change it only while no command runs.
Services& services();

}  // namespace tarnwick::main

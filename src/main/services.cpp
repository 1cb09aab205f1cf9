/*
 * Keeps one clock and one set of services for the process, each built at its first use and shared
 * by reference afterwards.
 */
#include "main/services.hpp"

#include <thread>

#include "main/data_folder.hpp"

namespace tarnwick::main {

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

void sleep_for_real(std::chrono::seconds duration) { std::this_thread::sleep_for(duration); }

Services& services() {
    static Services current{[] { return data_folder(); }, &system_os()};
    return current;
}

}  // namespace tarnwick::main

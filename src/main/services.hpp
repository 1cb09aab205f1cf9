// What the command bodies take from the process: where the data folder is and how to reach the
// desktop. The real ones by default; tests swap in a temporary folder and a recording fake.
#pragma once

#include <filesystem>
#include <functional>

#include "shared/os.hpp"

namespace tarnwick::main {

struct Services {
    std::function<std::filesystem::path()> data_folder;
    Os* os = nullptr;
};

/// Process-wide; change it only while no command runs.
Services& services();

}  // namespace tarnwick::main

// Medians of the plain workspace save and load for a 20 MB workspace, beside the cost of simply
// writing the same bytes once (open, write, fsync, close: what `cp` plus a sync would do).
// Prints; never passes or fails.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "main/storage.hpp"
#include "median.hpp"

namespace fs = std::filesystem;
using tarnwick::bench::median_ms;

namespace {

constexpr int runs = 15;
constexpr std::size_t workspace_bytes = 20 * 1024 * 1024;

// Adds records until the text reaches workspace_bytes, so it ends up larger by at most one record
// and the closing lines. Each record ends in a comma, and the empty object added last makes the
// array valid JSON.
std::string make_workspace() {
    std::string text = "{\n  \"version\": 2,\n  \"invoices\": [\n";
    for (int i = 0; text.size() < workspace_bytes; ++i) {
        text += "    {\"id\": \"lq8x2a" + std::to_string(i) + "\", \"number\": \"INV-" + std::to_string(i) +
                "\", \"client\": \"Acme Trading Ltd\", \"lines\": [{\"text\": \"Consulting, March\", "
                "\"qty\": 3, \"price\": 120.5, \"tax\": 20}], \"notes\": \"Payable within 30 days.\"},\n";
    }
    text += "    {}\n  ]\n}\n";
    return text;
}

// Truncates and rewrites one file on every run. The fsync before closing makes the time include
// reaching the disk, as the save it is compared with also does.
void plain_write(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than it was given, so each round goes on from the count
        // already done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path folder = pattern;
    const std::string workspace = make_workspace();

    // The copy goes into the same folder as the workspace, so both writes meet the same file
    // system.
    const double copy_ms = median_ms(runs, [&] { plain_write(folder / "copy.json", workspace); });
    const double save_ms = median_ms(runs, [&] {
        auto answer = tarnwick::main::save_data_in(folder, workspace, "2026-09-28");
        if (answer.kind != tarnwick::webview::Answer::Kind::json) std::fprintf(stderr, "%s\n", answer.error.c_str());
    });
    // Reads what the last timed save left in the folder, so it has to come after the saves.
    const double load_ms = median_ms(runs, [&] {
        auto answer = tarnwick::main::load_data_in(folder);
        if (answer.kind != tarnwick::webview::Answer::Kind::json) std::fprintf(stderr, "%s\n", answer.error.c_str());
    });

    // Divides by 1024 * 1024, the same unit workspace_bytes is set in, so this shows about 20.0.
    std::printf("workspace: %.1f MB, %d runs each, medians\n", workspace.size() / 1048576.0, runs);
    std::printf("plain write + fsync (cp baseline): %8.2f ms\n", copy_ms);
    std::printf("save_data (tmp, fsync, rename, folder fsync): %8.2f ms\n", save_ms);
    std::printf("load_data (examine, read, UTF-8 check): %8.2f ms\n", load_ms);
    fs::remove_all(folder);
    return 0;
}

// The Linux desktop behind `Os`: the file manager through its D-Bus interface
// (org.freedesktop.FileManager1), and xdg-open for folders nobody on the bus shows and for links.
// The only file that talks to GIO or starts programs; programs are started from an argument
// list, never through a shell.
#include "shared/os.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "shared/files.hpp"

extern char** environ;

namespace tarnwick {

namespace {

namespace fs = std::filesystem;

// A file manager that is running answers within milliseconds; this bounds the wait on the main
// thread when the bus knows the name but nobody answers.
constexpr int file_manager_timeout_ms = 1500;

// Without a session bus GIO would try to autolaunch one; only ask when a bus is there.
bool session_bus_known() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st{};
    const fs::path bus = fs::path(runtime) / "bus";
    return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// ShowItems (select) or ShowFolders (open); true when the file manager accepted the request.
bool ask_file_manager(const fs::path& path, Reveal how) {
    if (!session_bus_known()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        g_object_unref(bus);
        return false;
    }
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", how == Reveal::select ? "ShowItems" : "ShowFolders",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, file_manager_timeout_ms,
        nullptr, &error);
    g_free(uri);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// Starts `program` with `args` and does not wait for it; a detached thread reaps the child so it
// leaves no zombie. Returns 0 or the errno of the failure to start.
int start_detached(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (err != 0) return err;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

struct LinuxOs final : Os {
    Result<void> reveal(const fs::path& path, Reveal how) override {
        const fs::path full = fs::absolute(path).lexically_normal();
        if (ask_file_manager(full, how)) return {};
        // Nobody on the bus shows files: open the folder with the desktop's default handler.
        fs::path folder = how == Reveal::select ? full.parent_path() : full;
        if (folder.empty()) folder = "/";
        if (int err = start_detached("xdg-open", {folder.string()})) return fail(files::error_text(err));
        return {};
    }

    Result<void> open_uri(const std::string& uri) override {
        if (int err = start_detached("xdg-open", {uri})) return fail(files::error_text(err));
        return {};
    }
};

}  // namespace

Os& system_os() {
    static LinuxOs os;
    return os;
}

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self;
}

int divert_stream(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fd;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, fd) < 0) {
        if (null >= 0) close(null);
        close(copy);
        return fd;
    }
    close(null);
    return copy;
}

void keep_freed_memory_for_reuse() {
    // Freed memory stays with the process up to 256 MiB, and blocks below 32 MiB come from the
    // heap, where they can be reused, rather than from mappings of their own.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace tarnwick

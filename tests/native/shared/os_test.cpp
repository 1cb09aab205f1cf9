// The desktop calls start a program from an argument list; a stub xdg-open first on PATH records
// what it was given. No D-Bus session is reachable here, so reveal falls back to opening folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "shared/os.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SystemOs : public ::testing::Test {
protected:
    SystemOs()
        : path_(("PATH"), (tmp / "bin").string()),
          bus_("DBUS_SESSION_BUS_ADDRESS", std::nullopt),
          runtime_("XDG_RUNTIME_DIR", std::nullopt),
          out_("STUB_OUT", (tmp / "args.txt").string()) {}

    void install_stub() {
        const auto stub = tmp / "bin" / "xdg-open";
        write_text(stub,
                   "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                   "printf '%s\\n' \"$#\" \"$@\" > \"$STUB_OUT.part\" && mv \"$STUB_OUT.part\" \"$STUB_OUT\"\n");
        ::chmod(stub.c_str(), 0755);
    }

    // What the stub was started with: the argument count, then each argument on its own line.
    std::string stub_arguments() {
        const auto file = tmp / "args.txt";
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read_text(file);
    }

    TempFolder tmp;

private:
    ScopedEnv path_, bus_, runtime_, out_;
};

TEST_F(SystemOs, LinkGoesToTheHandlerAsOneArgumentUntouched) {
    install_stub();
    const std::string url = "mailto:a@b.example?subject=$(touch x); rm -rf ~ `id` | cat 'q' \"w\"";
    ASSERT_TRUE(system_os().open_uri(url).ok());
    EXPECT_EQ(stub_arguments(), "1\n" + url + "\n");
}

TEST_F(SystemOs, RevealWithoutAFileManagerOpensTheFolder) {
    install_stub();
    const auto pdf = tmp / "Invoices" / "Invoice 1.pdf";
    ASSERT_TRUE(system_os().reveal(pdf, Reveal::select).ok());
    EXPECT_EQ(stub_arguments(), "1\n" + (tmp / "Invoices").string() + "\n");
}

TEST_F(SystemOs, OpenFolderPassesTheFolderItself) {
    install_stub();
    ASSERT_TRUE(system_os().reveal(tmp.path(), Reveal::open).ok());
    EXPECT_EQ(stub_arguments(), "1\n" + tmp.path().string() + "\n");
}

TEST_F(SystemOs, HandlerThatCannotStartIsTheSystemsError) {
    // No stub installed: nothing named xdg-open on PATH.
    auto r = system_os().open_uri("mailto:x@y.example");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "No such file or directory.");
    auto s = system_os().reveal(tmp.path(), Reveal::open);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "No such file or directory.");
}

}  // namespace
}  // namespace tarnwick

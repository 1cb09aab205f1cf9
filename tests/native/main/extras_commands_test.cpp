/*
 * Installs extras packages, reads their status and asks for a background mask, all through the
 * program's commands. The fixture lays out two places where a package can lie, tmp/default for
 * installs and tmp/app beside the program, and the status looks at both. What a test writes into
 * extras.json decides the answers, so no real model or runtime is needed. The sign-in outlives a
 * single test, so it is emptied before and after each one; the last test fills it with one person
 * after another to see who may install.
 */
#include <gtest/gtest.h>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "transfer/zip_fixture.hpp"
#include "vault/activity_log.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
using namespace tarnwick::testing::zips;

// Both entries lie under pkg/, and the install drops that folder: the tests find extras.json and
// m.onnx directly in the installed folder. ort.so is named but not packed. The name goes into the
// JSON unescaped, so it must hold no quote or backslash.
std::string package(const char* name) {
    const auto zip = make_zip({{"pkg/extras.json", std::string(R"({"format":"tarnwick-extras","name":")") + name +
                                                       R"(","background":{"native":{"linux":"ort.so"},"model":"m.onnx"}})"},
                               {"pkg/m.onnx", "model"}});
    return std::string(zip.begin(), zip.end());
}

class ExtrasCommands : public CommandHarness {
protected:
    ExtrasCommands() {
        fs::create_directories(tmp / "default");
        fs::create_directories(tmp / "app");
        forget_sign_in();
    }
    ~ExtrasCommands() override { forget_sign_in(); }
    static void forget_sign_in() { auto gone = lock_sign_in().take(); }

    Json status() {
        auto d = dispatch("extras_status", Payload::of_json(Json::object()));
        return d ? d->answer.value : Json();
    }
    // The constructor makes only the parent folder, so a refused install can be recognised by this
    // path being absent.
    fs::path installed = tmp / "default" / "extras";
};

TEST_F(ExtrasCommands, InstallThenStatusInAPlainFolder) {
    Json before = status();
    EXPECT_EQ(before["installed"], false);
    EXPECT_EQ(before["ai"], false);
    EXPECT_EQ(before["dir"], installed.string());

    const std::string answer = run_raw("extras_install", package("First"));
    EXPECT_EQ(answer, "json: " + json::dump_compact(Json{
                                    {"dir", installed.string()},
                                    {"installed", true},
                                    {"manifest", Json::parse(read_text(installed / "extras.json"))}}))
        << "the install answers the status without the AI part";
    EXPECT_EQ(read_text(installed / "m.onnx"), "model");

    Json after = status();
    EXPECT_EQ(after["installed"], true);
    EXPECT_EQ(after["manifest"]["name"], "First");
    // True although the package holds no ort.so: the status goes by what extras.json names for
    // this system.
    EXPECT_EQ(after["ai"], true);
    EXPECT_EQ(after["aiMemory"]["needMb"], 6500);
    EXPECT_TRUE(after["aiMemory"]["totalMb"].get<std::uint64_t>() > 0) << "this computer's memory is read";

    EXPECT_EQ(run("extras_install"), "error: Expected file contents.");
    EXPECT_FALSE(fs::exists(data / "log")) << "a plain folder keeps no activity log";
}

TEST_F(ExtrasCommands, APackageBesideTheProgramComesFirst) {
    write_text(tmp / "app" / "extras" / "extras.json", R"({"format":"tarnwick-extras","name":"Beside"})");
    ASSERT_TRUE(run_raw("extras_install", package("Installed")).starts_with("json: "));
    const Json after = status();
    EXPECT_EQ(after["dir"], (tmp / "app" / "extras").string()) << "also after an install into the default folder";
    EXPECT_EQ(after["manifest"]["name"], "Beside");
}

TEST_F(ExtrasCommands, StatusAndBackgroundRemovalAgreeOnTheModel) {
    // ai_mask reads the package the way the status does: what the page is told is missing is
    // never run, and settings the extras refuse are refused with their sentence.
    const std::string not_installed = "error: The AI background removal is not installed on this computer.";
    struct Case {
        const char* name;
        const char* background;   // the "background" object of an extras.json from Tarnwick
        bool ai;
        std::string mask;         // the answer of ai_mask to a picture of 4 bytes
    };
    // The four bytes sent are one pixel, while a size of 64 needs 64 × 64 × 4 = 16384, so even the
    // complete case is refused before a model file is needed; none is written here. In the last
    // case 2147483648 is 2^31, and 2^31 × 2^31 × 4 = 2^64 would wrap to 0 in 64 bits.
    const Case cases[] = {
        {"model and runtime", R"({"size":64,"native":{"linux":"r.so"},"model":"m.onnx"})", true,
         "error: The picture for the AI model must be 64 × 64 pixels."},
        {"a runtime for Windows only", R"({"native":{"windows":"r.dll"},"model":"m.onnx"})", false, not_installed},
        {"a size of 0", R"({"size":0,"native":{"linux":"r.so"},"model":"m.onnx"})", false,
         "error: The background model of the extras has a picture size of 0."},
        {"a picture too large to hold", R"({"size":2147483648,"native":{"linux":"r.so"},"model":"m.onnx"})", false,
         "error: The background model of the extras asks for a picture too large to hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case, so both commands have to read it anew on every
        // call.
        write_text(installed / "extras.json",
                   std::string(R"({"format":"tarnwick-extras","background":)") + c.background + "}");
        EXPECT_EQ(status()["ai"], c.ai);
        EXPECT_EQ(run_raw("ai_mask", "RGBA"), c.mask);
    }
    write_text(installed / "extras.json", R"({"format":"another","background":{"native":{"linux":"r.so"},"model":"m"}})");
    EXPECT_EQ(status()["ai"], false);
    EXPECT_EQ(run_raw("ai_mask", "RGBA"), not_installed) << "a description not from Tarnwick is not used";
}

TEST_F(ExtrasCommands, OnlyAnAdminInstallsInAProtectedFolder) {
    TestVault made = make_test_vault(data);
    const auto sign_in = [&](std::size_t who, const char* password) {
        auto state = vault::open_vault_keys(data, made.id_of(who), password);
        ASSERT_TRUE(state) << state.error().message;
        // The opened keys are moved into the shared place where the commands look for the
        // signed-in person.
        lock_sign_in().store(std::move(*state));
    };
    EXPECT_EQ(run_raw("extras_install", package("Locked")), "error: locked: sign in first.");
    sign_in(1, "ed-password");
    EXPECT_EQ(run_raw("extras_install", package("Editor")), "error: Only an admin can do that.");
    EXPECT_FALSE(fs::exists(installed));
    EXPECT_TRUE(status()["installed"] == false) << "the status needs nobody";

    sign_in(0, "ann-password");
    ASSERT_TRUE(run_raw("extras_install", package("Admin's")).starts_with("json: "));
    std::vector<std::string> entries;
    const Json report = vault::read_activity_log(data, *made.keys);
    for (const Json& e : report["entries"])
        entries.push_back(e["action"].get<std::string>() + " " + e["target"].get<std::string>() + " " +
                          json::dump_compact(e["detail"]));
    // The full list is compared: the two refused installs must leave no entry, and the package's
    // name is the target of the one that went through.
    EXPECT_EQ(entries, std::vector<std::string>{"extras.install Admin's {}"});
}

}  // namespace
}  // namespace tarnwick::main

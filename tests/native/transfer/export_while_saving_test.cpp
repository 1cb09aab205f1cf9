// An export made while saves run one after the other: every zip holds parts that belong
// together. Each save writes the same number into the shared part (a client) and into both
// issuers' parts (an invoice each); a zip copied between two of a save's writes would hold
// different numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "transfer/transfer_harness.hpp"
#include "vault/signin.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

Json data_with(int n) {
    Json data = seed_data();
    data["clients"][0]["name"] = std::to_string(n);
    data["invoices"][0]["total"] = n;
    data["invoices"][1]["total"] = n;
    return data;
}

class ExportWhileSaving : public TransferHarness {
protected:
    FilledProtected filled{data};
};

TEST_F(ExportWhileSaving, EveryZipHoldsOneSave) {
    sign_in(data, filled.made.id_of(0), "ann-password");
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        for (int n = 1; !stop; ++n) {
            const std::string answer =
                run("save_data", Payload::of_json(Json{{"json", json::dump_compact(data_with(n))}, {"day", ""}}));
            if (!answer.starts_with("json: {")) ADD_FAILURE() << answer;
            ++saves;
        }
    });
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("export " + std::to_string(k));
        // Each export after a few saves, so the saves run on both sides of it.
        for (const int at = saves; saves < at + 2;) std::this_thread::yield();
        const Bytes zip = exported(export_data("workspace", false, false, std::to_string(k)));
        auto reader = transfer::ZipReader::open(zip);
        ASSERT_TRUE(reader) << reader.error().message;
        const fs::path copy = tmp / ("copy-" + std::to_string(k));
        ASSERT_TRUE(reader->unpack_to(copy));
        auto ann = vault::open_vault_keys(copy, filled.made.id_of(0), "ann-password");
        ASSERT_TRUE(ann) << ann.error().message;
        auto text = vault::load_data_protected(copy, **ann);
        ASSERT_TRUE(text) << text.error().message;
        const Json workspace = Json::parse(*text);
        const std::string client = workspace["clients"][0]["name"];
        ASSERT_EQ(workspace["invoices"].size(), 2u);
        EXPECT_EQ(json::dump_compact(workspace["invoices"][0]["total"]), client);
        EXPECT_EQ(json::dump_compact(workspace["invoices"][1]["total"]), client);
    }
    stop = true;
    saver.join();
}

}  // namespace
}  // namespace tarnwick::main

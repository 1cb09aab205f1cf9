/*
 * Checks is_valid_log_entry with one table, where a row holds an action, a target, a detail and
 * the verdict expected for them. Several rows sit in pairs around a limit, one value that just
 * passes and one that just fails, so a limit moved by a single byte breaks a row.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/log_event.hpp"

namespace tarnwick::main {
namespace {

using webview::Json;

// A detail whose compact text is exactly `bytes` long: {"t":"xxx..."} has 8 bytes around the text.
Json detail_of_bytes(std::size_t bytes) { return Json{{"t", std::string(bytes - 8, 'x')}}; }

TEST(LogEntryLimits, Cases) {
    struct Row {
        const char* name;
        std::string action, target;
        Json detail;
        bool valid;
    };
    std::string euro100;
    // The euro sign takes three bytes in UTF-8, so this is 100 characters but 300 bytes. Its row
    // is refused, which shows that the limit of 200 counts bytes and not characters.
    for (int i = 0; i < 100; ++i) euro100 += "\xE2\x82\xAC";
    const Row rows[] = {
        {"ordinary entry", "invoice.paid", "INV-7", Json::object(), true},
        {"action of 40 letters", std::string(40, 'a'), "", nullptr, true},
        {"action of 41 letters", std::string(41, 'a'), "", nullptr, false},
        {"empty action", "", "", nullptr, false},
        {"capital letter", "Invoice.paid", "", nullptr, false},
        {"underscore", "invoice_paid", "", nullptr, false},
        {"digit", "invoice.paid2", "", nullptr, false},
        {"blank", "invoice paid", "", nullptr, false},
        {"dash and dot allowed", "media.bg-remove", "", nullptr, true},
        {"target of 200 ASCII characters", "a", std::string(200, 't'), nullptr, true},
        {"target of 201 bytes", "a", std::string(201, 't'), nullptr, false},
        {"target of 100 three-byte characters", "a", euro100, nullptr, false},
        {"detail of 2000 bytes", "a", "", detail_of_bytes(2000), true},
        {"detail of 2001 bytes", "a", "", detail_of_bytes(2001), false},
        {"null detail", "a", "", nullptr, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_valid_log_entry(r.action, r.target, r.detail), r.valid);
    }
}

}  // namespace
}  // namespace tarnwick::main

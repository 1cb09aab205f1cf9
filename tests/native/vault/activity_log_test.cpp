/*
 * Tests the audit log as a chain of JSON lines: each append adds a sequence number, the SHA-256 of
 * the line before and a sealed box holding the entry. Reading walks the lines, opens the boxes
 * with the vault's keys and returns the entries, an ok flag and a list of problems. The tests
 * write through append_audit_line, often edit the raw file behind its back, then compare the
 * report. Later ones replace the audit key, break the vault or append from several threads and
 * processes at once.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "vault/activity_log.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// Member order matters: made is built inside tmp, folder refers into made, and path is derived
// from folder. Destruction runs the other way, so the temporary folder goes last.
class ActivityLog : public ::testing::Test {
protected:
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data", {usual_people()[0]});
    const fs::path& folder = made.folder;
    const fs::path path = audit_log_path(folder);
    FakeClock clock;

    // Sets the clock to the same second each time, so a test can compare a whole entry, time
    // included. A failed assertion here leaves only this helper; the test that called it carries
    // on.
    void append(std::string action, std::string target = "", Json detail = Json::object()) {
        clock.now = 1790000000;
        ASSERT_TRUE(append_audit_line(folder, Json{{"id", "p-1"}, {"name", "Ann"}}, action, target, detail, clock));
    }
    void append_five() {
        for (const char* action : {"one", "two", "three", "four", "five"}) append(action);
    }
    // getline drops the newline but keeps a carriage return, so a string from here is the line's
    // text as it stands in the file. The final newline does not produce an extra empty line.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(read_text(path));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Replaces the whole file without touching sequence numbers or hashes, which is how the tests
    // forge a log.
    void write_lines(const std::vector<std::string>& all) {
        std::string text;
        for (const auto& line : all) text += line + "\n";
        write_text(path, text);
    }
    Json read() { return read_activity_log(folder, *made.keys); }
    // The problems as "line seq: problem", without the seq for a damaged line.
    std::vector<std::string> problems() {
        std::vector<std::string> out;
        // Held in a variable because the loop refers to an element inside it; looping over a
        // temporary's element would leave that reference dangling.
        const Json report = read();
        for (const Json& p : report["problems"])
            out.push_back(std::to_string(p["line"].get<int>()) +
                          (p.contains("seq") ? " " + std::to_string(p["seq"].get<int>()) : "") + ": " +
                          p["problem"].get<std::string>());
        return out;
    }
};

TEST_F(ActivityLog, LinesChainAndEntriesOpen) {
    // Before the first append an empty report counts as ok, not as a failure to read.
    EXPECT_EQ(json::dump_compact(read()), R"({"entries":[],"ok":true,"problems":[]})");
    append("signin");
    append("invoice.add", "INV-7", Json{{"n", 1}});
    const auto all = lines();
    ASSERT_EQ(all.size(), 2u);
    const Json first = Json::parse(all[0]), second = Json::parse(all[1]);
    EXPECT_EQ(first["seq"], 1);
    // Nothing comes before the first entry, so it carries 64 zeros, the length of a SHA-256 digest
    // in hex.
    EXPECT_EQ(first["prev"], std::string(64, '0'));
    EXPECT_EQ(second["seq"], 2);
    // The hash covers the earlier line's exact text without its newline, not a re-serialised form
    // of its JSON.
    EXPECT_EQ(second["prev"], sha256_hex(all[0]));
    EXPECT_EQ(json::dump_compact(first).substr(0, 8), R"({"box":")");
    const Json report = read();
    EXPECT_EQ(report["ok"], true);
    // Comparing the full text also catches an extra or missing field.
    EXPECT_EQ(json::dump_compact(report["entries"][1]),
              R"({"action":"invoice.add","detail":{"n":1},"seq":2,"t":1790000000,"target":"INV-7","user":{"id":"p-1","name":"Ann"}})");
    // The box is sealed to the audit key: nobody else opens it.
    auto other = make_vault_keys({});
    EXPECT_EQ(read_activity_log(folder, *other)["problems"][0]["problem"], "This entry can't be read.");
}

TEST_F(ActivityLog, Tampering) {
    using Edit = std::function<void(std::vector<std::string>&)>;
    // The edit works on the lines of a fresh five-entry log. The wanted strings have the form made
    // by problems(), and entries counts those that can still be opened.
    struct Row {
        const char* name;
        Edit edit;
        std::vector<std::string> want;
        std::size_t entries;
    };
    // After each line the reader expects that line's number plus one, even when the line was out
    // of place. Swapping entries 2 and 3 gives 1, 3, 2, 4, 5: at 3 entry 2 is missing, 2 is out of
    // order, and 4 then follows 2, so 3 is reported missing. All five boxes still open. A changed
    // line is also noticed by its successor, whose stored hash no longer matches. Blank lines and
    // carriage returns are no problem.
    const Row rows[] = {
        {"untouched", [](auto&) {}, {}, 5},
        {"third line removed", [](auto& l) { l.erase(l.begin() + 2); }, {"3 4: Entries 3 to 3 are missing."}, 4},
        {"two lines swapped", [](auto& l) { std::swap(l[1], l[2]); },
         {"2 3: Entries 2 to 2 are missing.", "3 2: Entries are out of order.", "4 4: Entries 3 to 3 are missing."}, 5},
        {"one character of a box changed", [](auto& l) {
             // The searched text is 7 characters long, so adding 20 lands on the box value's
             // fourteenth character, well past the opening quote.
             const std::size_t at = l[1].find("\"box\":\"") + 20;
             // Picks a letter that is sure to differ from the present one, and leaves the line
             // valid JSON, so the box is what fails.
             l[1][at] = l[1][at] == 'A' ? 'B' : 'A';
         }, {"2 2: This entry can't be read.", "3 3: The entry before this one was changed."}, 4},
        {"a line that is not JSON", [](auto& l) { l[1] = "garbage"; },
         {"2: This line is damaged.", "3 3: The entry before this one was changed."}, 4},
        {"a line replayed at the end", [](auto& l) { l.push_back(l[0]); }, {"6 1: Entries are out of order."}, 6},
        {"a garbage line appended", [](auto& l) { l.push_back("{\"seq\":\"x\"}"); },
         {"6 0: Entries are out of order.", "6 0: This entry can't be read."}, 5},
        {"blank lines and CRLF ends", [](auto& l) { l[0] += "\r"; l.insert(l.begin() + 1, "   "); }, {}, 5},
        // One byte that is not UTF-8 once made the whole log read as empty and fine.
        {"a byte that is not UTF-8", [](auto& l) { l[2][l[2].find("\"box\":\"") + 20] = '\xff'; },
         {"3 3: This entry can't be read.", "4 4: The entry before this one was changed."}, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this the next five entries would continue the chain that the previous row
        // damaged.
        fs::remove(path);
        append_five();
        auto all = lines();
        r.edit(all);
        write_lines(all);
        EXPECT_EQ(problems(), r.want);
        EXPECT_EQ(read()["entries"].size(), r.entries);
        // The flag has to agree with the list: ok exactly when no problem is reported.
        EXPECT_EQ(read()["ok"], r.want.empty());
    }
}

// Appending goes on after whatever the last line is: a blank tail, a CRLF end, or an entry longer
// than any fixed window (its tail alone would not parse and the chain would restart at 1).
TEST_F(ActivityLog, AppendChainsToTheWholeLastLine) {
    // The before step runs between two appends and shapes the end of the file that the second one
    // has to chain to.
    struct Row {
        const char* name;
        std::function<void()> before;
    };
    const Row rows[] = {
        {"blank lines at the end", [&] { write_text(path, read_text(path) + "\n  \n\n"); }},
        {"CRLF line end", [&] {
             std::string text = read_text(path);
             // The last character is the newline, so inserting at size minus one puts the carriage
             // return in front of it.
             text.insert(text.size() - 1, "\r");
             write_text(path, text);
         }},
        {"a last entry of 300 kB", [&] { append("data.save", "", Json{{"kept", std::string(300000, 'k')}}); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove(path);
        append("one");
        r.before();
        append("after");
        const Json report = read();
        EXPECT_EQ(report["ok"], true) << json::dump_compact(report["problems"]);
        EXPECT_EQ(report["entries"].back()["action"], "after");
        // Shows that numbering went on: the last number is 2 in the first two rows and 3 in the
        // long one, which adds an entry of its own. A restarted chain would give 1.
        EXPECT_EQ(report["entries"].back()["seq"], report["entries"].size());
    }
}

// A write cut short leaves a partial line: the next entry starts a line of its own.
TEST_F(ActivityLog, ACutLineStaysOnItsOwn) {
    append("one");
    // Has no newline at the end, so the next append must end this line before writing its own.
    write_text(path, read_text(path) + R"({"box":"AAAA","prev":"00)");
    append("two");
    const auto all = lines();
    ASSERT_EQ(all.size(), 3u);
    // The new entry hashes the cut text as it stands, although that text does not parse.
    EXPECT_EQ(Json::parse(all[2])["prev"], sha256_hex(all[1]));
    EXPECT_EQ(read()["entries"].back()["action"], "two");
    // The cut line counts as one entry, as the reader counts it: the chain goes on after it
    // instead of starting again at 1, and the cut line is the only problem reported.
    EXPECT_EQ(Json::parse(all[2])["seq"], 3);
    EXPECT_EQ(problems(), std::vector<std::string>{"2: This line is damaged."});
    // One more entry must chain normally from number 3, with no second problem caused by the old
    // damage.
    append("three");
    EXPECT_EQ(problems(), std::vector<std::string>{"2: This line is damaged."});
}

TEST_F(ActivityLog, EarlierAuditKeysStillRead) {
    append("before");
    // The audit key is replaced: the vault now names a new one, the old one is kept as earlier.
    Json v = made.vault;
    const BoxKeyPair next = new_box_key_pair();
    v["public"]["audit"] = base64_encode(next.public_key);
    // Appending takes only the folder, so changing this file is enough to switch the key that new
    // entries are sealed to. The keys in memory matter only for reading and are brought up to date
    // afterwards.
    write_json(folder / "vault.json", v);
    append("after");
    // The old pair has to be moved away before the next line replaces it; otherwise the entry
    // named before could no longer be opened.
    made.keys->earlier_audit.push_back(std::move(*made.keys->audit));
    made.keys->audit = box_key_pair_from_secret(next.secret.view());
    const Json report = read();
    // Covers the chain as well: the change of key between the two lines does not break the link.
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(report["entries"][0]["action"], "before");
    EXPECT_EQ(report["entries"][1]["action"], "after");
}

TEST_F(ActivityLog, NothingIsAppendedWithoutAUsableAuditKey) {
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string want;
    };
    // Each step spoils one thing in an otherwise good vault. The 31-byte key is well-formed
    // Base64, so only a check of its decoded length can refuse it.
    const Row rows[] = {
        {"no vault.json", [&] { fs::remove(folder / "vault.json"); }, "Could not read the vault: No such file or directory."},
        {"audit key of 31 bytes", [&] {
             Json v = made.vault;
             v["public"]["audit"] = base64_encode(Bytes(31, 1));
             write_json(folder / "vault.json", v);
         }, "The vault is damaged (a key has the wrong length)."},
        {"log folder is a file", [&] { write_text(folder / "log", "x"); }, "Could not write the log: Not a directory."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Undoes the previous row first: log may be a folder or, after the last row's step, a
        // plain file, and remove_all handles both. The vault is written back before the next step
        // spoils it.
        fs::remove_all(folder / "log");
        write_json(folder / "vault.json", made.vault);
        r.make();
        auto appended = append_audit_line(folder, Json{{"id", "x"}, {"name", "x"}}, "x", "", Json::object(), clock);
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.error().message, r.want);
        // An error alone is not enough; no log file may have been started either.
        EXPECT_FALSE(fs::is_regular_file(path));
    }
}

// Appends from many threads at once keep one unbroken chain.
TEST_F(ActivityLog, TenThousandEntriesFromEightThreads) {
    // 8 threads with 1250 entries each make the 10,000 entries expected below.
    constexpr int threads = 8, each = 1250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Calls append_audit_line directly, because the fixture's helper writes to the shared
            // clock and the threads would race on it. Results are dropped here; a failed append
            // shows up later as a missing entry.
            for (int i = 0; i < each; ++i)
                (void)append_audit_line(folder, Json{{"id", "p-" + std::to_string(t)}, {"name", "T"}}, "invoice.edit",
                                        std::to_string(i), Json::object(), clock);
        });
    for (auto& w : workers) w.join();
    const Json report = read();
    EXPECT_EQ(report["ok"], true) << json::dump_compact(report["problems"]).substr(0, 500);
    ASSERT_EQ(report["entries"].size(), static_cast<std::size_t>(threads * each));
    // Thread and counter together name each entry, from p-0/0 to p-7/1249. A set of 10,000 such
    // names proves that none was lost and replaced by a duplicate, which the count alone would not
    // show.
    std::set<std::string> seen;
    for (const Json& e : report["entries"]) seen.insert(e["user"]["id"].get<std::string>() + "/" + e["target"].get<std::string>());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(report["entries"].back()["seq"], threads * each);
}

// Two processes (two copies of the program on one folder) append in loops at once: every entry
// is there and the chain verifies.
TEST_F(ActivityLog, TwoProcessesAppendingKeepOneChain) {
    constexpr int processes = 2, each = 400;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        // The child gets its own copy of memory, so a lock that lives only inside one process
        // cannot keep the two apart.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child ends with _exit, which skips the fixture's teardown and the remaining tests;
        // those belong to the parent. Its exit status is the only way it reports a failed append.
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < each; ++i)
                failed += !append_audit_line(folder, Json{{"id", "p-" + std::to_string(p)}, {"name", "P"}}, "invoice.edit",
                                             std::to_string(i), Json::object(), clock);
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    // Both children must have ended before the log is read, or the report could miss entries still
    // being written.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Zero means that all 400 appends of that child succeeded; death by a signal fails the
        // check too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Json report = read();
    EXPECT_EQ(report["ok"], true) << json::dump_compact(report["problems"]).substr(0, 500);
    ASSERT_EQ(report["entries"].size(), static_cast<std::size_t>(processes * each));
    std::set<std::string> seen;
    for (const Json& e : report["entries"]) seen.insert(e["user"]["id"].get<std::string>() + "/" + e["target"].get<std::string>());
    // 2 processes with 400 entries each must leave 800 different names, so neither overwrote a
    // line of the other.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(processes * each));
}

}  // namespace
}  // namespace tarnwick::vault

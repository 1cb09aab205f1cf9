// Export and import tests through the command table: data folders filled with every kind of file
// the transfer commands handle (plain or protected), people signed in, zips read back entry by
// entry, and the folder's files compared before and after.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/template_paths.hpp"
#include "media/media_fixture.hpp"
#include "transfer/zip_reader.hpp"
#include "vault/activity_log.hpp"
#include "vault/template_store.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::testing {

using transfer::Bytes;

inline Bytes file_bytes(const fs::path& path) {
    const std::string text = read_text(path);
    return Bytes(text.begin(), text.end());
}

inline std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

/// Entry name -> content of every file entry, in the zip's order as a list of names too.
struct ZipContent {
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
};

inline ZipContent zip_content(const Bytes& zip) {
    ZipContent out;
    auto reader = transfer::ZipReader::open(zip);
    if (!reader) {
        ADD_FAILURE() << "the zip does not open: " << reader.error().message;
        return out;
    }
    for (std::size_t i = 0; i < reader->entries().size(); ++i) {
        const auto& entry = reader->entries()[i];
        if (entry.is_folder) continue;
        auto bytes = reader->read(i);
        if (!bytes) ADD_FAILURE() << bytes.error().message;
        out.names.push_back(entry.name);
        out.files[entry.name] = bytes ? text_of(*bytes) : "";
    }
    return out;
}

/// The workspace records every test folder starts with: issuer "a" with invoice A-1, issuer "b"
/// with invoice B-1, one client.
inline const Json& seed_data() {
    static const Json data = Json::parse(R"({
      "version": 2,
      "issuers": [{"id": "a", "name": "A Co"}, {"id": "b", "name": "B Ltd"}],
      "clients": [{"id": "c1", "name": "Cleo"}],
      "invoices": [
        {"id": "i1", "issuerId": "a", "number": "A-1", "status": "issued", "total": 100},
        {"id": "i2", "issuerId": "b", "number": "B-1", "status": "draft", "total": 50}
      ]
    })");
    return data;
}

/// PDFs and the files beside them that a filter must leave out, the same in plain and
/// protected folders.
inline void write_pdfs(const fs::path& folder) {
    write_text(folder / "Invoices" / "A-1.pdf", "%PDF A-1");
    write_text(folder / "Invoices" / "a.PDF", "%PDF capital");
    write_text(folder / "Invoices" / "2026" / "B-1.pdf", "%PDF B-1");
    write_text(folder / "Invoices" / "notes.txt", "not a pdf");
    write_text(folder / "Invoices" / "half.pdf.tmp", "partial");
    write_text(folder / "Documents" / "Offer.pdf", "%PDF offer");
}

class TransferHarness : public CommandHarness {
protected:
    TransferHarness() {
        forget_sign_in();
        clock.now = 1790000000;
    }
    ~TransferHarness() override { forget_sign_in(); }

    static void forget_sign_in() { auto gone = main::lock_sign_in().take(); }

    void sign_in(const fs::path& folder, const std::string& id, const char* password) {
        auto state = vault::open_vault_keys(folder, id, password);
        ASSERT_TRUE(state) << state.error().message;
        main::lock_sign_in().store(std::move(*state));
    }

    std::string export_data(const std::string& kind, bool pdfs, bool backups,
                            const std::string& stamp = "2026-09-28-1430") {
        return run("export_data",
                   Payload::of_json(Json{{"kind", kind}, {"pdfs", pdfs}, {"backups", backups}, {"stamp", stamp}}));
    }
    /// The zip an export answered with (its answer "json: \"<name>\"").
    Bytes exported(const std::string& answer) {
        const std::string prefix = "json: \"";
        EXPECT_TRUE(answer.starts_with(prefix)) << answer;
        if (!answer.starts_with(prefix)) return {};
        return file_bytes(data / "Exports" / answer.substr(prefix.size(), answer.size() - prefix.size() - 1));
    }
    std::string import_zip(const Bytes& zip, const std::string& stamp = "2026-09-28-1430") {
        Headers headers;
        headers.add("x-stamp", stamp);
        return run("import_workspace", Payload::of_raw(zip), std::move(headers));
    }
    std::string backup_now(const std::string& stamp) {
        return run("backup_now", Payload::of_json(Json{{"stamp", stamp}}));
    }

    /// The actions of the folder's activity log with their details, and whether it verifies.
    static std::vector<std::string> log_lines(const fs::path& folder, const vault::SignInState& reader) {
        std::vector<std::string> out;
        const Json report = vault::read_activity_log(folder, reader);
        for (const Json& e : report["entries"])
            out.push_back(e["action"].get<std::string>() + " " + e["user"].value("name", "") + " " +
                          json::dump_compact(e["detail"]));
        if (!report["ok"].get<bool>()) out.push_back("NOT OK: " + json::dump_compact(report["problems"]));
        return out;
    }
};

/// A protected folder with everything an export carries: Ann (admin), Ed (editor of "a") and Vi
/// (viewer of "b" who may export), data saved on two days (so a daily copy exists), a sealed
/// template, a shared image and one of Ann's private images, activity entries and PDFs.
struct FilledProtected {
    explicit FilledProtected(const fs::path& folder) : made(make_test_vault(folder)) {
        FakeClock clock;
        clock.now = 1790000000;
        auto first = vault::save_data_protected(folder, json::dump_compact(seed_data()), "2026-09-01", *made.keys);
        Json second = seed_data();
        second["clients"][0]["name"] = "Cleo B";
        auto again = vault::save_data_protected(folder, json::dump_compact(second), "2026-09-02", *made.keys);
        if (!first || !again) throw std::runtime_error("seeding the protected folder failed");
        const vault::Bytes package(template_package.begin(), template_package.end());
        if (!files::write_file_atomic(templates::sealed_template_path(folder, "tpl-1"), vault::seal_template(*made.keys, "tpl-1", package)))
            throw std::runtime_error("sealing the template failed");
        auto ann = vault::open_vault_keys(folder, made.id_of(0), "ann-password");
        if (!ann) throw std::runtime_error(ann.error().message);
        const media::MediaContext context{folder, ann->get()};
        shared_image = add_image(context, media::MediaScope::shared(), picture("shared-image"), "Logo");
        private_image = add_image(context, media::MediaScope::own(made.id_of(0)), picture("private-image"), "Mine");
        write_text(folder / "media" / "thumbs" / (shared_image["id"].get<std::string>() + ".bin"), "thumb");
        (void)vault::log_activity(folder, **ann, "data.save", "", Json{{"n", 1}}, clock);
        (void)vault::log_activity(folder, **ann, "template.save", "tpl-1", Json::object(), clock);
        write_pdfs(folder);
    }

    inline static const std::string template_package = "PK-template-package";
    TestVault made;
    Json shared_image;
    Json private_image;
};

/// A plain folder with invoices.json, a template zip, a shared image, a thumbnail, a daily copy
/// and PDFs, plus files an export must leave out.
inline void fill_plain(const fs::path& folder) {
    write_text(folder / "invoices.json", json::dump_compact(seed_data()));
    write_text(folder / "templates" / "tpl-1.zip", "PK-plain-template");
    write_text(folder / "templates" / "old" / "tpl-2.zip", "PK-in-a-subfolder");
    write_text(folder / "templates" / "tpl 3.zip", "PK-name-with-a-blank");
    const auto image = picture("plain-image");
    const media::MediaContext context{folder, nullptr};
    const Json record = add_image(context, media::MediaScope::shared(), image, "Logo");
    write_text(folder / "media" / "thumbs" / (record["id"].get<std::string>() + ".thumb"), "thumb");
    write_text(folder / "media" / "library.json.tmp", "half");
    write_text(folder / "backups" / "invoices-2026-09-01.json", "{\"version\":2}");
    write_pdfs(folder);
}

}  // namespace tarnwick::testing

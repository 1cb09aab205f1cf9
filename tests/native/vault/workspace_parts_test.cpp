/*
 * Exercises the protected workspace from splitting to saving: data is cut into a shared part and
 * one part per issuer, loaded back as one person may see it, and saved under that person's rights.
 * The fixture makes a fresh vault for each test, but a vault alone holds no data, so seed comes
 * before anything that expects stored parts. Tests then sign in, load, edit the Json and save, and
 * compare the answer, a second load and often a byte snapshot of the folder. A save can also
 * change the sign-in state passed to it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// Ann the admin; Ed an editor of both issuers who may neither send nor manage clients; Al an
// editor of "a" with the editor's usual rights; Vi a viewer.
std::vector<TestPerson> save_people() {
    // The order matters: Who numbers these rows from 0, and the passwords array repeats their
    // passwords in the same order.
    return {{"Ann", "admin", "all", nullptr, "ann-password"},
            {"Ed", "editor", Json::array({"a", "b"}), Json{{"sendInvoices", false}, {"manageClients", false}}, "ed-password"},
            {"Al", "editor", Json::array({"a"}), nullptr, "al-password"},
            {"Vi", "viewer", Json::array({"b"}), nullptr, "vi-password"}};
}
// Used as an index into both made.ids and passwords, so a person added to save_people needs a
// place in all three.
enum Who { ann, ed, al, vi };
const char* passwords[] = {"ann-password", "ed-password", "al-password", "vi-password"};

// The records are chosen for the rights rows: i1 is issued and i2 a draft of the same issuer, i9
// names no issuer and so belongs to the shared part, and d2 has neither title nor number, which
// gives the label "document untitled".
const Json base_data = Json::parse(R"({
  "version": 2,
  "issuers": [{"id": "a", "name": "A Co"}, {"id": "b", "name": "B Ltd"}],
  "clients": [{"id": "c1", "name": "Cleo"}, {"id": "c2", "name": "Dora"}],
  "languages": [{"code": "en"}],
  "invoices": [
    {"id": "i1", "issuerId": "a", "number": "A-1", "status": "issued", "total": 100},
    {"id": "i2", "issuerId": "a", "number": "A-2", "status": "draft", "total": 50},
    {"id": "i3", "issuerId": "b", "number": "B-1", "status": "issued", "total": 70},
    {"id": "i9", "number": "X-9", "status": "draft"}
  ],
  "documents": [
    {"id": "d1", "issuerId": "a", "title": "Offer", "number": "O-1", "status": "final"},
    {"id": "d2", "issuerId": "a", "title": "", "number": "", "status": "draft"}
  ],
  "persons": [{"id": "p1", "issuerId": "a", "name": "Pat"}]
})");

// Returns the element inside data, so assigning to it edits the data itself; the reference does
// not outlast a push_back to that list. An unknown id throws, so a mistyped row cannot pass as a
// change that did nothing.
Json& record(Json& data, const char* list, const char* id) {
    for (Json& r : data[list])
        if (r["id"] == id) return r;
    throw std::runtime_error(std::string("no record ") + id);
}
// Keeps the order of the remaining records. Unlike record, an id that is not in the list leaves it
// as it was, without an error.
void drop(Json& data, const char* list, const char* id) {
    Json kept = Json::array();
    for (Json& r : data[list])
        if (r["id"] != id) kept.push_back(r);
    data[list] = kept;
}
// Joins the ids with spaces, giving "i9 i1 i2", so that order can be checked; canonical_data_copy
// ignores it.
std::string ids_of(const Json& records) {
    std::string out;
    for (const Json& r : records) {
        if (!out.empty()) out += ' ';
        out += r["id"].get<std::string>();
    }
    return out;
}

class WorkspaceParts : public ::testing::Test {
protected:
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data", save_people());
    // A reference to the member, not a copy of the path: when a test assigns a new vault to made,
    // folder gives the new path and the helpers below follow it.
    const fs::path& folder = made.folder;

    SignInStatePtr sign_in(Who who) {
        // Opens the keys from vault.json as it stands now, so a state taken before an issuer is
        // added or removed can differ from one taken afterwards.
        auto state = open_vault_keys(folder, made.id_of(who), passwords[who]);
        if (!state) throw std::runtime_error(state.error().message);
        return std::move(*state);
    }
    // Seeds the folder with `data` as the admin who made the vault.
    void seed(const Json& data = base_data) {
        // The empty day means that no daily copy is made, so seeding leaves nothing in the backups
        // folder.
        auto saved = save_data_protected(folder, json::dump_compact(data), "", *made.keys);
        ASSERT_TRUE(saved) << saved.error().message;
    }
    Json load(const SignInState& state) {
        auto text = load_data_protected(folder, state);
        if (!text) throw std::runtime_error(text.error().message);
        return Json::parse(*text);
    }
    std::string save(const Json& data, SignInState& state, std::string_view day = "") {
        // The state is not const because a save can change its keys: adding an issuer puts a key
        // in, and removing one takes it out.
        auto out = save_data_protected(folder, json::dump_compact(data), day, state);
        return out ? json::dump_compact(out->to_json()) : "error: " + out.error().message;
    }
};

// The answer of a save that adds and removes no issuers. The names of changed parts and the labels
// of kept records must come in the order the save reports them, since the texts are compared
// whole.
std::string answer(std::vector<std::string> changed, std::vector<std::string> kept) {
    return json::dump_compact(Json{{"changed", changed}, {"created", Json::array()}, {"kept", kept}, {"removed", Json::array()}});
}

TEST_F(WorkspaceParts, SplitPlacesRecordsByIssuer) {
    auto parts = split_data_parts(base_data);
    ASSERT_TRUE(parts);
    // The issuer's own record becomes "issuer", a single object, next to the lists of records that
    // name it.
    EXPECT_EQ(json::dump_compact((*parts)["issuer:a"]),
              R"({"documents":[{"id":"d1","issuerId":"a","number":"O-1","status":"final","title":"Offer"},)"
              R"({"id":"d2","issuerId":"a","number":"","status":"draft","title":""}],)"
              R"("invoices":[{"id":"i1","issuerId":"a","number":"A-1","status":"issued","total":100},)"
              R"({"id":"i2","issuerId":"a","number":"A-2","status":"draft","total":50}],)"
              R"("issuer":{"id":"a","name":"A Co"},"persons":[{"id":"p1","issuerId":"a","name":"Pat"}]})");
    EXPECT_EQ(json::dump_compact((*parts)["shared"]),
              R"({"clients":[{"id":"c1","name":"Cleo"},{"id":"c2","name":"Dora"}],)"
              R"("invoices":[{"id":"i9","number":"X-9","status":"draft"}],"languages":[{"code":"en"}]})");
    // The shared part, issuer a and issuer b; i9 gets no part of its own.
    EXPECT_EQ(parts->size(), 3u);

    struct Row {
        const char* name;
        const char* data;
        const char* want;   // the shared part, or the error
    };
    // The shared part has clients and invoices even when the input has neither, while persons
    // appears only when a record lands there. Malformed issuers fail the split, but a value that
    // is not a list is read as no issuers.
    const Row rows[] = {
        {"bare object gets empty lists", "{}", R"({"clients":[],"invoices":[]})"},
        {"record of no saved issuer stays shared", R"({"invoices":[{"id":"x","issuerId":"zz"}],"persons":[{"id":"p"}]})",
         R"({"clients":[],"invoices":[{"id":"x","issuerId":"zz"}],"persons":[{"id":"p"}]})"},
        {"issuers that are not a list count as none", R"({"issuers":5,"version":1})", R"({"clients":[],"invoices":[]})"},
        {"not an object", "[1]", "The data to save is not valid."},
        {"issuer without id", R"({"issuers":[{"name":"x"}]})", "An issuer has no id."},
        {"issuer whose id is a number", R"({"issuers":[{"id":5}]})", "An issuer has no id."},
        {"two issuers with one id", R"({"issuers":[{"id":"a"},{"id":"a"}]})", "Two issuers have the same id."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto split = split_data_parts(Json::parse(r.data));
        EXPECT_EQ(split ? json::dump_compact((*split)["shared"]) : split.error().message, r.want);
    }
}

TEST_F(WorkspaceParts, CanonicalCopyIgnoresOrderAndVersion) {
    Json shuffled = base_data;
    // The copy must be blind to the version and to the order of records, so both are changed at
    // once and the result still has to match.
    shuffled["version"] = 1;
    std::reverse(shuffled["invoices"].begin(), shuffled["invoices"].end());
    std::reverse(shuffled["issuers"].begin(), shuffled["issuers"].end());
    EXPECT_EQ(canonical_data_copy(shuffled), canonical_data_copy(base_data));
    Json changed = base_data;
    record(changed, "invoices", "i2")["total"] = 51;
    EXPECT_NE(canonical_data_copy(changed), canonical_data_copy(base_data));
    // Lists that are absent, and an issuers value that is not a list, all come out as empty lists.
    EXPECT_EQ(canonical_data_copy(Json::parse(R"({"issuers":3,"languages":[]})")),
              R"({"clients":[],"documents":[],"invoices":[],"issuers":[],"languages":[],"persons":[]})");
}

TEST_F(WorkspaceParts, LoadOfAFolderNeverSaved) {
    // vault.json already grants Ed issuers a and b, yet with no data ever saved the load gives an
    // empty workspace. Once the workspace has been saved, a single absent issuer part is an error
    // instead.
    EXPECT_EQ(json::dump_compact(load(*sign_in(ed))),
              R"({"clients":[],"documents":[],"invoices":[],"issuers":[],"persons":[],"version":2})");
}

TEST_F(WorkspaceParts, RoundTripShowsEachPersonTheirIssuers) {
    seed();
    // Splitting into parts and joining them again loses no record, as seen by the admin state that
    // holds every key.
    EXPECT_EQ(canonical_data_copy(load(*made.keys)), canonical_data_copy(base_data));
    const Json al_sees = load(*sign_in(al));
    EXPECT_EQ(ids_of(al_sees["issuers"]), "a");
    // Shared records first, then each issuer's in the vault's order.
    EXPECT_EQ(ids_of(al_sees["invoices"]), "i9 i1 i2");
    // Vi covers only b, so she gets the shared i9 and b's i3, and nothing of a.
    EXPECT_EQ(ids_of(load(*sign_in(vi))["invoices"]), "i9 i3");
    EXPECT_TRUE(fs::exists(data_part_path(folder, "issuer:a")));
    // Only the length is compared: 7 characters for "issuer-", 16 for the middle and 4 for ".bin"
    // make 27, although the id here is one letter.
    EXPECT_EQ(data_part_path(folder, "issuer:a").filename().string().size(), std::string("issuer-0123456789abcdef.bin").size());
}

// Each row is one save by one person on the seeded workspace. Refused changes keep the stored
// record (moved to the end of its list) and are named in "kept"; accepted ones are stored.
TEST_F(WorkspaceParts, RightsDecideWhatASaveKeeps) {
    using Change = std::function<void(Json&)>;
    struct Row {
        const char* name;
        Who who;
        Change change;
        std::string want;
        bool stored;                 // the change is what a load gives afterwards (else the seed)
        const char* invoice_order;   // after a load by the same person
    };
    // A refusal can still rewrite a part, because the stored record goes back at the end of its
    // list. Issuer a holds i1 i2: refusing a change to i1 gives i2 i1, so "issuer:a" is reported
    // as changed and the load shows "i9 i2 i1 i3". Refusing a change to i2 puts it back where it
    // was, so nothing is reported as changed.
    const Row rows[] = {
        {"unchanged data writes nothing", ed, [](Json&) {}, answer({}, {}), true, "i9 i1 i2 i3"},
        {"issued invoice marked paid", ed,
         [](Json& d) {
             auto& i = record(d, "invoices", "i1");
             // Marking an issued invoice as paid needs no sendInvoices. A later row adds sentOn to
             // the same kind of payment and is refused as a whole, payment included.
             i["status"] = "paid", i["paidOn"] = "2026-10-01", i["updatedAt"] = 17;
         },
         answer({"issuer:a"}, {}), true, "i9 i1 i2 i3"},
        {"issued invoice amount changed", ed, [](Json& d) { record(d, "invoices", "i1")["total"] = 999; },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        // 100 and 100.0 are written apart, so they are different amounts.
        {"issued invoice amount written as a decimal", ed, [](Json& d) { record(d, "invoices", "i1")["total"] = 100.0; },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        {"issued invoice moved to another issuer", ed, [](Json& d) { record(d, "invoices", "i1")["issuerId"] = "b"; },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        {"issued invoice set back to draft", ed, [](Json& d) { record(d, "invoices", "i1")["status"] = "draft"; },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        {"draft sent without sendInvoices", ed, [](Json& d) { record(d, "invoices", "i2")["sentOn"] = "2026-10-01"; },
         answer({}, {"invoice A-2"}), false, "i9 i1 i2 i3"},
        {"draft sent with sendInvoices", al, [](Json& d) { record(d, "invoices", "i2")["sentOn"] = "2026-10-01"; },
         answer({"issuer:a"}, {}), true, "i9 i1 i2"},
        {"paid and sent together without sendInvoices", ed,
         [](Json& d) { record(d, "invoices", "i1")["status"] = "paid", record(d, "invoices", "i1")["sentOn"] = "x"; },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        {"draft invoice edited", ed, [](Json& d) { record(d, "invoices", "i2")["total"] = 60; },
         answer({"issuer:a"}, {}), true, "i9 i1 i2 i3"},
        {"invoice deleted comes back at the end", ed, [](Json& d) { drop(d, "invoices", "i1"); },
         answer({"issuer:a"}, {"invoice A-1"}), false, "i9 i2 i1 i3"},
        {"new invoice needs no right", ed,
         [](Json& d) { d["invoices"].push_back(Json{{"id", "i4"}, {"issuerId", "b"}, {"number", "B-2"}, {"status", "issued"}}); },
         answer({"issuer:b"}, {}), true, "i9 i1 i2 i3 i4"},
        {"final document changed", ed, [](Json& d) { record(d, "documents", "d1")["title"] = "Offer 2"; },
         answer({"issuer:a"}, {"document Offer O-1"}), false, nullptr},
        {"draft document deleted", ed, [](Json& d) { drop(d, "documents", "d2"); }, answer({}, {"document untitled"}), false,
         nullptr},
        {"draft document edited", ed, [](Json& d) { record(d, "documents", "d2")["title"] = "Note"; },
         answer({"issuer:a"}, {}), true, nullptr},
        {"client changed and another removed", ed,
         [](Json& d) {
             record(d, "clients", "c1")["name"] = "Cleo X";
             // Both stored clients go back to the end in turn, which gives c1 c2 again, so the
             // shared part is not reported as changed.
             drop(d, "clients", "c2");
         },
         answer({}, {"client Cleo", "client Dora"}), false, nullptr},
        {"new client accepted", ed, [](Json& d) { d["clients"].push_back(Json{{"id", "c3"}, {"name", "Eli"}}); },
         answer({"shared"}, {}), true, nullptr},
        {"client changed by a client manager", al, [](Json& d) { record(d, "clients", "c1")["name"] = "Cleo X"; },
         answer({"shared"}, {}), true, nullptr},
        {"person changed", ed, [](Json& d) { record(d, "persons", "p1")["name"] = "Pam"; }, answer({}, {"person Pat"}),
         false, nullptr},
        {"languages changed", al, [](Json& d) { d["languages"].push_back(Json{{"code", "de"}}); },
         answer({}, {"the languages"}), false, nullptr},
        {"issuer details changed", ed, [](Json& d) { d["issuers"][0]["name"] = "A2"; }, answer({}, {"issuer A Co"}), false,
         nullptr},
        {"issuer removed by an editor comes back", ed,
         [](Json& d) {
             d["issuers"].erase(1);
             // i3 is the only invoice of b, so everything of b leaves the data. The answer names
             // just the issuer, and i3 comes back with it without a label of its own.
             drop(d, "invoices", "i3");
         },
         answer({}, {"issuer B Ltd"}), false, "i9 i1 i2 i3"},
        {"several refusals in the order found", ed,
         [](Json& d) {
             d["issuers"][1]["name"] = "B2";
             record(d, "invoices", "i3")["total"] = 1;
             record(d, "clients", "c2")["name"] = "D";
             // The four refusals are named in the order issuers, invoices, clients, persons. Each
             // refused record is already last in its stored list, so putting it back moves nothing
             // and no part is reported as changed.
             record(d, "persons", "p1")["name"] = "P";
         },
         answer({}, {"issuer B Ltd", "invoice B-1", "client Dora", "person Pat"}), false, nullptr},
        {"issuer added by an editor", ed, [](Json& d) { d["issuers"].push_back(Json{{"id", "n"}}); },
         "error: Only an admin can add issuers.", false, nullptr},
        {"issuer the editor holds no key for", al, [](Json& d) { d["issuers"].push_back(Json{{"id", "b"}}); },
         "error: You don't have access to one of these issuers.", false, nullptr},
        {"record naming an issuer the data leaves out", al,
         [](Json& d) { d["invoices"].push_back(Json{{"id", "i5"}, {"issuerId", "b"}}); },
         "error: You don't have access to one of these issuers.", false, nullptr},
        {"issuer without id refuses the whole save", ed,
         [](Json& d) {
             d["issuers"].push_back(Json{{"name", "x"}});
             // This invoice would be accepted on its own, since a new invoice needs no right; the
             // issuer without an id stops it too, as nothing of the save is stored.
             d["invoices"].push_back(Json{{"id", "i6"}, {"issuerId", "a"}});
         },
         "error: An issuer has no id.", false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder row_tmp;
        // Every row starts from its own vault, because accepted rows change the stored data. The
        // earlier folder is left alone, and row_tmp has to outlive every use of folder in this
        // round.
        made = make_test_vault(row_tmp / "data", save_people());
        seed();
        auto state = sign_in(r.who);
        // The change is made to what this person can see, as a page would do it, and not to
        // base_data: Al's copy has no issuer b at all.
        const Json before = load(*state);
        Json changed = before;
        r.change(changed);
        // Taken after signing in and loading, so a difference found later can come only from the
        // save.
        const auto files_before = snapshot(folder);
        EXPECT_EQ(save(changed, *state), r.want);
        // An unchanged save and a refused one must both leave every file as it was, byte for byte.
        // Rows that only keep records are checked through the load below.
        if (r.want == answer({}, {}) || r.want.starts_with("error: ")) {
            EXPECT_EQ(snapshot(folder), files_before);
        }
        const Json after = load(*state);
        // This comparison ignores order, so rows where a record may move also give the expected
        // order of the invoices.
        EXPECT_EQ(canonical_data_copy(after), canonical_data_copy(r.stored ? changed : before));
        if (r.invoice_order) {
            EXPECT_EQ(ids_of(after["invoices"]), r.invoice_order);
        }
    }
}

TEST_F(WorkspaceParts, EditorSaveLeavesIssuersTheyCannotReadAlone) {
    seed();
    const fs::path b_file = data_part_path(folder, "issuer:b");
    // The raw bytes are compared, so b's file has to be left as it is, not merely hold the same
    // records once opened.
    const std::string b_bytes = read_text(b_file);
    auto al_state = sign_in(al);
    Json data = load(*al_state);
    record(data, "invoices", "i2")["total"] = 1;
    EXPECT_EQ(save(data, *al_state), answer({"issuer:a"}, {}));
    EXPECT_EQ(read_text(b_file), b_bytes);
    // Al's data had no i3 because he cannot read b. The admin still finds it, so what a person
    // cannot see is not taken as deleted.
    EXPECT_EQ(ids_of(load(*made.keys)["invoices"]), "i9 i1 i2 i3");
}

// An editor's issuer whose part was never written does not reach the page, so the page's next
// save leaves it out. That is no removal: only an admin removes issuers, and the save goes on.
// An editor's issuer whose part is gone was shown without it and saved around it; now the load
// and the save both say so and nothing changes (D36).
TEST_F(WorkspaceParts, EditorsMissingIssuerPartStopsLoadAndSave) {
    seed();
    auto state = sign_in(ed);
    // Loaded while b's part was still there, so the data sent below is complete and the refusal
    // comes from the folder, not from the edit.
    Json data = load(*state);
    fs::remove(data_part_path(folder, "issuer:b"));
    const std::string missing = "Could not read " + data_part_path(folder, "issuer:b").string() + ": No such file or directory.";
    EXPECT_EQ(load_data_protected(folder, *state).error().message, missing);
    record(data, "invoices", "i2")["total"] = 1;
    const auto before = snapshot(folder);
    EXPECT_EQ(save(data, *state), "error: " + missing);
    EXPECT_EQ(snapshot(folder), before);
    // The refused save must not take b's key out of the state, or Ed would lose access to b for
    // the rest of his session.
    EXPECT_TRUE(state->issuer_keys.contains("b"));
}

TEST_F(WorkspaceParts, ViewerSaveIsRefusedBeforeAnythingIsRead) {
    seed();
    auto state = sign_in(vi);
    const auto before = snapshot(folder);
    files::seam::reset();
    EXPECT_EQ(save(load(*state), *state), "error: You can only view this data.");
    EXPECT_EQ(snapshot(folder), before);
    // The save above also ran a load, which touches files, so the count starts again here to cover
    // only the next save.
    files::seam::reset();
    // The empty object is built beforehand, so no load is counted. A count of 0 shows that the
    // refusal comes from the sign-in state alone, before vault.json or a part is opened.
    EXPECT_EQ(save(Json::object(), *state), "error: You can only view this data.");
    EXPECT_EQ(files::seam::count(), 0u);
}

TEST_F(WorkspaceParts, AdminAddsAndRemovesIssuers) {
    seed();
    auto admin = sign_in(ann);
    Json data = load(*admin);
    data["issuers"].push_back(Json{{"id", "n"}, {"name", "New"}});
    data["invoices"].push_back(Json{{"id", "i7"}, {"issuerId", "n"}, {"number", "N-1"}});
    auto out = save_data_protected(folder, json::dump_compact(data), "2026-10-02", *admin);
    ASSERT_TRUE(out) << out.error().message;
    // The new issuer shows up twice: "issuer:n" as a part that was written and "n" as an issuer
    // that was created.
    EXPECT_EQ(json::dump_compact(out->to_json()),
              R"({"changed":["issuer:n"],"created":["n"],"kept":[],"removed":[]})");
    // The admin goes on with the same state, so the new key must be in it without signing in
    // again.
    EXPECT_TRUE(admin->issuer_keys.contains("n"));
    EXPECT_EQ(vault_issuer_ids(load_vault(folder).value()), (std::vector<std::string>{"a", "b", "n"}));
    // Granted through vault.json: a fresh sign-in of someone covering all issuers opens it.
    EXPECT_EQ(ids_of(load(*sign_in(ann))["invoices"]), "i9 i1 i2 i3 i7");
    // Al covers only a, so adding an issuer gives him nothing new.
    EXPECT_EQ(ids_of(load(*sign_in(al))["issuers"]), "a");

    data = load(*admin);
    // The issuers are now a, b, n, so index 1 is b. Its only invoice is dropped with it, as a page
    // would do when it removes an issuer.
    data["issuers"].erase(1);
    drop(data, "invoices", "i3");
    const fs::path b_file = data_part_path(folder, "issuer:b");
    const std::string b_bytes = read_text(b_file);
    EXPECT_EQ(save(data, *admin, "2026-10-02"), R"({"changed":[],"created":[],"kept":[],"removed":["b"]})");
    EXPECT_FALSE(fs::exists(b_file));
    // The earlier save that day did not touch b, so b's copy is made by the removal itself, and
    // the deleted part is still there in the day's folder.
    EXPECT_EQ(read_text(folder / "backups" / "2026-10-02" / b_file.filename()), b_bytes);
    EXPECT_FALSE(admin->issuer_keys.contains("b"));
    EXPECT_EQ(vault_issuer_ids(load_vault(folder).value()), (std::vector<std::string>{"a", "n"}));
    // Vi covered only b. With b gone she can still sign in and load, but sees no issuer.
    EXPECT_EQ(ids_of(load(*sign_in(vi))["issuers"]), "");
}

TEST_F(WorkspaceParts, DailyCopyKeepsTheDaysFirstVersion) {
    seed();
    auto state = sign_in(ed);
    const fs::path a_file = data_part_path(folder, "issuer:a");
    const fs::path copy = folder / "backups" / "2026-10-03" / a_file.filename();
    // The text of issuer a's file before the first save that names a day. The total of i2 goes
    // from 50 to 51 in the step without a day, then to 52 and 53. The copy must hold the file with
    // 51, because the third step finds a copy for that day and leaves it.
    std::string first_of_day;
    struct Step {
        const char* day;
        bool copy_exists;
    };
    // Digits and "-" only, at most 10: the junk around the day and the hour are dropped.
    for (const Step s : {Step{"", false}, Step{"x2026-10-03T11:00", true}, Step{"2026-10-03", true}}) {
        SCOPED_TRACE(s.day);
        // Has to be read before the save below, which replaces the file.
        if (first_of_day.empty() && s.copy_exists) first_of_day = read_text(a_file);
        Json data = load(*state);
        record(data, "invoices", "i2")["total"] = record(data, "invoices", "i2")["total"].get<int>() + 1;
        EXPECT_EQ(save(data, *state, s.day), answer({"issuer:a"}, {}));
        EXPECT_EQ(fs::exists(copy), s.copy_exists);
    }
    EXPECT_EQ(read_text(copy), first_of_day);
    // The folder is named after the cleaned day, although the save that made it was given
    // "x2026-10-03T11:00".
    EXPECT_EQ(fs::directory_iterator(folder / "backups").operator*().path().filename(), "2026-10-03");
    // Dropping the letters leaves "2026-10-03---99", and the first 10 characters of that are the
    // day.
    EXPECT_EQ(backups::clean_day("2026-10-03-and-more-99"), "2026-10-03");
}

// A deleted issuer part showed that issuer as gone, and the admin's next save removed it for good
// (D36): a part that vault.json lists must be there, for loading and for saving.
TEST_F(WorkspaceParts, AMissingIssuerPartIsAnErrorAndNoSaveRemovesTheIssuer) {
    seed();
    auto ann_state = sign_in(ann);
    // Loaded before the part is deleted, so that the save further down can be built from complete
    // data.
    const Json loaded = load(*ann_state);
    const fs::path part = data_part_path(folder, "issuer:a");
    fs::remove(part);
    const std::string missing = "Could not read " + part.string() + ": No such file or directory.";
    for (Who who : {ann, al}) {
        // Signing in still works without the part, so the error comes from the load, and it is the
        // same for the admin as for an editor.
        auto state = sign_in(who);
        auto text = load_data_protected(folder, *state);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error().message, missing);
    }
    // Takes out issuer a and all its records, which is what a page that showed a as gone would
    // send. An admin may remove issuers, so only the absent part can stop this save.
    Json without_a = loaded;
    without_a["issuers"].erase(0);
    drop(without_a, "invoices", "i1");
    drop(without_a, "invoices", "i2");
    drop(without_a, "documents", "d1");
    drop(without_a, "documents", "d2");
    drop(without_a, "persons", "p1");
    EXPECT_EQ(save(without_a, *ann_state), "error: " + missing);
    // The refused save must leave vault.json alone as well, so a stays listed.
    EXPECT_EQ(vault_issuer_ids(load_vault(folder).value()), (std::vector<std::string>{"a", "b"}));
}

// A part file is only accepted under its own name: one issuer's file copied over another's, or
// a flipped byte, is refused with the part's label.
TEST_F(WorkspaceParts, PartFilesThatAreNotTheirOwnAreRefused) {
    seed();
    const fs::path a_file = data_part_path(folder, "issuer:a"), b_file = data_part_path(folder, "issuer:b");
    const fs::path shared_file = data_part_path(folder, "shared");
    // The sentence names the kind of part but not which issuer, so the rows that spoil a's file
    // and those that spoil b's expect the same text.
    const std::string untrusted = "An issuer's data file was changed outside the app, so it is not trusted.";
    struct Row {
        const char* name;
        std::function<void()> spoil;
        std::string want;
    };
    const Row rows[] = {
        {"issuer file copied over another", [&] { fs::copy_file(a_file, b_file, fs::copy_options::overwrite_existing); },
         untrusted},
        {"shared file copied over an issuer's", [&] { fs::copy_file(shared_file, b_file, fs::copy_options::overwrite_existing); },
         untrusted},
        {"shared file not JSON", [&] { write_text(shared_file, "nope"); }, "The shared data file is damaged."},
        {"byte flipped in the sealed data",
         [&] {
             Json envelope = read_json(a_file);
             std::string d = envelope["data"];
             // An A becomes B and any other character becomes A, so the text always differs while
             // its length and the JSON around it stay the same. The refusal therefore concerns the
             // content and not the file's form.
             d[10] = d[10] == 'A' ? 'B' : 'A';
             envelope["data"] = d;
             write_text(a_file, json::dump_compact(envelope));
         },
         untrusted},
        {"part file is a folder",
         [&] {
             // The file has to go first, as a folder cannot be made at a path that a file holds.
             // This row expects the system's read error and not the refusal for changed data.
             fs::remove(a_file);
             fs::create_directories(a_file);
         },
         "Could not read " + a_file.string() + ": Is a directory."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Taken anew in each round, before the row spoils anything, and written back at its end.
        const auto good = snapshot(folder);
        r.spoil();
        auto text = load_data_protected(folder, *made.keys);
        EXPECT_EQ(text ? "loaded" : text.error().message, r.want);
        // The data sent is valid and the keys are the admin's, yet the save is refused with the
        // same sentence as the load. It does not replace a part it cannot read, so the spoiled
        // file is not silently overwritten.
        EXPECT_EQ(save(base_data, *made.keys), "error: " + r.want);
        // The whole data folder is removed, because the last row leaves a folder where a file must
        // be written back.
        fs::remove_all(folder / "data");
        for (const auto& [name, content] : good) write_text(folder / name, content);
    }
}

}  // namespace
}  // namespace tarnwick::vault

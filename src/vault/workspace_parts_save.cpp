// Saving the protected workspace: the page's text split into parts, each changed record checked
// against the signed-in person's rights (a refused change keeps the stored record and is named in
// "kept"), then only the parts whose canonical text changed are sealed and written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;

namespace {

const Json& member(const Json& value, std::string_view key) {
    static const Json none;
    if (!value.is_object()) return none;
    auto it = value.find(key);
    return it == value.end() ? none : *it;
}

std::string issuer_id_of(const std::string& key) { return key.substr(key_name::issuer_prefix.size()); }
std::string issuer_key(const std::string& id) { return std::string(key_name::issuer_prefix) + id; }

bool same_number(const Json& a, const Json& b) {
    using T = Json::value_t;
    const T ta = a.type(), tb = b.type();
    // A float is written with a decimal point or exponent and an integer without, so the two
    // never read the same; 0.0 and -0.0 are written apart too.
    if ((ta == T::number_float) != (tb == T::number_float)) return false;
    if (ta == T::number_float) {
        const double x = a.get<double>(), y = b.get<double>();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    if (ta == tb) return a == b;
    // Non-negative integers are read as unsigned, negative ones as signed: equal values are
    // equal texts.
    const Json& neg = ta == T::number_integer ? a : b;
    const Json& pos = ta == T::number_integer ? b : a;
    return neg.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(neg.get<std::int64_t>()) == pos.get<std::uint64_t>();
}

// True exactly when the canonical texts of the two values are equal, without writing them: keys
// in byte-wise order, strings byte for byte (parsed JSON holds only valid UTF-8, so writing
// replaces nothing), numbers as they would be written. `skip` names object keys left out at the
// top level.
bool same_text(const Json& a, const Json& b, std::initializer_list<std::string_view> skip = {}) {
    if (a.is_number() && b.is_number()) return same_number(a, b);
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_text(a[i], b[i])) return false;
        return true;
    }
    if (!a.is_object()) return a == b;
    const auto skipped = [&](const std::string& key) {
        return std::find(skip.begin(), skip.end(), key) != skip.end();
    };
    auto ia = a.begin(), ib = b.begin();
    while (true) {
        while (ia != a.end() && skipped(ia.key())) ++ia;
        while (ib != b.end() && skipped(ib.key())) ++ib;
        if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
        if (ia.key() != ib.key() || !same_text(*ia, *ib)) return false;
        ++ia, ++ib;
    }
}

struct Located {
    std::string part;   // key name of the part that holds the record
    const Json* record;
};

// Record id -> where it is, over all parts in key order; of equal ids the later part wins.
std::map<std::string, Located> index_records_by_id(const DataParts& parts, std::string_view list) {
    std::map<std::string, Located> index;
    for (const auto& [key, part] : parts) {
        const Json& records = member(part, list);
        if (!records.is_array()) continue;
        for (const Json& record : records) index[json::json_get_str(record, "id")] = {key, &record};
    }
    return index;
}

// What the person refused to change: the ids, and the stored records to put back.
struct Refusals {
    std::set<std::string> ids;
    std::vector<std::pair<std::string, Json>> restore;   // (key name, stored record)
};

// Every refused record leaves its list in every part, then the stored one is appended to the list
// of its old part (created when missing), or dropped when that part is no longer saved. A restored
// record therefore moves to the end of its list.
void restore_refused_records(DataParts& parts, std::string_view list, Refusals refusals) {
    if (refusals.ids.empty()) return;
    for (auto& [key, part] : parts) {
        auto it = part.find(list);
        if (it == part.end() || !it->is_array()) continue;
        Json kept = Json::array();
        for (Json& record : *it)
            if (!refusals.ids.contains(json::json_get_str(record, "id"))) kept.push_back(std::move(record));
        *it = std::move(kept);
    }
    for (auto& [key, record] : refusals.restore) {
        auto part = parts.find(key);
        if (part == parts.end()) continue;
        Json& records = part->second[std::string(list)];
        if (!records.is_array()) records = Json::array();
        records.push_back(std::move(record));
    }
}

class SaveCheck {
public:
    SaveCheck(SignInState& state, const DataParts& old_parts, DataParts& new_parts, SaveOutcome& outcome)
        : state_(state), old_(old_parts), new_(new_parts), out_(outcome) {}

    bool may(std::string_view right) const { return signin_has_right(state_, right); }

    void issuer_details();
    void invoices();
    void clients();
    void languages();
    void documents();
    void people();

private:
    const Json* old_part(const std::string& key) const {
        auto it = old_.find(key);
        return it == old_.end() ? nullptr : &it->second;
    }
    void refuse(Refusals& refusals, const std::string& id, const Located& stored, std::string kept) {
        refusals.ids.insert(id);
        refusals.restore.emplace_back(stored.part, *stored.record);
        out_.kept.push_back(std::move(kept));
    }

    SignInState& state_;
    const DataParts& old_;
    DataParts& new_;
    SaveOutcome& out_;
};

void SaveCheck::issuer_details() {
    if (may("manageIssuers")) return;
    for (auto& [key, part] : new_) {
        if (key == key_name::shared) continue;
        const Json* old = old_part(key);
        if (!old) continue;
        const Json& stored = member(*old, "issuer");
        if (same_text(stored, member(part, "issuer"))) continue;
        part["issuer"] = stored;
        out_.kept.push_back("issuer " + json::json_get_str(stored, "name"));
    }
}

// Marking an issued invoice paid or sent needs no right; changing what it says, moving it to
// another issuer or making it a draft again needs editIssued; changing when it was sent needs
// sendInvoices; deleting it needs deleteInvoices.
void SaveCheck::invoices() {
    if (may("deleteInvoices") && may("editIssued") && may("sendInvoices")) return;
    const auto stored = index_records_by_id(old_, "invoices");
    const auto saved = index_records_by_id(new_, "invoices");
    Refusals refusals;
    for (const auto& [id, old] : stored) {
        auto now = saved.find(id);
        std::string_view needed;
        if (now == saved.end()) {
            needed = "deleteInvoices";
        } else {
            const Json& before = *old.record;
            const Json& after = *now->second.record;
            if (json::json_get_str(before, "status") != "draft") {
                const bool payment_only = now->second.part == old.part && json::json_get_str(after, "status") != "draft" &&
                                          same_text(before, after, {"status", "paidOn", "sentOn", "updatedAt"});
                if (!payment_only) needed = "editIssued";
            }
            if (needed.empty() && json::json_get_str(before, "sentOn") != json::json_get_str(after, "sentOn"))
                needed = "sendInvoices";
        }
        if (!needed.empty() && !may(needed))
            refuse(refusals, id, old, "invoice " + json::json_get_str(*old.record, "number"));
    }
    restore_refused_records(new_, "invoices", std::move(refusals));
}

void SaveCheck::clients() {
    if (may("manageClients")) return;
    const Json* old_shared = old_part(std::string(key_name::shared));
    auto new_shared = new_.find(std::string(key_name::shared));
    if (!old_shared || new_shared == new_.end()) return;
    // json_get_arr hands out copies; they stay alive while `stored` points into them.
    const std::vector<Json> old_clients = json::json_get_arr(*old_shared, "clients");
    std::map<std::string, const Json*> stored;   // of equal ids the last one wins
    for (const Json& client : old_clients) stored[json::json_get_str(client, "id")] = &client;

    Json result = Json::array();
    std::set<std::string> present;
    for (Json& client : json::json_get_arr(new_shared->second, "clients")) {
        const std::string id = json::json_get_str(client, "id");
        present.insert(id);
        auto old = stored.find(id);
        if (old != stored.end() && !same_text(*old->second, client)) {
            result.push_back(*old->second);
            out_.kept.push_back("client " + json::json_get_str(*old->second, "name"));
        } else {
            result.push_back(std::move(client));
        }
    }
    for (const auto& [id, client] : stored) {
        if (present.contains(id)) continue;
        result.push_back(*client);
        out_.kept.push_back("client " + json::json_get_str(*client, "name"));
    }
    new_shared->second["clients"] = std::move(result);
}

void SaveCheck::languages() {
    if (may("manageTemplates")) return;
    const Json* old_shared = old_part(std::string(key_name::shared));
    auto new_shared = new_.find(std::string(key_name::shared));
    if (!old_shared || new_shared == new_.end()) return;
    const Json empty = Json::array();
    const Json& before = old_shared->contains("languages") ? member(*old_shared, "languages") : empty;
    const Json& after = new_shared->second.contains("languages") ? member(new_shared->second, "languages") : empty;
    if (same_text(before, after)) return;
    new_shared->second["languages"] = before;
    out_.kept.push_back("the languages");
}

std::string document_kept_text(const Json& document) {
    std::string words;
    for (const char* key : {"title", "number"}) {
        const std::string value = json::json_get_str(document, key);
        if (value.empty()) continue;
        if (!words.empty()) words += ' ';
        words += value;
    }
    return "document " + (words.empty() ? std::string("untitled") : words);
}

// Only a final document is issued: changing or moving it needs editIssued, and deleting any
// document needs deleteInvoices.
void SaveCheck::documents() {
    if (may("deleteInvoices") && may("editIssued")) return;
    const auto stored = index_records_by_id(old_, "documents");
    const auto saved = index_records_by_id(new_, "documents");
    Refusals refusals;
    for (const auto& [id, old] : stored) {
        auto now = saved.find(id);
        std::string_view needed;
        if (now == saved.end()) {
            needed = "deleteInvoices";
        } else if (json::json_get_str(*old.record, "status") == "final") {
            if (now->second.part != old.part || !same_text(*old.record, *now->second.record)) needed = "editIssued";
        }
        if (!needed.empty() && !may(needed)) refuse(refusals, id, old, document_kept_text(*old.record));
    }
    restore_refused_records(new_, "documents", std::move(refusals));
}

void SaveCheck::people() {
    if (may("manageClients")) return;
    const auto stored = index_records_by_id(old_, "persons");
    const auto saved = index_records_by_id(new_, "persons");
    Refusals refusals;
    for (const auto& [id, old] : stored) {
        auto now = saved.find(id);
        if (now != saved.end() && now->second.part == old.part && same_text(*old.record, *now->second.record)) continue;
        refuse(refusals, id, old, "person " + json::json_get_str(*old.record, "name"));
    }
    restore_refused_records(new_, "persons", std::move(refusals));
}

// Which issuers the save adds; refuses issuers the person may not touch.
Result<std::vector<std::string>> check_issuer_access(const DataParts& parts, const std::set<std::string>& known,
                                                     const SignInState& state) {
    std::vector<std::string> added;
    for (const auto& [key, part] : parts) {
        if (key == key_name::shared) continue;
        const std::string id = issuer_id_of(key);
        if (known.contains(id)) {
            if (!state.issuer_keys.contains(id)) return fail(std::string(msg::no_issuer_access));
        } else if (!signin_is_admin(state)) {
            return fail(std::string(msg::only_admin_adds_issuers));
        } else {
            added.push_back(id);
        }
    }
    // A record left in the shared part that names a known issuer belongs to an issuer the saved
    // data does not include: writing it would move it out of that issuer's reach.
    const Json& shared = parts.at(std::string(key_name::shared));
    for (const char* list : {"invoices", "documents", "persons"}) {
        const Json& records = member(shared, list);
        if (!records.is_array()) continue;
        for (const Json& record : records)
            if (known.contains(json::json_get_str(record, "issuerId"))) return fail(std::string(msg::no_issuer_access));
    }
    return added;
}

// Issuers the person holds but did not send. A non-admin's stored issuer comes back unchanged and
// is named in "kept"; only an admin removes issuers. An issuer part that was never written has
// nothing to keep: it is left alone for a non-admin rather than removed.
std::vector<std::string> find_removed_issuers(const DataParts& old_parts, DataParts& new_parts,
                                              const std::set<std::string>& known, const SignInState& state,
                                              SaveOutcome& out) {
    std::vector<std::string> removed;
    const bool admin = signin_is_admin(state);
    for (const auto& [id, key] : state.issuer_keys) {
        const std::string name = issuer_key(id);
        if (!known.contains(id) || new_parts.contains(name)) continue;
        if (admin) {
            removed.push_back(id);
            continue;
        }
        auto old = old_parts.find(name);
        if (old == old_parts.end()) continue;
        new_parts.emplace(name, old->second);
        out.kept.push_back("issuer " + json::json_get_str(member(old->second, "issuer"), "name"));
    }
    return removed;
}

// The parts that differ from their stored form and pass `which`, each after its daily copy.
Result<void> write_changed_parts(const fs::path& folder, const DataParts& old_parts, const DataParts& new_parts,
                                 const std::string& day, const SignInState& state, SaveOutcome& out,
                                 const std::function<bool(const std::string&)>& which) {
    for (const auto& [key, part] : new_parts) {
        if (!which(key)) continue;
        auto old = old_parts.find(key);
        if (old != old_parts.end() && same_text(old->second, part)) continue;
        backups::backup_once_per_day(folder, data_part_path(folder, key), day);
        if (auto written = write_data_part(folder, key, part, state); !written) return written.error();
        out.changed.push_back(key);
    }
    return {};
}

// vault.json lists the added issuers (granted to everyone who covers them) and forgets the
// removed ones. The added issuers' parts are written first (`write_added_parts`, with their new
// keys in the state): a part that vault.json lists must exist, or every load would fail, while a
// part it does not list is never read. When vault.json cannot be saved, the new keys are dropped
// again and the next save seals those parts anew under fresh ones. On failure the state's issuer
// keys are as they were.
Result<void> update_vault_issuers(const fs::path& folder, Json vault, SignInState& state,
                                  const std::vector<std::string>& added, const std::vector<std::string>& removed,
                                  const std::function<Result<void>()>& write_added_parts) {
    std::map<std::string, SecretBytes> taken;
    for (const std::string& id : removed) {
        auto node = state.issuer_keys.extract(id);
        if (node) taken.insert(std::move(node));
    }
    for (const std::string& id : added) state.issuer_keys.insert_or_assign(id, SecretBytes::random(32));
    const auto undo = [&](Error error) {
        for (const std::string& id : added) state.issuer_keys.erase(id);
        state.issuer_keys.merge(taken);
        return error;
    };
    Json issuers = Json::array();
    const std::set<std::string> gone(removed.begin(), removed.end());
    for (const std::string& id : vault_issuer_ids(vault))
        if (!gone.contains(id)) issuers.push_back(id);
    for (const std::string& id : added) issuers.push_back(id);
    vault["issuers"] = std::move(issuers);
    if (auto granted = rebuild_grants(vault, state); !granted) return undo(granted.error());
    if (!state.admin) return undo(fail(std::string(msg::only_admin)));
    sign_vault(vault, *state.admin);
    if (auto written = write_added_parts(); !written) return undo(written.error());
    if (auto saved = save_vault(folder, vault); !saved) return undo(saved.error());
    return {};
}

}  // namespace

namespace {

// The stored and the saved workspace are two trees of every record; freeing them takes tens of
// milliseconds with thousands of invoices, so it happens on a thread of its own once the save
// is done and the answer need not wait for it.
void free_in_background(DataParts&& old_parts, DataParts&& new_parts) {
    std::thread([old_parts = std::move(old_parts), new_parts = std::move(new_parts)]() mutable {
        DataParts().swap(old_parts);
        DataParts().swap(new_parts);
    }).detach();
}

}  // namespace

Result<SaveOutcome> save_data_protected(const fs::path& folder, std::string_view json_text, std::string_view day,
                                        SignInState& state) {
    if (!state.signing) return fail(std::string(msg::view_only));
    // The page's text is parsed while the stored parts are read and opened; its failure still
    // comes first.
    auto parsing = std::async(std::launch::async, [json_text] { return Json::parse(json_text, nullptr, false); });
    auto vault = load_vault_trusted(folder, state);
    Result<DataParts> old_parts = vault ? read_data_parts(folder, *vault, state) : Result<DataParts>(vault.error());
    Json data = parsing.get();
    if (data.is_discarded() || !data.is_object()) return fail(std::string(msg::data_not_valid));
    if (!vault) return vault.error();
    if (!old_parts) return old_parts.error();
    const std::vector<std::string> listed = vault_issuer_ids(*vault);
    const std::set<std::string> known(listed.begin(), listed.end());
    auto new_parts = split_data_parts(std::move(data));
    if (!new_parts) return new_parts.error();

    SaveOutcome out;
    auto added = check_issuer_access(*new_parts, known, state);
    if (!added) return added.error();
    const std::vector<std::string> removed = find_removed_issuers(*old_parts, *new_parts, known, state, out);

    SaveCheck check(state, *old_parts, *new_parts, out);
    check.issuer_details();
    check.invoices();
    check.clients();
    check.languages();
    check.documents();
    check.people();

    const std::string copy_day = backups::clean_day(day);
    const std::set<std::string> added_keys = [&] {
        std::set<std::string> keys;
        for (const std::string& id : *added) keys.insert(issuer_key(id));
        return keys;
    }();
    const auto is_added = [&](const std::string& key) { return added_keys.contains(key); };
    if (!added->empty() || !removed.empty()) {
        const auto write_added = [&] {
            return write_changed_parts(folder, *old_parts, *new_parts, copy_day, state, out, is_added);
        };
        if (auto updated = update_vault_issuers(folder, std::move(*vault), state, *added, removed, write_added);
            !updated)
            return updated.error();
    }
    const auto is_kept = [&](const std::string& key) { return !is_added(key); };
    if (auto written = write_changed_parts(folder, *old_parts, *new_parts, copy_day, state, out, is_kept); !written)
        return written.error();
    // The added issuers' parts went first; the answer lists every part in key order.
    std::sort(out.changed.begin(), out.changed.end());
    for (const std::string& id : removed) {
        const fs::path path = data_part_path(folder, issuer_key(id));
        backups::backup_once_per_day(folder, path, copy_day);
        (void)files::remove_file(path);
    }
    out.created = std::move(*added);
    out.removed = removed;
    free_in_background(std::move(*old_parts), std::move(*new_parts));
    return out;
}

}  // namespace tarnwick::vault

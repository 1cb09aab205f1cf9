/*
 * Splits the workspace into a shared part and one part per issuer, seals each into its own file,
 * and joins them again on load. A load verifies vault.json first, since the verifying keys and the
 * issuer list come from it, then reads the parts the sign-in state holds keys for, opens them in
 * parallel and joins them in the vault's issuer order. Joining groups records by issuer, so a
 * round trip can reorder them; the canonical copy exists to compare workspaces regardless of that
 * order.
 */
#include "vault/workspace_parts.hpp"

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "shared/files.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view part_kind = "data";
// The lists whose records are divided among the issuers by "issuerId". Split and join both walk
// this array, so a list added here is handled by both; canonical_data_copy names its lists itself
// and needs the addition too.
constexpr std::string_view record_lists[] = {"invoices", "documents", "persons"};

// The value taken out of the object (null when it was not there).
Json take(Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    Json out = std::move(*it);
    object.erase(it);
    return out;
}

// Gives callers something they can loop over or append to, whatever came in, including the null
// that take returns for an absent key.
Json array_or_empty(Json value) { return value.is_array() ? std::move(value) : Json::array(); }

}  // namespace

fs::path data_part_path(const fs::path& folder, std::string_view key_name) {
    if (key_name.starts_with(key_name::issuer_prefix)) {
        // Hashing the id gives a file name of plain hex digits, whatever characters the id
        // contains. The 16 digits kept are 64 bits of the hash.
        const std::string hash = sha256_hex(key_name.substr(key_name::issuer_prefix.size()));
        return folder / "data" / ("issuer-" + hash.substr(0, 16) + ".bin");
    }
    return folder / "data" / "shared.bin";
}

std::string_view data_part_label(std::string_view key_name) {
    return key_name == key_name::shared ? "The shared data file" : "An issuer's data file";
}

namespace {

// The part in a file's bytes: its envelope, seal and plain JSON checked.
Result<Json> open_data_part(const files::Bytes& bytes, std::string_view key_name, const SignInState& state,
                            const std::vector<Bytes>& verifying_keys) {
    const std::string_view label = data_part_label(key_name);
    auto envelope = sealed_file_parse(bytes, label);
    if (!envelope) return envelope.error();
    auto plain = sealed_file_open(*envelope, {part_kind, key_name, key_name, label}, state, verifying_keys);
    if (!plain) return plain.error();
    Json part = Json::parse(plain->begin(), plain->end(), nullptr, false);
    if (part.is_discarded()) return fail(damaged_message(label));
    return part;
}

// The file's bytes; nothing when it does not exist.
Result<std::optional<files::Bytes>> read_part_file(const fs::path& folder, std::string_view key_name) {
    const fs::path path = data_part_path(folder, key_name);
    auto bytes = files::read_all(path);
    if (bytes) return std::optional<files::Bytes>(std::move(*bytes));
    // Just a missing file counts as no part. Other read failures are passed on, so that they are
    // not taken for an absence.
    if (files::is_missing(bytes)) return std::optional<files::Bytes>();
    return bytes.error();
}

}  // namespace

Result<std::optional<Json>> read_data_part(const fs::path& folder, std::string_view key_name,
                                           const SignInState& state, const std::vector<Bytes>& verifying_keys) {
    auto bytes = read_part_file(folder, key_name);
    if (!bytes) return bytes.error();
    if (!*bytes) return std::optional<Json>();
    auto part = open_data_part(**bytes, key_name, state, verifying_keys);
    if (!part) return part.error();
    return std::optional<Json>(std::move(*part));
}

Result<DataParts> read_data_parts(const fs::path& folder, const Json& vault, const SignInState& state) {
    auto keys = vault_signing_keys(vault);
    if (!keys) return keys.error();
    // The shared part has to come first: the loop below tells from the first entry found whether
    // the workspace was ever saved.
    std::vector<std::string> names{std::string(key_name::shared)};
    for (const std::string& id : vault_issuer_ids(vault)) {
        std::string name = std::string(key_name::issuer_prefix) + id;
        // An issuer whose key the state lacks is left out without an error, and an id listed twice
        // is read once.
        if (state.issuer_keys.contains(id) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    // Files are read one after the other, in a fixed order; opening them (signature, decryption,
    // JSON) is pure work on memory and runs side by side.
    std::vector<std::pair<std::string, files::Bytes>> found;
    for (const std::string& name : names) {
        // Once the workspace was saved (its shared part is there), every issuer vault.json lists
        // has its part: one that is gone is a loss to report, never an issuer without data that
        // the next save would remove for good. A workspace never saved has no parts at all.
        const bool saved_before = !found.empty() && found.front().first == key_name::shared;
        if (name != key_name::shared && saved_before) {
            auto bytes = files::read_all(data_part_path(folder, name));
            if (!bytes) return bytes.error();
            found.emplace_back(name, std::move(*bytes));
            continue;
        }
        auto bytes = read_part_file(folder, name);
        if (!bytes) return bytes.error();
        if (*bytes) found.emplace_back(name, std::move(**bytes));
    }
    // A few threads at a time, however many issuers there are.
    const std::size_t batch = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<Result<Json>> opened;
    opened.reserve(found.size());
    // With 10 files and a batch of 4 the rounds take entries 0 to 3, 4 to 7, then 8 and 9; each
    // round is collected before the next starts.
    for (std::size_t first = 0; first < found.size(); first += batch) {
        std::vector<std::future<Result<Json>>> opening;
        // The index is captured by value because the loop changes it while tasks run. The rest is
        // captured by reference and must stay unchanged until the futures below are collected.
        for (std::size_t i = first; i < std::min(found.size(), first + batch); ++i)
            opening.push_back(std::async(std::launch::async, [&, i] {
                return open_data_part(found[i].second, found[i].first, state, *keys);
            }));
        // Collected in starting order, not in order of completion, so opened[i] belongs to
        // found[i] and the error reported below is that of the earliest part that failed.
        for (auto& future : opening) opened.push_back(future.get());
    }
    DataParts parts;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!opened[i]) return opened[i].error();
        parts.emplace(found[i].first, std::move(*opened[i]));
    }
    return parts;
}

Result<DataParts> split_data_parts(Json data) {
    if (!data.is_object()) return fail(std::string(msg::data_not_valid));
    DataParts parts;
    Json issuers = take(data, "issuers");
    if (issuers.is_array()) {
        for (Json& issuer : issuers) {
            const std::string id = json::json_get_str(issuer, "id");
            if (id.empty()) return fail(std::string(msg::issuer_without_id));
            Json part{{"issuer", std::move(issuer)}, {"invoices", Json::array()}};
            if (!parts.emplace(std::string(key_name::issuer_prefix) + id, std::move(part)).second)
                return fail(std::string(msg::issuer_id_twice));
        }
    }
    data.erase("version");
    // With one issuer "a", an invoice whose issuerId is "a" goes to the part "issuer:a", while one
    // naming "b" or no issuer is left over and stays in the shared part.
    for (std::string_view list : record_lists) {
        Json records = take(data, list);
        Json leftovers = Json::array();
        if (records.is_array()) {
            for (Json& record : records) {
                const std::string issuer_id = json::json_get_str(record, "issuerId");
                auto part = issuer_id.empty() ? parts.end() : parts.find(std::string(key_name::issuer_prefix) + issuer_id);
                if (part == parts.end()) {
                    leftovers.push_back(std::move(record));
                    continue;
                }
                // Indexing creates a null for a list the part doesn't have yet, which the next
                // line turns into an array. An issuer without documents or persons thus has no
                // such entry.
                Json& target = part->second[std::string(list)];
                if (!target.is_array()) target = Json::array();
                target.push_back(std::move(record));
            }
        }
        // The shared part gets an invoices list even when it is empty; documents and persons are
        // put back just when something was left over.
        if (list == "invoices" || !leftovers.empty()) data[std::string(list)] = std::move(leftovers);
    }
    if (!data.contains("clients")) data["clients"] = Json::array();
    // Fields not taken out above, clients among them, travel in the shared part.
    parts.emplace(std::string(key_name::shared), std::move(data));
    return parts;
}

Json join_data_parts(DataParts parts, const std::vector<std::string>& issuer_order) {
    auto shared = parts.find(std::string(key_name::shared));
    Json data = shared == parts.end() ? Json::object() : std::move(shared->second);
    if (!data.is_object()) data = Json::object();
    Json lists[std::size(record_lists)];
    for (std::size_t i = 0; i < std::size(record_lists); ++i) lists[i] = array_or_empty(take(data, record_lists[i]));
    Json issuers = Json::array();
    for (const std::string& id : issuer_order) {
        auto part = parts.find(std::string(key_name::issuer_prefix) + id);
        // An issuer in the order may have no part here, for instance when the person holds no key
        // for it.
        if (part == parts.end()) continue;
        Json& content = part->second;
        issuers.push_back(content.is_object() ? take(content, "issuer") : Json());
        for (std::size_t i = 0; i < std::size(record_lists); ++i) {
            Json records = content.is_object() ? take(content, record_lists[i]) : Json();
            if (!records.is_array()) continue;
            for (Json& record : records) lists[i].push_back(std::move(record));
        }
        // An id listed twice joins its part once.
        parts.erase(part);
    }
    data["version"] = 2;
    data["issuers"] = std::move(issuers);
    if (!data.contains("clients")) data["clients"] = Json::array();
    for (std::size_t i = 0; i < std::size(record_lists); ++i) data[std::string(record_lists[i])] = std::move(lists[i]);
    return data;
}

Result<void> write_data_part(const fs::path& folder, std::string_view key_name, const Json& part,
                             const SignInState& state) {
    const SigningKey* signer = state.signing_next ? &*state.signing_next : state.signing ? &*state.signing : nullptr;
    if (!signer) return fail(std::string(msg::view_only));
    const SecretBytes* key = signin_key(state, key_name);
    if (!key) return fail(std::string(msg::no_part_key));
    const std::string plain = json::dump_compact(part);
    const Bytes sealed = seal_file(part_kind, key_name, key_name, *key, *signer, files::as_bytes(plain));
    return files::write_file_atomic(data_part_path(folder, key_name), sealed);
}

std::string canonical_data_copy(const Json& data) {
    // A value that is not an object compares like an empty workspace, and a missing list like an
    // empty one.
    Json copy = data.is_object() ? data : Json::object();
    copy.erase("version");
    for (std::string_view list : {"issuers", "clients", "invoices", "documents", "persons"}) {
        Json records = array_or_empty(take(copy, list));
        std::vector<std::pair<std::string, Json*>> order;
        order.reserve(records.size());
        // The pointers lead into records, which must not grow or shrink until its elements are
        // moved out in sorted order. Ids "b", "a" come out as "a", "b"; records with equal ids
        // keep their order.
        for (Json& record : records) order.emplace_back(json::json_get_str(record, "id"), &record);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Json sorted = Json::array();
        for (auto& [id, record] : order) sorted.push_back(std::move(*record));
        copy[std::string(list)] = std::move(sorted);
    }
    return json::canonical_json(copy);
}

Result<std::string> load_data_protected(const fs::path& folder, const SignInState& state) {
    auto vault = load_vault_trusted(folder, state);
    if (!vault) return vault.error();
    auto parts = read_data_parts(folder, *vault, state);
    if (!parts) return parts.error();
    return json::dump_compact(join_data_parts(std::move(*parts), vault_issuer_ids(*vault)));
}

// An empty list goes out as an empty array, so the answer has all four keys even when nothing
// changed.
Json SaveOutcome::to_json() const {
    return Json{{"changed", changed}, {"created", created}, {"kept", kept}, {"removed", removed}};
}

}  // namespace tarnwick::vault

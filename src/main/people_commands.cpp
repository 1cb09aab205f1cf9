/*
 * Runs the commands that list and change the people of a protected folder, their passwords and the
 * recovery key. A command reads its arguments, takes the sign-in lock through hold and keeps it
 * until it returns; most changes are made to a copy of the vault in memory. That copy is saved
 * through vault_regrant_save or, when a person is updated or removed, rotate_keys; an earlier
 * return drops the edits. Changing one's own password is the exception and leaves loading and
 * saving to change_own_password. The activity entry comes after the save has succeeded, so a
 * failed change is not logged.
 */
#include "main/people_commands.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_handover.hpp"
#include "media/media_lock.hpp"
#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/own_password.hpp"
#include "vault/people.hpp"
#include "vault/rights.hpp"
#include "vault/rotation.hpp"
#include "vault/seal.hpp"
#include "vault/signin.hpp"
#include "vault/status.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Call;
using webview::Json;

namespace msg {
inline constexpr std::string_view last_admin = "Make someone else an admin first.";
inline constexpr std::string_view own_admin_role = "You can't take away your own admin role.";
inline constexpr std::string_view remove_yourself = "You can't remove yourself.";
}  // namespace msg

namespace {

// The id of the recovery entry, which is stored under the vault's "recovery" key and not among the
// people.
constexpr std::string_view recovery_id = "recovery";

// Texts that carry a password are wiped however the command ends.
struct WipedText {
    std::string text;
    ~WipedText() { vault::wipe_text(text); }
};

// The lock taken, and the person signed in to the current data folder.
struct Held {
    // Worked out once, before the lock is waited for; the command uses this value to its end, so
    // its reads and writes go to one folder.
    fs::path folder;
    SignInAccess access;
    // Null when nobody is signed in to that folder, which each command answers with msg::locked
    // before using it. Use it only while `access` holds the lock.
    vault::SignInState* state;
};

Held hold() {
    fs::path folder = services().data_folder();
    SignInAccess access = lock_sign_in();
    vault::SignInState* state = access.person_in(folder);
    return {std::move(folder), std::move(access), state};
}

vault::Argon2Settings kdf_of(const Json& vault) {
    const auto kdf = vault.find("kdf");
    return vault::kdf_params(kdf == vault.end() ? Json() : *kdf);
}

std::vector<std::string> grant_names(const Json& entry) {
    std::vector<std::string> names;
    if (const auto grants = entry.find("grants"); grants != entry.end() && grants->is_object())
        for (const auto& [name, value] : grants->items()) names.push_back(name);
    return names;
}

// The people entry of `id`, never the recovery entry.
Json* person_entry(Json& vault, std::string_view id) {
    // With this refusal an update, reset or removal sent with the id "recovery" ends as an unknown
    // person and leaves the recovery entry alone. The pointer returned below leads into `vault`,
    // so adding or erasing people can make it invalid.
    if (id == recovery_id) return nullptr;
    return vault::find_person_entry(vault, id);
}

Answer take_error(const Error& error) { return error_answer(error); }

}  // namespace

Result<void> hand_over_private_images(const fs::path& folder, const vault::SignInState& admin,
                                      std::string_view person_id, const vault::SecretBytes& own_key) {
    // After the sign-in lock, which the caller holds: the order every media change takes them in.
    std::lock_guard media_held(media::media_lock());
    return media::hand_over_private_images(folder, admin, person_id, own_key);
}

Answer cmd_vault_people(const Call&) {
    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    // load_vault takes no signed-in person, unlike the load_vault_for_admin of the changing
    // commands, so the admin role is checked here.
    if (!vault::signin_is_admin(*held.state)) return error_answer(vault::msg::only_admin);
    auto vault = vault::load_vault(held.folder);
    if (!vault) return take_error(vault.error());
    Json people = Json::array();
    if (const auto list = vault->find("people"); list != vault->end() && list->is_array())
        for (const Json& entry : *list) {
            Json person;
            // Only these fields and mustChange are copied, so grants, the public key and the
            // sealed own key stay out of the answer. A field the entry lacks becomes null: an
            // entry {"id":"p-1"} gives null for the other four and false for mustChange.
            for (const char* key : {"id", "name", "role", "issuers", "rights"}) {
                const auto value = entry.is_object() ? entry.find(key) : entry.end();
                person[key] = entry.is_object() && value != entry.end() ? *value : Json();
            }
            const auto must = entry.is_object() ? entry.find("mustChange") : entry.end();
            person["mustChange"] = entry.is_object() && must != entry.end() ? *must : Json(false);
            people.push_back(std::move(person));
        }
    Json rights = Json::array();
    for (std::string_view right : vault::right_names) rights.push_back(std::string(right));
    return Answer::of_json(
        Json{{"people", std::move(people)}, {"rights", std::move(rights)}, {"status", vault::vault_status_summary(held.folder)}});
}

Answer cmd_vault_set_lock(const Call& call) {
    auto minutes = args::whole_number(call, "minutes");
    if (!minutes) return error_answer(minutes.error());
    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    auto vault = vault::load_vault_for_admin(held.folder, *held.state);
    if (!vault) return take_error(vault.error());
    (*vault)["lockMinutes"] = std::min<std::uint32_t>(*minutes, 1440);
    if (auto saved = vault::vault_regrant_save(held.folder, *held.state, *vault); !saved) return take_error(saved.error());
    log_activity(*held.state, "settings.lock", "", Json{{"minutes", *minutes}});
    return Answer::null();
}

Answer cmd_vault_change_password(const Call& call) {
    auto current_arg = args::text(call, "current");
    if (!current_arg) return error_answer(current_arg.error());
    // Moved into its wiper before the next argument is read, so a bad second argument still leaves
    // this one wiped.
    WipedText current{std::move(*current_arg)};
    auto password_arg = args::text(call, "password");
    if (!password_arg) return error_answer(password_arg.error());
    WipedText password{std::move(*password_arg)};

    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    if (auto changed = vault::change_own_password(held.folder, *held.state, current.text, password.text); !changed)
        return take_error(changed.error());
    log_activity(*held.state, "password.change", "", Json::object());
    return Answer::of_json(vault::signin_profile(*held.state));
}

// The person fields that adding and changing a person both take, read in the table's order.
struct PersonArgs {
    std::string name, role;
    Json issuers, rights;
};

Result<PersonArgs> read_person_args(const Call& call) {
    auto name = args::text(call, "name");
    if (!name) return name.error();
    auto role = args::text(call, "role");
    if (!role) return role.error();
    auto issuers = args::any(call, "issuers");
    if (!issuers) return issuers.error();
    auto rights = args::any(call, "rights");
    if (!rights) return rights.error();
    return PersonArgs{std::move(*name), std::move(*role), std::move(*issuers), std::move(*rights)};
}

Answer cmd_vault_add_person(const Call& call) {
    auto person = read_person_args(call);
    if (!person) return error_answer(person.error());
    const std::string* name = &person->name;
    const std::string* role = &person->role;
    const Json* issuers = &person->issuers;
    const Json* rights = &person->rights;
    auto password_arg = args::text(call, "password");
    if (!password_arg) return error_answer(password_arg.error());
    WipedText password{std::move(*password_arg)};

    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    vault::SignInState& state = *held.state;
    auto vault = vault::load_vault_for_admin(held.folder, state);
    if (!vault) return take_error(vault.error());
    // Refused here, before any entry is built, so a password of the wrong length costs no key
    // derivation.
    if (auto length = vault::check_password_length(password.text); !length) return take_error(length.error());
    auto fields = vault::check_person_fields(*vault, *name, *role, *issuers);
    if (!fields) return take_error(fields.error());

    // Six random bytes become twelve hex digits, so an id looks like "p-0a1b2c3d4e5f" and is 14
    // characters long; it says nothing about the name and stays when the name changes.
    vault::Bytes raw_id(6);
    vault::random_bytes(raw_id);
    const std::string id = "p-" + text::hex_lower(raw_id);
    auto entry = vault::new_person_entry({id, fields->name, *role, fields->issuers, *rights, true}, password.text,
                                         kdf_of(*vault), state.admin_pub);
    if (!entry) return take_error(entry.error());
    const auto people = vault->find("people");
    // Appending through end() would be undefined behaviour, so a vault whose "people" is missing
    // or no array stops the command here with nothing saved.
    if (people == vault->end() || !people->is_array()) return error_answer(vault::msg::vault_damaged);
    people->push_back(std::move(*entry));
    if (auto saved = vault::vault_regrant_save(held.folder, state, *vault); !saved) return take_error(saved.error());
    log_activity(state, "person.add", *name, Json{{"id", id}, {"role", *role}, {"issuers", *issuers}, {"rights", *rights}});
    return text_answer(id);
}

Answer cmd_vault_update_person(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto person = read_person_args(call);
    if (!person) return error_answer(person.error());
    const std::string* name = &person->name;
    const std::string* role = &person->role;
    const Json* issuers = &person->issuers;
    const Json* rights = &person->rights;

    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    vault::SignInState& state = *held.state;
    auto vault = vault::load_vault_for_admin(held.folder, state);
    if (!vault) return take_error(vault.error());
    auto fields = vault::check_person_fields(*vault, *name, *role, *issuers);
    if (!fields) return take_error(fields.error());
    Json* entry = person_entry(*vault, *id);
    if (!entry) return error_answer(vault::msg::unknown_person);
    // A sole admin who gives up the role gets this answer and not the next one; with two admins,
    // the check on one's own role below refuses.
    if (json::json_get_str(*entry, "role") == "admin" && *role != "admin" && vault::count_admins(*vault) == 1)
        return error_answer(msg::last_admin);
    if (*id == state.id && *role != "admin") return error_answer(msg::own_admin_role);

    auto person_public = vault::decode_public_key(json::json_get_str(*entry, "public"));
    if (!person_public) return take_error(person_public.error());
    const std::vector<std::string> had = grant_names(*entry);
    // The grants the new role and issuers call for are built just to learn their names, and
    // wrapped in an object so grant_names can read them like a stored entry.
    const std::vector<std::string> wanted =
        grant_names(Json{{"grants", vault::build_grants(*person_public, *role, fields->issuers, state)}});
    std::vector<std::string> lost;
    // With had {a, b, c} and wanted {b, d} this leaves lost {a, c}. The person has had the keys
    // behind those, so they go to rotate_keys; d is only gained and needs no new key.
    for (const std::string& name_held : had)
        if (std::find(wanted.begin(), wanted.end(), name_held) == wanted.end()) lost.push_back(name_held);
    std::sort(lost.begin(), lost.end());

    (*entry)["name"] = fields->name;
    (*entry)["role"] = *role;
    (*entry)["issuers"] = fields->issuers;
    (*entry)["rights"] = vault::person_rights(*role, *rights).to_json();
    if (*id == state.id) state.name = fields->name;
    if (auto rotated = vault::rotate_keys(held.folder, state, *vault, lost); !rotated) return take_error(rotated.error());
    log_activity(state, "person.update", *name, Json{{"id", *id}, {"role", *role}, {"issuers", *issuers}, {"rights", *rights}});
    return Answer::null();
}

Answer cmd_vault_reset_password(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto password_arg = args::text(call, "password");
    if (!password_arg) return error_answer(password_arg.error());
    WipedText password{std::move(*password_arg)};
    auto must_change_arg = args::optional_boolean(call, "mustChange");
    if (!must_change_arg) return error_answer(must_change_arg.error());
    // Left out, the flag counts as true, so a password set by an admin is temporary unless the
    // page says otherwise.
    const bool must_change = must_change_arg->value_or(true);

    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    vault::SignInState& state = *held.state;
    auto vault = vault::load_vault_for_admin(held.folder, state);
    if (!vault) return take_error(vault.error());
    if (auto length = vault::check_password_length(password.text); !length) return take_error(length.error());
    const vault::Argon2Settings kdf = kdf_of(*vault);
    Json* entry = person_entry(*vault, *id);
    if (!entry) return error_answer(vault::msg::unknown_person);

    // Neither the old password nor the old secret key is at hand here, so the person gets a new
    // pair. Grants sealed to the old public key do not open with it, which is why the save at the
    // end must be the one that rebuilds them.
    const vault::BoxKeyPair keys = vault::new_box_key_pair();
    // The own key survives the reset when its escrow opens; otherwise the grant rebuild makes a
    // new one, and what the old one sealed is out of this person's reach.
    if (auto own = vault::open_own_escrow(*entry, state))
        (*entry)["own"] = vault::seal_key_to(keys.public_key, own->view());
    else
        (*entry)["own"] = "";
    (*entry)["public"] = vault::base64_encode(keys.public_key);
    // The secret half must come from the same pair as the public key stored above, or the person
    // could sign in but open none of the grants.
    if (auto set = vault::set_password(*entry, keys.secret.view(), state.admin_pub, password.text, kdf); !set)
        return take_error(set.error());
    (*entry)["mustChange"] = must_change;
    if (auto saved = vault::vault_regrant_save(held.folder, state, *vault); !saved) return take_error(saved.error());
    log_activity(state, "person.reset", vault::person_name_by_id(held.folder, *id),
                 Json{{"id", *id}, {"temporary", must_change}});
    return Answer::null();
}

Answer cmd_vault_remove_person(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());

    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    vault::SignInState& state = *held.state;
    // Read while the entry still exists: after the removal the log could no longer find a name for
    // this id.
    const std::string name = vault::person_name_by_id(held.folder, *id);
    auto vault = vault::load_vault_for_admin(held.folder, state);
    if (!vault) return take_error(vault.error());
    if (*id == state.id) return error_answer(msg::remove_yourself);
    const Json* entry = person_entry(*vault, *id);
    if (!entry) return error_answer(vault::msg::unknown_person);
    if (json::json_get_str(*entry, "role") == "admin" && vault::count_admins(*vault) == 1)
        return error_answer(msg::last_admin);
    // A copy of the names, taken before the erase below leaves `entry` pointing at nothing valid.
    const std::vector<std::string> had = grant_names(*entry);

    // Must come before the entry is erased, because the escrow that opens the person's own key is
    // part of it. When the escrow does not open, the removal goes on without a hand-over; when the
    // hand-over fails, the removal stops and the person stays.
    if (auto own = vault::open_own_escrow(*entry, state))
        if (auto handed = hand_over_private_images(held.folder, state, *id, *own); !handed)
            return take_error(handed.error());

    Json& people = (*vault)["people"];
    people.erase(std::remove_if(people.begin(), people.end(),
                                [&](const Json& person) { return json::json_get_str(person, "id") == *id; }),
                 people.end());
    // All names the person held count as lost, not just a difference as in an update, since a
    // removed person may still know those keys.
    if (auto rotated = vault::rotate_keys(held.folder, state, *vault, had); !rotated) return take_error(rotated.error());
    log_activity(state, "person.remove", name, Json{{"id", *id}});
    return Answer::null();
}

Answer cmd_vault_new_recovery(const Call&) {
    Held held = hold();
    if (!held.state) return error_answer(msg::locked);
    vault::SignInState& state = *held.state;
    auto vault = vault::load_vault_for_admin(held.folder, state);
    if (!vault) return take_error(vault.error());
    std::string code = vault::make_recovery_code();
    // The entry is locked with the normalized form while the page gets the code as made, so a
    // typed code has to be normalized the same way before it is tried.
    WipedText password{vault::normalize_recovery_code(code)};
    auto entry = vault::new_person_entry({std::string(recovery_id), "Recovery key", "admin", "all", Json(), false},
                                         password.text, kdf_of(*vault), state.admin_pub);
    if (!entry) return take_error(entry.error());
    // The whole entry is replaced: the earlier key's public key no longer receives any grant.
    (*vault)["recovery"] = std::move(*entry);
    if (auto saved = vault::vault_regrant_save(held.folder, state, *vault); !saved) return take_error(saved.error());
    log_activity(state, "recovery.new", "", Json::object());
    Answer answer = text_answer(code);
    vault::wipe_text(code);
    return answer;
}

}  // namespace tarnwick::main

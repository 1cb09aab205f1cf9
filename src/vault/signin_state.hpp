// The signed-in state: who is signed in to a protected folder and which keys they opened. At most
// one exists per process, behind the sign-in lock of src/main. Every secret in it is a
// SecretBytes, so destroying a state (replaced, locked, window closed, a failed check) overwrites
// all of its key material with zeros.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vault/crypto.hpp"
#include "vault/rights.hpp"

namespace tarnwick::vault {

struct SignInState {
    std::string id;     // the person's id; "recovery" after a recovery-key sign-in
    std::string name;
    std::string role;
    RightFlags rights;
    bool all_issuers = false;
    bool must_change = false;
    /// The vault's "workspace" id at sign-in: the state belongs to that vault only.
    std::string workspace;

    BoxKeyPair person;   // from the keyring's "secret"
    Bytes admin_pub;     // the current admin key, reached through the admin chain

    SecretBytes shared;
    std::map<std::string, SecretBytes> issuer_keys;   // issuer id -> key
    std::map<std::string, SecretBytes> next_keys;     // key name ("shared", "issuer:<id>", "own:<id>") -> key
    std::optional<std::string> own_name;              // "own:<id>" when `own` is held
    SecretBytes own;
    std::optional<SigningKey> signing;
    std::optional<SigningKey> signing_next;
    std::optional<SigningKey> admin;
    std::optional<BoxKeyPair> audit;
    std::vector<BoxKeyPair> earlier_audit;   // "audit-old:0", "audit-old:1", ...
};

using SignInStatePtr = std::unique_ptr<SignInState>;

/// Wipes every key of the state and frees it.
inline void drop_sign_in_state(SignInStatePtr& state) { state.reset(); }

}  // namespace tarnwick::vault

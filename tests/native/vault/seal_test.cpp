/*
 * Tests the envelope around sealed files and the encryption beneath it. The fixture seals a small
 * JSON text with fresh vault keys, and its `open` helper parses the envelope, opens it for the
 * item a reader asked for, and returns either the plaintext or the error sentence. Most tests
 * alter the file, the item asked for or the reader's keys, then compare that one string. A file
 * must therefore pass on form, signature, names and key before its content comes out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// The reader supplies this label and the error sentences are built around it, so the full texts
// below also check that the right item is named.
const std::string label = "The shared data file";
const std::string untrusted = "The shared data file was changed outside the app, so it is not trusted.";
const std::string damaged = "The shared data file is damaged.";

class Sealed : public ::testing::Test {
protected:
    std::unique_ptr<SignInState> keys = make_vault_keys({"a", "b"});
    // The public keys a reader accepts signatures from. It is initialised from `keys`, so it has
    // to be declared after it.
    std::vector<Bytes> verifying{keys->signing->public_key};
    const std::string plain = R"({"clients":[],"invoices":[{"id":"x","number":"INV-1"}]})";
    // In order: kind, id, key name and the label for messages. The first three are what the reader
    // expects to find in the envelope.
    const SealedItem shared_part{"data", "shared", "shared", label};

    // The key name written in the envelope and the key that encrypts are separate arguments, so a
    // test decides how the two go together. The signature comes from the fixture's signing key,
    // which `verifying` lists.
    Bytes seal(std::string_view kind, std::string_view id, std::string_view key, const SecretBytes& data_key) {
        return seal_file(kind, id, key, data_key, *keys->signing, as_view(plain));
    }
    Bytes seal_shared() { return seal("data", "shared", "shared", keys->shared); }

    // What a reader answers for the file: the plaintext or the sentence.
    std::string open(const Bytes& file, const SealedItem& want, const SignInState& state) {
        auto parsed = sealed_file_parse(file, want.label);
        if (!parsed) return parsed.error().message;
        auto opened = sealed_file_open(*parsed, want, state, verifying);
        return opened ? bytes_text(*opened) : opened.error().message;
    }
    std::string open(const Bytes& file) { return open(file, shared_part, *keys); }
};

TEST_F(Sealed, RoundTripAndEnvelopeForm) {
    const Bytes file = seal_shared();
    EXPECT_EQ(open(file), plain);
    const Json envelope = Json::parse(file);
    EXPECT_EQ(json::dump_compact(envelope), bytes_text(file));   // compact, keys in byte-wise order
    EXPECT_EQ(envelope["v"], 1);
    // Sealing adds 40 bytes to the plaintext, so the 55 bytes here become 95. The encryption test
    // at the end uses the same limit, where 39 bytes are too short to be a sealed text.
    EXPECT_EQ(vault_base64_decode(envelope["data"].get<std::string>())->size(), plain.size() + 40);
    // Two sealings of the same bytes differ: a fresh nonce each time.
    EXPECT_NE(seal_shared(), file);
}

TEST_F(Sealed, EnvelopeEdits) {
    using Edit = std::function<void(Json&)>;
    const SigningKey outsider = new_signing_key();
    // Signs an edited envelope again over the header, a newline and the raw sealed bytes, not
    // their base64 text. With the signature valid once more, a refusal has to come from the names
    // or the decryption. The field "v" is not part of the signed message.
    auto resign = [&](Json& e, const SigningKey& by) {
        SealedFile f{e["kind"], e["id"], e["key"], vault_base64_decode(e["data"].get<std::string>()).value(), {}};
        const std::string header = sealed_header(f.kind, f.id, f.key_name);
        Bytes message(header.begin(), header.end());
        message.push_back('\n');
        message.insert(message.end(), f.sealed.begin(), f.sealed.end());
        e["sig"] = base64_encode(sign_detached(by, message));
    };
    struct Row {
        const char* name;
        Edit edit;
        std::string want;
    };
    // The rows expecting `damaged` break the form of the envelope: a missing field, a wrong length
    // or bad base64. The rows expecting `untrusted` are well formed but fail on the signature or
    // on a name the reader did not ask for.
    const Row rows[] = {
        {"v 2 is not checked", [](Json& e) { e["v"] = 2; }, plain},
        {"v missing is not checked", [](Json& e) { e.erase("v"); }, plain},
        {"one base64 character of data changed", [](Json& e) {
             std::string d = e["data"];
             // The character is sure to change yet stays in the base64 alphabet, so the text still
             // decodes and the edit is caught by the signature, not by the parser.
             d[10] = d[10] == 'A' ? 'B' : 'A';
             e["data"] = d;
         }, untrusted},
        {"data not base64", [](Json& e) { e["data"] = "**"; }, damaged},
        {"sig of 63 bytes", [](Json& e) { e["sig"] = base64_encode(Bytes(63, 1)); }, damaged},
        {"sig missing", [](Json& e) { e.erase("sig"); }, damaged},
        {"kind changed", [&](Json& e) { e["kind"] = "template"; resign(e, *keys->signing); }, untrusted},
        {"signed by a key the vault does not list", [&](Json& e) { resign(e, outsider); }, untrusted},
        // A writer holding the signing key cannot relabel an item: the key name is in the
        // associated data and must be the one the reader expects.
        {"key name changed and re-signed", [&](Json& e) { e["key"] = "issuer:a"; resign(e, *keys->signing); }, untrusted},
        {"not an object", [](Json& e) { e = Json::array(); }, damaged},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a new sealing, so edits do not add up.
        Json e = Json::parse(seal_shared());
        r.edit(e);
        const std::string text = json::dump_compact(e);
        EXPECT_EQ(open(Bytes(text.begin(), text.end())), r.want);
    }
}

// Every single flipped bit and every cut is refused with one of the two sentences; none releases
// anything, except a flip in the unchecked "v" (its name or its value).
TEST_F(Sealed, EveryFlippedBitAndEveryCut) {
    const Bytes file = seal_shared();
    const std::string text = bytes_text(file);
    // The match starts at the opening quote, so adding 1 gives the letter v, and 3 more steps over
    // the closing quote and the colon to the digit.
    const std::size_t v_name_at = text.find(R"("v":1)") + 1, v_value_at = v_name_at + 3;
    std::size_t opened = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes changed = file;
            changed[i] ^= static_cast<std::uint8_t>(1 << bit);
            const std::string answer = open(changed);
            if (answer == plain) {
                ++opened;
                EXPECT_TRUE(i == v_name_at || i == v_value_at) << "byte " << i << " bit " << bit;
                continue;
            }
            EXPECT_TRUE(answer == untrusted || answer == damaged) << "byte " << i << " bit " << bit << ": " << answer;
        }
    }
    // Two unchecked bytes of eight bits each give at most 16 flips that may open. It is an upper
    // limit because some of them break the JSON: flipping bit 6 of the digit 1 gives the letter q.
    EXPECT_LE(opened, 16u);
    // Starts with the empty file and ends one byte short of the whole.
    for (std::size_t length = 0; length < file.size(); ++length) {
        const std::string answer = open(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
        EXPECT_TRUE(answer == untrusted || answer == damaged) << "cut at " << length << ": " << answer;
    }
}

TEST_F(Sealed, ReadersGetOnlyTheItemTheyAskedFor) {
    const Bytes issuer_a = seal("data", "issuer:a", "issuer:a", keys->issuer_keys.at("a"));
    const Bytes template_x = seal("template", "tpl-x", "shared", keys->shared);
    // An editor who holds the shared key and a signing key but not issuer b's key.
    auto editor = make_vault_keys({"a"});
    editor->shared = SecretBytes::copy_of(keys->shared.view());
    // Removes the editor's own key for issuer a as well. With a different key in its place the
    // answer would be about trust, while the row on a missing key expects the sentence about
    // access.
    editor->issuer_keys.clear();
    struct Row {
        const char* name;
        const Bytes* file;
        SealedItem want;
        const SignInState* reader;
        std::string answer;
    };
    // `want` is what the reader asks for and may differ from what the envelope says. The last
    // row's reader is a static object because its address must outlive the lambda that returns it.
    const Row rows[] = {
        {"issuer part as asked", &issuer_a, {"data", "issuer:a", "issuer:a", "An issuer's data file"}, keys.get(), plain},
        {"issuer part moved to issuer b's name", &issuer_a, {"data", "issuer:b", "issuer:b", "An issuer's data file"},
         keys.get(), "An issuer's data file was changed outside the app, so it is not trusted."},
        {"template renamed to another id", &template_x, {"template", "tpl-y", "shared", "A template"}, keys.get(),
         "A template was changed outside the app, so it is not trusted."},
        {"template read as a data part", &template_x, {"data", "shared", "shared", label}, keys.get(), untrusted},
        {"issuer part without its key", &issuer_a, {"data", "issuer:a", "issuer:a", "An issuer's data file"},
         editor.get(), "You don't have access to an issuer's data file."},
        {"template without the shared key", &template_x, {"template", "tpl-x", "shared", "A template"},
         [] { static SignInState nobody; return &nobody; }(), "You don't have access to a template."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(open(*r.file, r.want, *r.reader), r.answer);
    }
}

// A data part sealed under "shared" but named as issuer a's part: whoever holds the shared and
// signing keys could otherwise overwrite issuer a's data without issuer a's key.
TEST_F(Sealed, APartUnderTheWrongKeyNameIsRefused) {
    // This envelope is consistent in itself: the signature is valid and the reader holds the key
    // that decrypts it. Only the key name the reader expects for this part, "issuer:a", gives it
    // away.
    const Bytes forged = seal("data", "issuer:a", "shared", keys->shared);
    EXPECT_EQ(open(forged, {"data", "issuer:a", "issuer:a", "An issuer's data file"}, *keys),
              "An issuer's data file was changed outside the app, so it is not trusted.");
}

TEST_F(Sealed, DuringAKeyChangeBothKeysOpen) {
    keys->next_keys.emplace("shared", SecretBytes::random(32));
    // Sealed with the current key, while the next file uses the pending one. Both envelopes carry
    // the key name "shared", so the name cannot tell a reader which of the two applies.
    const Bytes old_file = seal_shared();
    const Bytes new_file = seal("data", "shared", "shared", *signin_key(*keys, "shared"));
    EXPECT_EQ(open(old_file), plain);
    EXPECT_EQ(open(new_file), plain);
    // Sealing prefers the pending key.
    EXPECT_EQ(signin_key(*keys, "shared"), &keys->next_keys.at("shared"));
    // Once the old key is gone, only files under the new one open.
    auto after = make_vault_keys({});
    // The pending key becomes the only shared key here. The old file still has an accepted
    // signature, so its refusal comes from decryption, and since a shared key is present the
    // answer is `untrusted`, not a lack of access.
    after->shared = SecretBytes::copy_of(keys->next_keys.at("shared").view());
    EXPECT_EQ(open(new_file, shared_part, *after), plain);
    EXPECT_EQ(open(old_file, shared_part, *after), untrusted);
}

TEST(Aead, OpenRefusals) {
    const SecretBytes key = SecretBytes::random(32);
    const Bytes sealed = aead_seal(key, as_view("ad"), as_view("secret"));
    EXPECT_EQ(bytes_text(aead_open(key, sealed, as_view("ad")).value()), "secret");
    struct Row {
        const char* name;
        Bytes sealed;
        std::string ad;
        std::string want;
    };
    Bytes flipped = sealed;
    flipped.back() ^= 1;
    // The first two rows sit on either side of the length limit: 39 bytes are refused for their
    // size, while 40 pass that check and fail in decryption. The other two change one letter of
    // the associated data or one bit of the last byte.
    const Row rows[] = {
        {"39 bytes", Bytes(39, 0), "ad", "The data is damaged (too short)."},
        {"40 zero bytes", Bytes(40, 0), "ad", "Could not decrypt."},
        {"other associated data", sealed, "ae", "Could not decrypt."},
        {"tag flipped", flipped, "ad", "Could not decrypt."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto opened = aead_open(key, r.sealed, as_view(r.ad));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, r.want);
    }
}

}  // namespace
}  // namespace tarnwick::vault

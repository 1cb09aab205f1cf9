// Sealed files as they come from disk: the envelope reader (its fast path for the form we write
// and the general JSON path), the signature check and the opener. A file the reader accepts is
// also signed again with the fixed signing key, so the fuzzer reaches decryption with any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "shared/json.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"

using namespace tarnwick;
using namespace tarnwick::vault;

namespace {

struct Fixed {
    SignInState state;
    SigningKey signer;
    std::vector<Bytes> verifying;
};

const Fixed& fixed() {
    static const Fixed keys = [] {
        Fixed k;
        k.state.shared = SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::shared_key_fill));
        k.state.issuer_keys.emplace("a", SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::issuer_key_fill)));
        k.state.next_keys.emplace("shared", SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::next_shared_key_fill)));
        k.signer = signing_key_from_seed(fuzz::fixed_bytes(fuzz::signing_seed_fill));
        k.verifying = {k.signer.public_key};
        return k;
    }();
    return keys;
}

constexpr std::string_view label = "The shared data file";

// The plaintext must come back unchanged through a fresh seal of the same item.
void check_round_trip(const SealedFile& file, const Bytes& plain) {
    const SecretBytes* key = nullptr;
    for (const SecretBytes* candidate : candidate_keys(fixed().state, file.key_name)) key = candidate;
    if (!key) return;
    const Bytes again = seal_file(file.kind, file.id, file.key_name, *key, fixed().signer, plain);
    auto parsed = sealed_file_parse(again, label);
    fuzz::check(parsed.ok(), "a freshly sealed file does not parse");
    fuzz::check(parsed->kind == file.kind && parsed->id == file.id && parsed->key_name == file.key_name,
                "a freshly sealed file names another item");
    auto opened = sealed_file_open(*parsed, {file.kind, file.id, file.key_name, label}, fixed().state, fixed().verifying);
    fuzz::check(opened.ok() && *opened == plain, "a freshly sealed file does not open to its content");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    (void)aead_open(fixed().state.shared, input, as_view("shared::shared"));

    auto parsed = sealed_file_parse(input, label);
    if (!parsed) {
        fuzz::check(parsed.error().message == damaged_message(label), "a refused envelope has another sentence");
        return 0;
    }
    SealedFile file = std::move(*parsed);
    fuzz::check(file.signature.size() == signature_bytes, "an accepted envelope has a signature of another size");

    // The reader's fast path for the written form must read exactly what a JSON reader reads.
    const Json envelope = Json::parse(data, data + size, nullptr, false);
    fuzz::check(!envelope.is_discarded(), "an envelope that is not JSON was accepted");
    fuzz::check(json::json_get_str(envelope, "kind") == file.kind && json::json_get_str(envelope, "id") == file.id &&
                    json::json_get_str(envelope, "key") == file.key_name,
                "the envelope's names read differently as JSON");
    auto sealed_as_json = vault_base64_decode(json::json_get_str(envelope, "data"));
    fuzz::check(sealed_as_json.ok() && *sealed_as_json == file.sealed, "the sealed bytes read differently as JSON");
    const SealedItem expected{file.kind, file.id, file.key_name, label};

    auto opened = sealed_file_open(file, expected, fixed().state, fixed().verifying);
    if (opened) check_round_trip(file, *opened);

    // Any other item name is refused before any key is tried.
    const std::string other_id = file.id + "x";
    auto wrong = sealed_file_open(file, {file.kind, other_id, file.key_name, label}, fixed().state, fixed().verifying);
    fuzz::check(!wrong.ok() && wrong.error().message == untrusted_message(label), "a file opened as another item");

    // Signed again by the fixed key: the opener now runs on whatever the sealed bytes are.
    Bytes message;
    const std::string header = sealed_header(file.kind, file.id, file.key_name);
    message.insert(message.end(), header.begin(), header.end());
    message.push_back('\n');
    message.insert(message.end(), file.sealed.begin(), file.sealed.end());
    file.signature = sign_detached(fixed().signer, message);
    fuzz::check(sealed_file_signature_ok(file, fixed().verifying), "a signature made here does not verify");
    auto resigned = sealed_file_open(file, expected, fixed().state, fixed().verifying);
    if (resigned) check_round_trip(file, *resigned);
    return 0;
}

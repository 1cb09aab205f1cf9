/*
 * Turns a plaintext item into an encrypted and signed JSON envelope, and such an envelope back
 * into the plaintext. Sealing encrypts first and then signs the encrypted bytes together with the
 * header, so both layers cover the same kind, id and key name. Reading takes two calls: parsing
 * only decodes the text, and nothing in its result is proven until opening compares the names,
 * checks the signature and tries the held keys. Code that parses without opening must check the
 * signature itself before it relies on a field.
 */
#include "vault/seal.hpp"

#include <optional>
#include <utility>

#include "shared/json.hpp"
#include "shared/text.hpp"
#include "vault/keys.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::vault {

namespace {

// 24 bytes of nonce and 16 of tag, 40 in all: the exact length of a sealed empty plaintext, and
// the least that can be opened.
constexpr std::size_t sealed_overhead_bytes = nonce_bytes + tag_bytes;

// Signing and verifying both build their message here, so a change to its form makes every
// existing signature fail. It takes the raw sealed bytes, not their base64.
Bytes signed_message(const SealedFile& file) {
    const std::string header = sealed_header(file.kind, file.id, file.key_name);
    Bytes message;
    message.reserve(header.size() + 1 + file.sealed.size());
    message.insert(message.end(), header.begin(), header.end());
    message.push_back('\n');
    message.insert(message.end(), file.sealed.begin(), file.sealed.end());
    return message;
}

// Touches only A to Z, so the bytes of a multi-byte UTF-8 letter pass unchanged and the locale
// plays no part.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Views into the text being parsed, without copies; they hold only while that text does.
struct EnvelopeTexts {
    std::string_view data, id, key, kind, sig;
};

// A JSON string at `at` without escapes, read as it stands. Texts checked as UTF-8 here (id, key
// name, kind) are then exactly what a JSON reader gives; the base64 fields need no such check,
// since any byte outside their alphabet makes them fail to decode either way.
std::optional<std::string_view> plain_string(std::string_view text, std::size_t& at, bool check_utf8) {
    // On failure `at` may already stand past the opening quote, so the caller must give up and not
    // try again from there.
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const std::size_t begin = ++at;
    const std::size_t end = text.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = text.substr(begin, end - begin);
    // After a backslash, the quote found above may be an escaped one and the value would need
    // decoding; that is left to the general reader.
    if (value.find('\\') != std::string_view::npos) return std::nullopt;
    at = end + 1;
    if (check_utf8) {
        // JSON forbids unescaped control characters in a string. Accepting one here would let
        // through a text that the general reader refuses.
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (!text::is_valid_utf8(value)) return std::nullopt;
    }
    return value;
}

// `at` moves only over text that matched, so it never passes the end and substr cannot throw. A
// text that ends early yields a shorter piece, which compares unequal.
bool literal(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

// The envelope exactly as `seal_file` writes it, read without building a JSON value (the data
// of a large item is megabytes). Any other shape gives nothing, and the general JSON reader then
// reads it; for every text accepted here that reader gives the same five texts.
std::optional<EnvelopeTexts> read_written_form(std::string_view text) {
    EnvelopeTexts out;
    std::size_t at = 0;
    struct Field {
        std::string_view name;
        std::string_view* into;
        bool is_text;
    };
    // Each name carries the punctuation before it, so matching the names in turn also checks the
    // order of the fields and the absence of white space. The texts must stay in step with the
    // ones `seal_file` writes, or its files take the slower reader.
    const Field fields[] = {{R"({"data":)", &out.data, false}, {R"(,"id":)", &out.id, true},
                            {R"(,"key":)", &out.key, true},    {R"(,"kind":)", &out.kind, true},
                            {R"(,"sig":)", &out.sig, false}};
    for (const auto& [name, into, is_text] : fields) {
        if (!literal(text, at, name)) return std::nullopt;
        auto value = plain_string(text, at, is_text);
        if (!value) return std::nullopt;
        *into = *value;
    }
    // Even a single line feed after the closing brace is refused here and goes to the general
    // reader.
    if (!literal(text, at, R"(,"v":1})") || at != text.size()) return std::nullopt;
    return out;
}

// Decrypts straight into the result type, so a plaintext wanted as SecretBytes never passes
// through an ordinary buffer.
template <class Out>
Result<Out> open_into(const SecretBytes& key, ByteView sealed, ByteView associated) {
    // Must come before the subtraction, which is unsigned: 39 bytes would wrap round to an
    // enormous size, while 40 give an empty plaintext.
    if (sealed.size() < sealed_overhead_bytes) return fail(std::string(msg::data_too_short));
    Out plain(sealed.size() - sealed_overhead_bytes);
    // The tag travels at the end of the ciphertext: of 100 sealed bytes, 24 are the nonce, 76 go
    // in here and 60 come out.
    if (!xchacha_decrypt(key, sealed.first(nonce_bytes), associated, sealed.subspan(nonce_bytes),
                         std::span<std::uint8_t>(plain.data(), plain.size())))
        return fail(std::string(msg::could_not_decrypt));
    return plain;
}

}  // namespace

std::string damaged_message(std::string_view label) { return std::string(label) + " is damaged."; }

std::string untrusted_message(std::string_view label) {
    return std::string(label) + " was changed outside the app, so it is not trusted.";
}

// The label stands in mid-sentence here, so all of it is lowered, not only its first letter: "A
// template" gives "You don't have access to a template."
std::string no_access_message(std::string_view label) { return "You don't have access to " + lower_ascii(label) + "."; }

// Nonce, ciphertext and tag share one buffer, and the nonce must be drawn before the encryption
// reads it. Sealing the same plaintext twice gives different bytes.
Bytes aead_seal(const SecretBytes& key, ByteView associated, ByteView plain) {
    Bytes sealed(sealed_overhead_bytes + plain.size());
    const std::span<std::uint8_t> out(sealed);
    random_bytes(out.first(nonce_bytes));
    xchacha_encrypt(key, out.first(nonce_bytes), associated, plain, out.subspan(nonce_bytes));
    return sealed;
}

Result<Bytes> aead_open(const SecretBytes& key, ByteView sealed, ByteView associated) {
    return open_into<Bytes>(key, sealed, associated);
}

Result<SecretBytes> aead_open_secret(const SecretBytes& key, ByteView sealed, ByteView associated) {
    return open_into<SecretBytes>(key, sealed, associated);
}

// Both the associated data and the signed message contain this text, so another separator or order
// would make existing files fail to verify and to decrypt.
std::string sealed_header(std::string_view kind, std::string_view id, std::string_view key_name) {
    std::string header;
    header.reserve(kind.size() + id.size() + key_name.size() + 2);
    header.append(kind).append(":").append(id).append(":").append(key_name);
    return header;
}

Bytes seal_file(std::string_view kind, std::string_view id, std::string_view key_name, const SecretBytes& data_key,
                const SigningKey& signer, ByteView plain) {
    // Starts with empty sealed bytes and signature, filled in that order because the signature
    // covers the sealed bytes.
    SealedFile file{std::string(kind), std::string(id), std::string(key_name), {}, {}};
    file.sealed = aead_seal(data_key, as_view(sealed_header(kind, id, key_name)), plain);
    file.signature = sign_detached(signer, signed_message(file));
    // Written by hand: the sealed bytes may be megabytes and their base64 needs no escaping; the
    // short texts go through the JSON writer. Keys in byte-wise order, no white space.
    const std::string data = base64_encode(file.sealed);
    // dump_compact puts the quotes around id, key and kind itself; for "data" and "sig" they are
    // part of the literals.
    const std::string rest = R"(","id":)" + json::dump_compact(Json(file.id)) + R"(,"key":)" +
                             json::dump_compact(Json(file.key_name)) + R"(,"kind":)" + json::dump_compact(Json(file.kind)) +
                             R"(,"sig":")" + base64_encode(file.signature) + R"(","v":1})";
    constexpr std::string_view start = R"({"data":")";
    Bytes out;
    // The exact final size, so a large envelope is not moved while it is put together.
    out.reserve(start.size() + data.size() + rest.size());
    for (std::string_view piece : {start, std::string_view(data), std::string_view(rest)})
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

Result<SealedFile> sealed_file_parse(ByteView file, std::string_view label) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    SealedFile out;
    // Declared outside the branches because the views below point into these two strings when the
    // general reader was used, and must stay valid until the base64 is decoded.
    std::string data, sig;
    std::string_view data_text, sig_text;
    if (auto written = read_written_form(text)) {
        out.kind = written->kind;
        out.id = written->id;
        out.key_name = written->key;
        data_text = written->data;
        sig_text = written->sig;
    } else {
        // With exceptions turned off, a text that is not JSON comes back as a discarded value.
        const Json envelope = Json::parse(file.begin(), file.end(), nullptr, false);
        if (envelope.is_discarded()) return fail(damaged_message(label));
        out.kind = json::json_get_str(envelope, "kind");
        out.id = json::json_get_str(envelope, "id");
        out.key_name = json::json_get_str(envelope, "key");
        data = json::json_get_str(envelope, "data");
        sig = json::json_get_str(envelope, "sig");
        data_text = data;
        sig_text = sig;
    }
    auto sealed = vault_base64_decode(data_text);
    if (!sealed) return fail(damaged_message(label));
    auto signature = vault_base64_decode(sig_text);
    // The length is settled here, so a parsed file carries a signature of the full 64 bytes into
    // verification.
    if (!signature || signature->size() != signature_bytes) return fail(damaged_message(label));
    out.sealed = std::move(*sealed);
    out.signature = std::move(*signature);
    return out;
}

// One matching key is enough, and an empty list confirms nothing. The message is built once for
// all the keys, as it copies the whole sealed content.
bool sealed_file_signature_ok(const SealedFile& file, const std::vector<Bytes>& verifying_keys) {
    const Bytes message = signed_message(file);
    for (const Bytes& key : verifying_keys)
        if (verify_detached(key, file.signature, message)) return true;
    return false;
}

Result<Bytes> sealed_file_open(const SealedFile& file, const SealedItem& expected, const SignInState& state,
                               const std::vector<Bytes>& verifying_keys) {
    // The cheap comparisons run first and spare the signature check on a mismatch. All of this
    // precedes the key lookup, so a changed file is reported as untrusted even to a person without
    // its key.
    if (file.kind != expected.kind || file.id != expected.id || file.key_name != expected.key_name ||
        !sealed_file_signature_ok(file, verifying_keys))
        return fail(untrusted_message(expected.label));
    const auto candidates = candidate_keys(state, file.key_name);
    if (candidates.empty()) return fail(no_access_message(expected.label));
    const std::string header = sealed_header(file.kind, file.id, file.key_name);
    // A key that does not fit fails on the tag, so the next one is tried; only when none opens the
    // file is it refused.
    for (const SecretBytes* key : candidates)
        if (auto plain = aead_open(*key, file.sealed, as_view(header))) return plain;
    return fail(untrusted_message(expected.label));
}

}  // namespace tarnwick::vault

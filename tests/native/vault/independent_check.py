#!/usr/bin/env python3
"""A second implementation of the vault's formats, sharing no code with the program: the
envelope of sealed files, vault.json with its signature, keyrings and grants, and the activity
log. The primitives come from the system's libsodium and libargon2 through ctypes; every byte
layout around them is written here again from the format's description.

Reads one JSON request on standard input and writes one JSON answer on standard output."""

import base64
import ctypes
import hashlib
import json
import os
import sys

sodium = ctypes.CDLL("libsodium.so.23")
argon2 = ctypes.CDLL("libargon2.so.1")
if sodium.sodium_init() < 0:
    raise SystemExit("libsodium could not be initialised")

u8p = ctypes.c_char_p
ull = ctypes.c_ulonglong
sodium.crypto_sign_seed_keypair.argtypes = [u8p, u8p, u8p]
sodium.crypto_sign_detached.argtypes = [u8p, ctypes.c_void_p, u8p, ull, u8p]
sodium.crypto_sign_verify_detached.argtypes = [u8p, u8p, ull, u8p]
sodium.crypto_aead_xchacha20poly1305_ietf_encrypt.argtypes = [u8p, ctypes.c_void_p, u8p, ull, u8p, ull,
                                                              ctypes.c_void_p, u8p, u8p]
sodium.crypto_aead_xchacha20poly1305_ietf_decrypt.argtypes = [u8p, ctypes.c_void_p, ctypes.c_void_p, u8p, ull,
                                                              u8p, ull, u8p, u8p]
sodium.crypto_box_seal.argtypes = [u8p, u8p, ull, u8p]
sodium.crypto_box_seal_open.argtypes = [u8p, u8p, ull, u8p, u8p]
sodium.crypto_scalarmult_base.argtypes = [u8p, u8p]
argon2.argon2id_hash_raw.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32, u8p, ctypes.c_size_t,
                                     u8p, ctypes.c_size_t, u8p, ctypes.c_size_t]


def b64(data):
    return base64.b64encode(data).decode()


def unb64(text):
    return base64.b64decode(text.encode(), validate=True)


def canonical(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)


# --- primitives -----------------------------------------------------------------------------

def ed25519_keypair(seed):
    pk, sk = ctypes.create_string_buffer(32), ctypes.create_string_buffer(64)
    sodium.crypto_sign_seed_keypair(pk, sk, seed)
    return pk.raw, sk.raw


def sign(seed, message):
    _, sk = ed25519_keypair(seed)
    sig = ctypes.create_string_buffer(64)
    sodium.crypto_sign_detached(sig, None, message, len(message), sk)
    return sig.raw


def verify(public, signature, message):
    return len(signature) == 64 and sodium.crypto_sign_verify_detached(signature, message, len(message), public) == 0


def x25519_public(secret):
    out = ctypes.create_string_buffer(32)
    sodium.crypto_scalarmult_base(out, secret)
    return out.raw


def aead_seal(key, ad, plain):
    nonce = os.urandom(24)
    out = ctypes.create_string_buffer(len(plain) + 16)
    sodium.crypto_aead_xchacha20poly1305_ietf_encrypt(out, None, plain, len(plain), ad, len(ad), None, nonce, key)
    return nonce + out.raw


def aead_open(key, ad, sealed):
    if len(sealed) < 40:
        return None
    out = ctypes.create_string_buffer(max(len(sealed) - 40, 1))
    ok = sodium.crypto_aead_xchacha20poly1305_ietf_decrypt(out, None, None, sealed[24:], len(sealed) - 24, ad, len(ad),
                                                           sealed[:24], key)
    return out.raw[:len(sealed) - 40] if ok == 0 else None


def box_seal(public, content):
    out = ctypes.create_string_buffer(len(content) + 48)
    sodium.crypto_box_seal(out, content, len(content), public)
    return out.raw


def box_open(secret, box):
    if len(box) < 48:
        return None
    out = ctypes.create_string_buffer(max(len(box) - 48, 1))
    ok = sodium.crypto_box_seal_open(out, box, len(box), x25519_public(secret), secret)
    return out.raw[:len(box) - 48] if ok == 0 else None


def argon2id(password, salt, m, t, p):
    """Always the reference implementation, memory in KiB: the program runs most settings through
    libsodium (memory in bytes), so the two must agree."""
    out = ctypes.create_string_buffer(32)
    if argon2.argon2id_hash_raw(t, m, p, password, len(password), salt, len(salt), out, 32) != 0:
        raise SystemExit("argon2id_hash_raw failed")
    return out.raw


# --- sealed files ---------------------------------------------------------------------------

def header(kind, item_id, key_name):
    return f"{kind}:{item_id}:{key_name}".encode()


def seal_envelope(r):
    kind, item_id, key_name = r["kind"], r["id"], r["key"]
    sealed = aead_seal(unb64(r["data_key"]), header(kind, item_id, key_name), unb64(r["plain"]))
    signature = sign(unb64(r["seed"]), header(kind, item_id, key_name) + b"\n" + sealed)
    envelope = {"data": b64(sealed), "id": item_id, "key": key_name, "kind": kind, "sig": b64(signature), "v": 1}
    return {"file": canonical(envelope)}


def open_envelope(r):
    try:
        e = json.loads(r["file"])
        sealed, signature = unb64(e["data"]), unb64(e["sig"])
    except (ValueError, KeyError, TypeError):
        return {"refused": "damaged"}
    if (e.get("kind"), e.get("id"), e.get("key")) != (r["kind"], r["id"], r["key"]):
        return {"refused": "not the item asked for"}
    message = header(e["kind"], e["id"], e["key"]) + b"\n" + sealed
    if not any(verify(unb64(k), signature, message) for k in r["verify_keys"]):
        return {"refused": "signature"}
    plain = aead_open(unb64(r["data_key"]), header(e["kind"], e["id"], e["key"]), sealed)
    return {"plain": b64(plain)} if plain is not None else {"refused": "decryption"}


# --- vault.json -----------------------------------------------------------------------------

def signed_form(vault):
    form = json.loads(json.dumps(vault))
    form.pop("signature", None)
    for person in form.get("people", []):
        for key in ("salt", "keyring", "mustChange"):
            person.pop(key, None)
    for key in ("salt", "keyring"):
        form.get("recovery", {}).pop(key, None)
    return form


def keyring(password_key, person_id, secret, admin_pub):
    text = canonical({"adminPub": b64(admin_pub), "secret": b64(secret)}).encode()
    return aead_seal(password_key, b"keyring:" + person_id.encode(), text)


def make_vault(r):
    kdf = r["kdf"]
    shared, signing_seed, admin_seed = os.urandom(32), os.urandom(32), os.urandom(32)
    audit_secret = os.urandom(32)
    issuer_keys = {i: os.urandom(32) for i in r["issuers"]}
    admin_pub, _ = ed25519_keypair(admin_seed)
    signing_pub, _ = ed25519_keypair(signing_seed)
    audit_pub = x25519_public(audit_secret)

    def entry(person_id, name, role, issuers, password):
        secret, salt = os.urandom(32), os.urandom(16)
        public = x25519_public(secret)
        password_key = argon2id(password.encode(), salt, kdf["m"], kdf["t"], kdf["p"])
        grants = {"shared": b64(box_seal(public, shared))}
        for issuer, key in issuer_keys.items():
            if issuers == "all" or issuer in issuers:
                grants["issuer:" + issuer] = b64(box_seal(public, key))
        if role != "viewer":
            grants["signing"] = b64(box_seal(public, signing_seed))
        if role == "admin":
            grants["audit"] = b64(box_seal(public, audit_secret))
            grants["admin"] = b64(box_seal(public, admin_seed))
        rights = {k: role == "admin" for k in ("deleteInvoices", "editIssued", "manageClients", "manageIssuers",
                                               "manageTemplates", "manageMedia", "exportData", "sendInvoices")}
        made = {"id": person_id, "name": name, "role": role, "issuers": issuers, "rights": rights,
                "mustChange": False, "public": b64(public), "grants": grants, "salt": b64(salt),
                "keyring": b64(keyring(password_key, person_id, secret, admin_pub))}
        if person_id != "recovery":
            own = os.urandom(32)
            made["own"], made["ownEscrow"] = b64(box_seal(public, own)), b64(box_seal(audit_pub, own))
        return made

    people = [entry("p-" + os.urandom(6).hex(), p["name"], p["role"], p["issuers"], p["password"]) for p in r["people"]]
    vault = {"format": "tarnwick-vault", "version": 1, "workspace": os.urandom(16).hex(), "created": 1790000000,
             "kdf": dict(kdf, alg="argon2id"), "lockMinutes": 15, "adminChain": [{"pub": b64(admin_pub)}],
             "issuers": r["issuers"], "people": people,
             "recovery": entry("recovery", "Recovery key", "admin", "all", r["recovery_password"]),
             "public": {"admin": b64(admin_pub), "audit": b64(audit_pub), "signing": b64(signing_pub)}}
    vault["signature"] = b64(sign(admin_seed, canonical(signed_form(vault)).encode()))
    with open(os.path.join(r["folder"], "vault.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(vault, sort_keys=True, indent=2, ensure_ascii=False))
    return {"ids": [p["id"] for p in people], "shared": b64(shared), "audit_secret": b64(audit_secret),
            "signing_seed": b64(signing_seed)}


def check_vault(r):
    """Signs in as the Python side understands it: keyring, chain of one link, signature, shared grant."""
    with open(os.path.join(r["folder"], "vault.json"), encoding="utf-8") as f:
        vault = json.load(f)
    person = vault["recovery"] if r["person"] == "recovery" else next(
        (p for p in vault["people"] if p["id"] == r["person"]), None)
    if person is None:
        return {"refused": "unknown person"}
    kdf = vault["kdf"]
    password_key = argon2id(r["password"].encode(), unb64(person["salt"]), kdf["m"], kdf["t"], kdf["p"])
    opened = aead_open(password_key, b"keyring:" + r["person"].encode(), unb64(person["keyring"]))
    if opened is None:
        return {"refused": "wrong password"}
    ring = json.loads(opened)
    admin_pub = unb64(ring["adminPub"])
    if vault["adminChain"][-1]["pub"] != ring["adminPub"] or vault["public"]["admin"] != ring["adminPub"]:
        return {"refused": "admin chain"}
    if not verify(admin_pub, unb64(vault["signature"]), canonical(signed_form(vault)).encode()):
        return {"refused": "signature"}
    shared = box_open(unb64(ring["secret"]), unb64(person["grants"]["shared"]))
    return {"shared": b64(shared)} if shared is not None else {"refused": "grant"}


# --- activity log ---------------------------------------------------------------------------

def read_log(r):
    path = os.path.join(r["folder"], "log", "audit.log")
    secret = unb64(r["audit_secret"])
    entries, prev, seq, chain_ok = [], "0" * 64, 0, True
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line.strip():
                continue
            parsed = json.loads(line)
            chain_ok = chain_ok and parsed["seq"] == seq + 1 and parsed["prev"] == prev
            seq, prev = parsed["seq"], hashlib.sha256(line.encode()).hexdigest()
            content = box_open(secret, unb64(parsed["box"]))
            entries.append(json.loads(content) if content is not None else None)
    return {"entries": entries, "chain_ok": chain_ok}


def append_log(r):
    path = os.path.join(r["folder"], "log", "audit.log")
    lines = [l for l in open(path, encoding="utf-8").read().split("\n") if l.strip()]
    last = lines[-1]
    box = box_seal(unb64(r["audit_public"]), canonical(r["entry"]).encode())
    line = canonical({"box": b64(box), "prev": hashlib.sha256(last.encode()).hexdigest(),
                      "seq": json.loads(last)["seq"] + 1})
    with open(path, "a", encoding="utf-8") as f:
        f.write(line + "\n")
    return {}


OPERATIONS = {
    "argon2id": lambda r: {"key": b64(argon2id(r["password"].encode(), unb64(r["salt"]), r["m"], r["t"], r["p"]))},
    "seal_envelope": seal_envelope,
    "open_envelope": open_envelope,
    "make_vault": make_vault,
    "check_vault": check_vault,
    "read_log": read_log,
    "append_log": append_log,
}

if __name__ == "__main__":
    request = json.load(sys.stdin)
    json.dump(OPERATIONS[request["op"]](request), sys.stdout)

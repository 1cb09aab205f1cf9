// The same password typed in another Unicode form (composed "ë" or "e" with a combining mark, as
// another keyboard or system sends it) was "Wrong password." (D38). Passwords are set and
// checked in NFC; one set before in another form still opens when typed as it was set.
#include <gtest/gtest.h>

#include "vault/keys.hpp"
#include "vault/own_password.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

const std::string composed = "Zo\xC3\xAB-secret";       // "Zoë-secret", ë as one character
const std::string decomposed = "Zoe\xCC\x88-secret";    // the same, e followed by U+0308

class PasswordForms : public ::testing::Test {
protected:
    TempFolder tmp;

    TestVault vault_with_password(const std::string& password) {
        return make_test_vault(tmp / "data", {{"Ann", "admin", "all", nullptr, "ann-password"},
                                              {"Zoe", "editor", Json::array({"a"}), nullptr, password}});
    }
    std::string sign_in(const TestVault& made, const std::string& password) {
        auto state = open_vault_keys(made.folder, made.id_of(1), password);
        return state ? "signed in" : state.error().message;
    }
};

TEST_F(PasswordForms, ADecomposedPasswordOpensAVaultSetComposed) {
    const TestVault made = vault_with_password(composed);
    EXPECT_EQ(sign_in(made, decomposed), "signed in");
    EXPECT_EQ(sign_in(made, composed), "signed in");
    EXPECT_EQ(sign_in(made, "Zoe-secret"), "Wrong password.");
}

TEST_F(PasswordForms, APasswordSetDecomposedOpensWhenTypedComposed) {
    const TestVault made = vault_with_password(decomposed);
    EXPECT_EQ(sign_in(made, composed), "signed in");
    EXPECT_EQ(sign_in(made, decomposed), "signed in");
}

// A keyring wrapped under the decomposed bytes, as before passwords were normalised: the text
// typed as it was set still opens it.
TEST_F(PasswordForms, AKeyringFromBeforeNormalisingStillOpensAsTyped) {
    TestVault made = vault_with_password(composed);
    auto zoe = open_vault_keys(made.folder, made.id_of(1), composed);
    ASSERT_TRUE(zoe);
    Json vault = load_vault(made.folder).value();
    Json& entry = *find_person_entry(vault, made.id_of(1));
    const Bytes salt = vault_base64_decode(json::json_get_str(entry, "salt")).value();
    auto old_key = derive_password_key(decomposed, salt, tiny_kdf());
    ASSERT_TRUE(old_key);
    entry["keyring"] = base64_encode(wrap_keyring(*old_key, made.id_of(1), (*zoe)->person.secret.view(), made.keys->admin_pub));
    ASSERT_TRUE(save_vault(made.folder, vault));
    EXPECT_EQ(sign_in(made, decomposed), "signed in");
}

TEST_F(PasswordForms, ChangingOwnPasswordChecksAndSetsTheComposedForm) {
    const TestVault made = vault_with_password(composed);
    auto zoe = open_vault_keys(made.folder, made.id_of(1), composed);
    ASSERT_TRUE(zoe);
    auto changed = change_own_password(made.folder, **zoe, decomposed, "Caf\x65\xCC\x81-secret");
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_EQ(sign_in(made, "Caf\xC3\xA9-secret"), "signed in");
    EXPECT_EQ(change_own_password(made.folder, **zoe, "Cafe-secret", "another-one").error().message,
              "The current password is not right.");
}

TEST(PasswordFormsOf, ComposedFirstThenAsTypedWhenItDiffers) {
    EXPECT_EQ(password_forms(composed), std::vector<std::string>{composed});
    EXPECT_EQ(password_forms(decomposed), (std::vector<std::string>{composed, decomposed}));
    const std::string not_utf8 = "pass\xFFword";
    EXPECT_EQ(password_forms(not_utf8), std::vector<std::string>{not_utf8});
    const std::string with_nul("pa\0ss-word", 10);
    EXPECT_EQ(password_forms(with_nul), std::vector<std::string>{with_nul});
}

}  // namespace
}  // namespace tarnwick::vault

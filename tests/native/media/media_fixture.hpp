// Builds media libraries for tests: pictures as bytes, images added the way the add command adds
// them (file first, then the index), and protected folders with people signed in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/media_id.hpp"
#include "media/media_paths.hpp"
#include "media/media_store.hpp"
#include "media/media_text.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::testing {

using media::MediaContext;
using media::MediaScope;

/// A small PNG-looking picture whose bytes carry `marker`, so each picture differs and can be
/// searched for on disk.
inline vault::Bytes picture(std::string_view marker) {
    std::string text("\x89PNG\r\n\x1a\n", 8);
    text += marker;
    return vault::Bytes(text.begin(), text.end());
}

/// The record the add command would make for these bytes in `scope`.
inline Json record_for(const vault::Bytes& bytes, const MediaScope& scope, std::string name) {
    const auto type = media::sniff_image_type(bytes);
    return Json{{"added", 1790000000},
                {"by", Json{{"id", scope.person.value_or("")}, {"name", ""}}},
                {"ext", std::string(type->ext)},
                {"h", 0},
                {"id", media::media_content_id(bytes, scope)},
                {"name", std::move(name)},
                {"size", bytes.size()},
                {"tags", Json::array()},
                {"type", std::string(type->mime)},
                {"w", 0}};
}

/// Writes the picture and appends its record to the scope's index; the record, or the first
/// failure's sentence as the test's failure.
inline Json add_image(const MediaContext& context, const MediaScope& scope, const vault::Bytes& bytes,
                      std::string name) {
    Json record = record_for(bytes, scope, std::move(name));
    auto written = media::media_write_image(context, record, scope, bytes);
    EXPECT_TRUE(written) << written.error().message;
    auto records = media::media_load_index(context, scope);
    EXPECT_TRUE(records) << records.error().message;
    if (!records) return record;
    records->push_back(record);
    auto saved = media::media_save_index(context, scope, *records, "");
    EXPECT_TRUE(saved) << saved.error().message;
    return record;
}

inline std::string error_of(const auto& result) { return result ? std::string("ok") : result.error().message; }

/// People for media tests: Ann the admin, Ed an editor, Ned an editor whose manageMedia is taken
/// away, Vi a viewer.
inline std::vector<TestPerson> media_people() {
    return {{"Ann", "admin", "all", nullptr, "ann-password"},
            {"Ed", "editor", "all", nullptr, "ed-password"},
            {"Ned", "editor", "all", Json{{"manageMedia", false}}, "ned-password"},
            {"Vi", "viewer", "all", nullptr, "vi-password"}};
}

/// A protected folder with `media_people` and one signed-in state per person.
struct ProtectedLibrary {
    explicit ProtectedLibrary(const fs::path& folder) : made(make_test_vault(folder, media_people())) {
        const char* passwords[] = {"ann-password", "ed-password", "ned-password", "vi-password"};
        for (std::size_t i = 0; i < 4; ++i) {
            auto state = vault::open_vault_keys(folder, made.id_of(i), passwords[i]);
            if (!state) throw std::runtime_error(state.error().message);
            states.push_back(std::move(*state));
        }
    }
    MediaContext as(std::size_t person) const { return {made.folder, states.at(person).get()}; }
    MediaScope own(std::size_t person) const { return MediaScope::own(made.id_of(person)); }

    TestVault made;
    std::vector<vault::SignInStatePtr> states;
    static constexpr std::size_t ann = 0, ed = 1, ned = 2, vi = 3;
};

}  // namespace tarnwick::testing

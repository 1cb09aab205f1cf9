/*
 * Turns page requests into changes of the media index and its files. A change finds or builds a
 * record, asks `check_media_change` for the right, loads the scope's index, writes the picture
 * where one is needed and saves the index; the answer is then paired with an activity entry for
 * the caller to log. Pictures are written before the index that lists them, and files are deleted
 * after the index that drops them, so a failure in between leaves a file without a record, not a
 * record without a file. Nothing here takes a lock, so each load and its save belong together only
 * while the caller holds the media lock.
 */
#include "media/media_commands.hpp"

#include "media/media_id.hpp"
#include "media/media_text.hpp"
#include "vault/json_numbers.hpp"
#include "vault/rights.hpp"

namespace tarnwick::media {

namespace {

// A side the page reports. A missing key or a value `is_non_negative_integer` refuses gives 0
// instead of an error, and larger values are cut: 250000 is stored as 100000.
std::uint64_t side_of(const Json& info, std::string_view key) {
    const auto found = info.find(key);
    if (found == info.end() || !vault::is_non_negative_integer(*found)) return 0;
    return std::min<std::uint64_t>(found->get<std::uint64_t>(), max_image_side);
}

// A member of an object, or null when `value` is no object or has no such key.
const Json& member(const Json& value, std::string_view key) {
    // Static because a reference to it leaves the function. A found member is a reference into
    // `value`, so it is valid only as long as `value` is.
    static const Json none;
    if (!value.is_object()) return none;
    const auto found = value.find(key);
    return found == value.end() ? none : *found;
}

// Without a sign-in state both fields are empty strings, so "by" has an "id" and a "name" there
// too.
Json author_of(const MediaContext& context) {
    if (context.state) return vault::signin_user(*context.state);
    return Json{{"id", ""}, {"name", ""}};
}

std::optional<MediaScope> own_scope(const MediaContext& context) { return own_media_scope(context.state); }

// `answer` must be an object, as `value` throws on anything else; an absent "private" counts as
// false.
MediaActivity activity_for(std::string action, const Json& answer) {
    const bool is_private = answer.value("private", false);
    const std::string id = json::json_get_str(answer, "id");
    return {std::move(action), is_private ? std::string() : json::json_get_str(answer, "name"),
            Json{{"id", id}, {"private", is_private}}};
}

MediaChange change(Json answer, std::string action) {
    // Built before the answer is moved into the result, because `activity_for` still reads it.
    MediaActivity activity = activity_for(std::move(action), answer);
    return {std::move(answer), std::move(activity)};
}

// Type and extension come from the sniffed content and the size from the byte count. What the page
// says about name, tags, sides and "from" is cleaned, cut or checked before it is stored.
Json make_record(std::span<const std::uint8_t> bytes, const ImageType& type, const std::string& id, const Json& info,
                 const MediaContext& context, std::uint64_t now) {
    const Json& given_name = member(info, "name");
    std::string name = clean_media_text(given_name.is_string() ? given_name.get<std::string>() : "", max_name_chars);
    // Covers a name that is missing, no string, or empty after cleaning: an id starting with
    // "3fa9c1d2" gives "Image 3fa9c1".
    if (name.empty()) name = "Image " + id.substr(0, 6);
    Json record{{"added", now},
                {"by", author_of(context)},
                {"ext", type.ext},
                {"h", side_of(info, "h")},
                {"id", id},
                {"name", std::move(name)},
                {"size", bytes.size()},
                {"tags", clean_media_tags(member(info, "tags"))},
                {"type", type.mime},
                {"w", side_of(info, "w")}};
    // Kept only when it has the form of a media id. Anything else leaves the key out and does not
    // fail the add; whether such an image exists is not looked up.
    if (const Json& from = member(info, "from"); from.is_string() && is_media_id(from.get<std::string>()))
        record["from"] = from;
    return record;
}

// Where a patch moves the image: nothing, or the scope it goes to.
Result<std::optional<MediaScope>> move_target(const MediaContext& context, const ScopedRecord& found,
                                              const Json& wants_private) {
    // An empty optional is a success that means "stay where it is"; only a failed Result is an
    // error.
    if (!wants_private.is_boolean()) return std::optional<MediaScope>();
    if (wants_private.get<bool>() && found.scope.is_shared()) {
        // The own scope is settled before the adder is compared, since that comparison reads
        // `context.state` and needs a sign-in.
        auto own = own_scope(context);
        if (!own) return fail(std::string(msg::private_needs_protection));
        if (json::json_get_str(member(found.record, "by"), "id") != context.state->id)
            return fail(std::string(msg::only_adder_private));
        return std::optional<MediaScope>(std::move(*own));
    }
    // `media_update_record` has checked the right for the scope the image is in now; entering the
    // shared library is a second right, checked here.
    if (!wants_private.get<bool>() && !found.scope.is_shared()) {
        if (auto allowed = check_media_change(context.state, MediaScope::shared()); !allowed) return allowed.error();
        return std::optional<MediaScope>(MediaScope::shared());
    }
    // The image is already where the patch wants it, such as "private": true for a private one, so
    // the other edits are saved in place.
    return std::optional<MediaScope>();
}

// The changed record in its new scope: the picture written there (unless that scope holds it
// already, whose record then wins), then taken out of the old scope with its files.
Result<Json> move_record(const MediaContext& context, const ScopedRecord& found, Json changed,
                         std::vector<Json> current, const MediaScope& target, std::string_view day) {
    // Read first, because the new id is computed from these bytes and the target scope, and the
    // same bytes are then written to the target.
    auto bytes = media_read_image(context, found);
    if (!bytes) return bytes.error();
    const std::string old_id = json::json_get_str(found.record, "id");
    const std::string new_id = media_content_id(*bytes, target);
    changed["id"] = new_id;
    auto target_index = media_load_index(context, target);
    if (!target_index) return target_index.error();
    // Stays empty unless the target already lists the picture. When it does, `changed` is not
    // used, so a name or tags from the same patch are dropped.
    std::optional<Json> result;
    for (const Json& record : *target_index)
        if (!result && json::json_get_str(record, "id") == new_id) result = record;
    // The target is completed before the source is touched, so an error in this block leaves the
    // image listed where it was. If only the source's save below fails, both scopes list it, and
    // repeating the move finds it in the target and just finishes the removal.
    if (!result) {
        if (auto written = media_write_image(context, changed, target, *bytes); !written) return written.error();
        target_index->push_back(changed);
        if (auto saved = media_save_index(context, target, *target_index, day); !saved) return saved.error();
        result = std::move(changed);
    }
    // `current` was loaded before the target index was saved but is not outdated by that, because
    // a move always joins two different scopes.
    if (auto saved = media_save_index(context, found.scope, remove_media_records(std::move(current), old_id), day);
        !saved)
        return saved.error();
    // `found.record` still has the old id, which names the files to remove; `changed` was given
    // the new one.
    media_delete_files(context, found.record);
    return media_record_json(*result, target);
}

}  // namespace

Result<MediaChange> media_add_record(const MediaContext& context, std::span<const std::uint8_t> bytes,
                                     const Json& info, std::string_view day, std::uint64_t now) {
    if (bytes.size() > max_image_bytes) return fail(std::string(msg::image_too_large));
    if (bytes.empty()) return fail(std::string(msg::file_empty));
    // The type is judged from the bytes, so nothing in `info` can influence it.
    const auto type = sniff_image_type(bytes);
    if (!type) return fail(std::string(msg::not_an_image));
    MediaScope scope = MediaScope::shared();
    // Only a boolean true asks for a private image; 1, "true" or a missing key compare unequal and
    // leave it shared.
    if (member(info, "private") == true) {
        auto own = own_scope(context);
        if (!own) return fail(std::string(msg::private_needs_protection));
        scope = std::move(*own);
    }
    if (auto allowed = check_media_change(context.state, scope); !allowed) return allowed.error();
    // Has to wait until the scope is settled, because the scope is part of what the id is computed
    // from.
    const std::string id = media_content_id(bytes, scope);
    auto index = media_load_index(context, scope);
    if (!index) return index.error();
    // The same bytes in the same scope give the same id, so a repeated upload ends here. The
    // stored record stays as it is, and the name and tags sent this time are ignored.
    for (const Json& record : *index) {
        if (json::json_get_str(record, "id") != id) continue;
        Json answer = media_record_json(record, scope);
        answer["existed"] = true;
        return MediaChange{std::move(answer), std::nullopt};
    }
    Json record = make_record(bytes, *type, id, info, context, now);
    if (auto written = media_write_image(context, record, scope, bytes); !written) return written.error();
    index->push_back(record);
    if (auto saved = media_save_index(context, scope, *index, day); !saved) return saved.error();
    return change(media_record_json(record, scope), "media.add");
}

Result<MediaChange> media_update_record(const MediaContext& context, std::string_view id, const Json& patch,
                                        std::string_view day) {
    auto found = find_media_record(context, id);
    if (!found) return found.error();
    if (auto allowed = check_media_change(context.state, found->scope); !allowed) return allowed.error();
    // Edits go to a copy, since `move_record` needs the stored record to read the picture and to
    // remove the files under the old id.
    Json changed = found->record;
    // An absent or mistyped name leaves the old one. A string that cleans to nothing is refused,
    // while adding makes up a name in that case.
    if (const Json& name = member(patch, "name"); name.is_string()) {
        std::string cleaned = clean_media_text(name.get<std::string>(), max_name_chars);
        if (cleaned.empty()) return fail(std::string(msg::name_needed));
        changed["name"] = std::move(cleaned);
    }
    // An array replaces the whole tag list; it is not merged with the old tags.
    if (const Json& tags = member(patch, "tags"); tags.is_array()) changed["tags"] = clean_media_tags(tags);
    const Json& wants_private = member(patch, "private");
    auto target = move_target(context, *found, wants_private);
    if (!target) return target.error();
    // Follows what the patch asks for, not whether the image moves: "private": true on an image
    // that is already private gives "media.private".
    const std::string action = !wants_private.is_boolean() ? "media.edit"
                               : wants_private.get<bool>() ? "media.private"
                                                           : "media.share";
    auto current = media_load_index(context, found->scope);
    if (!current) return current.error();
    // The Result was checked above, so this tests the optional inside it: a scope means a move,
    // none an edit in place.
    if (*target) {
        auto moved = move_record(context, *found, std::move(changed), std::move(*current), **target, day);
        if (!moved) return moved.error();
        return change(std::move(*moved), action);
    }
    // Overwritten in place, so the image keeps its position in the index.
    for (Json& record : *current)
        if (json::json_get_str(record, "id") == id) record = changed;
    if (auto saved = media_save_index(context, found->scope, *current, day); !saved) return saved.error();
    return change(media_record_json(changed, found->scope), action);
}

Result<MediaChange> media_delete_record(const MediaContext& context, std::string_view id, std::string_view day) {
    auto found = find_media_record(context, id);
    if (!found) return found.error();
    if (auto allowed = check_media_change(context.state, found->scope); !allowed) return allowed.error();
    auto index = media_load_index(context, found->scope);
    if (!index) return index.error();
    if (auto saved = media_save_index(context, found->scope, remove_media_records(std::move(*index), id), day); !saved)
        return saved.error();
    media_delete_files(context, found->record);
    // The record is answered as it was before deletion, so the activity entry can still carry its
    // name.
    return change(media_record_json(found->record, found->scope), "media.delete");
}

Result<vault::Bytes> media_thumb_read(const MediaContext& context, std::string_view id) {
    // The lookup comes first, so an id without a record ends with its error before a thumbnail is
    // read.
    auto found = find_media_record(context, id);
    if (!found) return found.error();
    return media_read_thumb(context, *found);
}

Result<void> media_thumb_store(const MediaContext& context, std::string_view id, std::span<const std::uint8_t> bytes) {
    // The limit itself is allowed: 524288 bytes pass, 524289 do not.
    if (bytes.empty() || bytes.size() > max_thumb_bytes) return fail(std::string(msg::thumb_too_large));
    const auto type = sniff_image_type(bytes);
    // Narrower than for pictures: a type `sniff_image_type` recognises but that is not one of
    // these three is refused as well.
    if (!type || (type->ext != "png" && type->ext != "jpg" && type->ext != "webp"))
        return fail(std::string(msg::thumb_wrong_type));
    auto found = find_media_record(context, id);
    if (!found) return found.error();
    return media_write_thumb(context, *found, bytes);
}

}  // namespace tarnwick::media

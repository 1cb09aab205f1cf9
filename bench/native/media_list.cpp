// Medians of listing a media library of 2,000 images (what media_list answers, as JSON text), in
// a plain and in a protected folder, beside a floor measured in the same run: reading the plain
// index file and parsing it. Prints; never passes or fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "media/media_id.hpp"
#include "media/media_paths.hpp"
#include "media/media_store.hpp"
#include "shared/files.hpp"
#include "shared/os.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"
#include "median.hpp"

namespace fs = std::filesystem;
using tarnwick::json::Json;
using tarnwick::bench::median_ms;
namespace media = tarnwick::media;

namespace {

constexpr int runs = 25;
constexpr int images = 2000;

// Records as the add command makes them, with names and tags of a usual length.
std::vector<Json> library() {
    // Record i differs from the others in its id, name, time added and size. The id is taken from
    // a short marker text such as "picture 7" rather than from real picture bytes, so no image
    // files are needed. Times added run one second apart, from 1790000000 up.
    std::vector<Json> records;
    for (int i = 0; i < images; ++i) {
        const std::string marker = "picture " + std::to_string(i);
        const std::vector<std::uint8_t> bytes(marker.begin(), marker.end());
        records.push_back(Json{{"added", 1790000000 + i},
                               {"by", {{"id", "p-660295f17a7d"}, {"name", "Ann Admin"}}},
                               {"ext", "png"},
                               {"h", 600},
                               {"id", media::media_content_id(bytes, media::MediaScope::shared())},
                               {"name", "Product photo " + std::to_string(i)},
                               {"size", 184320 + i},
                               {"tags", {"catalogue", "summer", "product"}},
                               {"type", "image/png"},
                               {"w", 800}});
    }
    return records;
}

// Times the whole answer, from the listing to its JSON text. The text is thrown away because only
// its cost counts. A failed listing prints its message and the run still enters the median, so a
// figure is good only when stderr stayed empty.
double list_ms(const media::MediaContext& context) {
    return median_ms(runs, [&] {
        auto answer = media::media_list_answer(context);
        if (!answer) std::fprintf(stderr, "media_list failed: %s\n", answer.error().message.c_str());
        else (void)tarnwick::json::dump_compact(*answer);
    });
}

}  // namespace

int main() {
    tarnwick::keep_freed_memory_for_reuse();   // as the program does at start
    tarnwick::testing::TempFolder tmp;
    const std::vector<Json> records = library();

    // A null second member means no keys, which gives the plain listing. The protected context
    // below passes the signed-in keys there instead.
    const media::MediaContext plain{tmp / "plain", nullptr};
    if (!media::media_save_index(plain, media::MediaScope::shared(), records, "")) return 1;
    const fs::path index = media::media_plain_index_path(plain.folder);
    // The index has to be saved before this reads it. Parsing runs with exceptions off, so bad
    // JSON yields a discarded value and an unreadable file yields null. Neither is an object, so
    // both end in the message below.
    const double floor = median_ms(runs, [&] {
        auto bytes = tarnwick::files::read_all(index);
        const Json parsed = bytes ? Json::parse(bytes->begin(), bytes->end(), nullptr, false) : Json();
        if (!parsed.is_object()) std::fprintf(stderr, "the index is not JSON\n");
    });
    const double plain_ms = list_ms(plain);

    auto made = tarnwick::testing::make_test_vault(tmp / "protected");
    auto ann = tarnwick::vault::open_vault_keys(made.folder, made.id_of(0), "ann-password");
    if (!ann) return 1;
    // The context gets a raw pointer to the keys that ann owns, so ann must stay alive until the
    // last protected listing is done.
    const media::MediaContext sealed{made.folder, ann->get()};
    if (!media::media_save_index(sealed, media::MediaScope::shared(), records, "")) return 1;
    const double sealed_ms = list_ms(sealed);

    std::printf("media_list of %d images (median of %d; target under 50 ms)\n", images, runs);
    std::printf("  floor: read and parse the plain index (%zu bytes): %.2f ms\n",
                static_cast<std::size_t>(fs::file_size(index)), floor);
    std::printf("  plain folder:     %.2f ms (%.1fx the floor)\n", plain_ms, plain_ms / floor);
    std::printf("  protected folder: %.2f ms (%.1fx the floor)\n", sealed_ms, sealed_ms / floor);
}

// Request paths of the "extras" scheme. Whatever the page asks for, the answer is a file of the
// package or 404: never a file outside the folder, never through a link; a plain relative path
// holds no "." or ".." part; the content type is that of the extension asked for.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "extras/extras_folder.hpp"
#include "extras/extras_scheme.hpp"
#include "fuzz_support.hpp"
#include "shared/text.hpp"

using namespace tarnwick;

namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The package: three files inside, a secret beside it, a link out of it.
const fs::path& package() {
    static const fs::path folder = [] {
        const fs::path root = fuzz::scratch_folder() / "extras-path";
        put(root / "extras" / "extras.json", "inside:manifest");
        put(root / "extras" / "samples" / "a.png", "inside:a");
        put(root / "extras" / "b c.txt", "inside:b");
        put(root / "secret.txt", "outside:secret");
        std::error_code ignored;
        fs::create_symlink(root / "secret.txt", root / "extras" / "samples" / "out.png", ignored);
        fs::create_directory_symlink(root, root / "extras" / "up", ignored);
        return root / "extras";
    }();
    return folder;
}

bool has_dot_part(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request = fuzz::as_text(data, size);
    if (extras::is_plain_relative_path(request))
        fuzz::check(!has_dot_part(request) && request.front() != '/' && request.front() != '\\',
                    "a plain path holds a dot part or a root");

    const extras::SchemeAnswer answer = extras::serve_extras_file_in(package(), request);
    const std::string body(answer.body.begin(), answer.body.end());
    fuzz::check(answer.headers.size() == 3, "an answer without its three headers");
    if (answer.status == 200) {
        fuzz::check(body.starts_with("inside:"), "a file outside the package was served");
        fuzz::check(answer.headers[0].second == extras::extras_content_type(text::percent_decode(request)),
                    "a content type not taken from the extension");
    } else {
        fuzz::check(answer.status == 404 && body == "Not in the extras.", "a refusal other than 404");
    }
    return 0;
}

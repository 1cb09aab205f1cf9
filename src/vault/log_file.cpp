#include "vault/log_file.hpp"

#include "shared/files.hpp"
#include "shared/text.hpp"

namespace tarnwick::vault {

namespace {

constexpr std::uint64_t first_chunk_bytes = 65536;

enum class Search { found, none, need_more };

// Looks for the last non-blank line in `tail`, the end of the file. A line is whole only when a
// "\n" precedes it in `tail` or `tail` reaches the start of the file.
Search last_line_in(const std::string& tail, bool at_file_start, std::string& line) {
    std::size_t end = tail.size();
    while (true) {
        const std::size_t newline = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
        if (newline == std::string::npos && !at_file_start) return Search::need_more;
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        std::string_view segment(tail.data() + begin, end - begin);
        if (end < tail.size() && !segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
        std::string decoded = text::to_valid_utf8(segment);
        if (!text::trim_unicode_space(decoded).empty()) {
            line = std::move(decoded);
            return Search::found;
        }
        if (newline == std::string::npos) return Search::none;
        end = newline;
    }
}

}  // namespace

Result<LogTail> read_log_tail(const std::filesystem::path& path) {
    LogTail out;
    // Reads ever longer pieces of the end until the last line is whole, however long it is.
    for (std::uint64_t want = first_chunk_bytes;; want *= 2) {
        auto read = files::read_tail(path, want);
        if (files::is_missing(read)) return out;
        if (!read) return fail(files::error_text(read.error()));
        const files::Tail& tail = *read;
        if (tail.bytes.empty()) return out;
        out.ends_with_line_end = tail.bytes.back() == '\n';
        std::string line;
        const Search search = last_line_in(tail.bytes, tail.bytes.size() == tail.size_bytes, line);
        if (search == Search::found) out.last_line = std::move(line);
        if (search != Search::need_more) return out;
    }
}

Result<void> append_to_log(const std::filesystem::path& path, std::string_view bytes) {
    if (auto appended = files::append(path, files::as_bytes(bytes), true); !appended)
        return fail(files::error_text(appended.error()));
    return {};
}

}  // namespace tarnwick::vault

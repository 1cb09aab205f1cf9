#include "vault/log_file.hpp"

#include "shared/files.hpp"
#include "shared/json.hpp"
#include "shared/text.hpp"
#include "vault/json_numbers.hpp"

namespace tarnwick::vault {

using json::Json;

namespace {

constexpr std::uint64_t first_chunk_bytes = 65536;

// The line as a reader of the log sees it: an entry with its "seq", an entry without one (read
// as 0), or not an entry at all.
std::optional<std::uint64_t> seq_of_line(const std::string& line) {
    const Json parsed = Json::parse(line, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    const auto it = parsed.is_object() ? parsed.find("seq") : parsed.end();
    if (!parsed.is_object() || it == parsed.end() || !is_non_negative_integer(*it)) return 0;
    return it->get<std::uint64_t>();
}

enum class Search { found, none, need_more };

// Walks the non-blank lines of `tail`, the end of the file, from the last one back until one is
// an entry, noting the last line and the number a reader gives it. A line is whole only when a
// "\n" precedes it in `tail` or `tail` reaches the start of the file.
Search walk_back(const std::string& tail, bool at_file_start, LogTail& out) {
    std::size_t end = tail.size();
    std::uint64_t not_entries = 0;
    bool have_last = false;
    while (true) {
        const std::size_t newline = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
        if (newline == std::string::npos && !at_file_start) return Search::need_more;
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        std::string_view segment(tail.data() + begin, end - begin);
        if (end < tail.size() && !segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
        std::string decoded = text::to_valid_utf8(segment);
        if (!text::trim_unicode_space(decoded).empty()) {
            const auto seq = seq_of_line(decoded);
            if (!have_last) {
                out.last_line = decoded;
                have_last = true;
            }
            if (seq) {
                out.last_seq = *seq + not_entries;
                return Search::found;
            }
            ++not_entries;   // the reader counts a line that is not an entry as one more
        }
        if (newline == std::string::npos) {
            out.last_seq = not_entries;
            return have_last ? Search::found : Search::none;
        }
        end = newline;
    }
}

}  // namespace

Result<LogTail> read_log_tail(const std::filesystem::path& path) {
    // Reads ever longer pieces of the end until the last line and the entry it follows are
    // whole, however long they are.
    for (std::uint64_t want = first_chunk_bytes;; want *= 2) {
        auto read = files::read_tail(path, want);
        if (files::is_missing(read)) return LogTail{};
        if (!read) return fail(files::error_text(read.error()));
        const files::Tail& tail = *read;
        if (tail.bytes.empty()) return LogTail{};
        LogTail out;
        out.ends_with_line_end = tail.bytes.back() == '\n';
        const Search search = walk_back(tail.bytes, tail.bytes.size() == tail.size_bytes, out);
        if (search != Search::need_more) return out;
    }
}

Result<void> append_to_log(const std::filesystem::path& path, std::string_view bytes) {
    if (auto appended = files::append(path, files::as_bytes(bytes), true); !appended)
        return fail(files::error_text(appended.error()));
    return {};
}

}  // namespace tarnwick::vault

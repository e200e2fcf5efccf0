#pragma once
// Long answers to the page's calls travel in a memory file to the program's web-process
// extension (src/page_extension), which hands their text to the page; as a reply string they
// would be copied and serialised on the window's main thread, holding the window still. Included
// only by the *_gtk.cpp files.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/unique_fd.hpp"

namespace kelmora::shell {

// Answers at least this long (the reply's whole text) go through a memory file.
inline constexpr std::size_t kLongAnswerBytes = 64 * 1024;

// A memory file whose first `length` bytes are one answer's text. The files are kept and written
// again for later answers: a fresh file's pages cost a fault each.
struct AnswerFile {
    UniqueFd fd;
    std::size_t length = 0;
};

// A kept file (or a new one) holding `text`; none when no memory file can be had. Any thread.
std::optional<AnswerFile> write_answer_file(std::string_view text);

// Hands the file to the page extension of `view` under a new id, then calls `done(id, taken)`:
// taken, the page holds the text as its long answer `id`; otherwise it holds nothing (no
// extension, another page) and the caller sends the text itself. The file is kept for a later
// answer afterwards. Main thread.
void send_answer_file(WebKitWebView* view, AnswerFile file,
                      std::function<void(std::uint64_t id, bool taken)> done);

}  // namespace kelmora::shell

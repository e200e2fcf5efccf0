#pragma once
// The window's side of the bytes the page sends ahead of a call (shell/page_message.hpp).
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/page_message.hpp"

namespace kelmora::shell {

class GtkShell;

// The one window's staged bytes.
StagedBytes& staged_bytes();

// Answers a request of kStagedBytesPath/<count> or kStagedBytesPath/to/<token> (`rest` is what
// follows the path's "/"): the token of the bytes it carried a part of, or a refusal with its
// reason (the page's own web view only, by POST, within StagedBytes' bound).
void stage_bytes(WebKitURISchemeRequest* request, GtkShell* shell, std::string_view rest);

}  // namespace kelmora::shell

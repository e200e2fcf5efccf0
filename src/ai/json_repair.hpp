#pragma once
// Completes a JSON text cut off at any point, as a streamed answer is until it ends: an open
// string, number or literal is finished, a dangling comma dropped, a key without a value given
// null, and every array and object left open closed in nesting order. Complete JSON comes back
// unchanged; a text that is no JSON prefix at all comes back unchanged too, and the reader then
// refuses it.
#include <string>
#include <string_view>

namespace kelmora::ai {

std::string repair_json(std::string_view text);

}  // namespace kelmora::ai

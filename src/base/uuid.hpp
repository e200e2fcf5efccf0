#pragma once
#include <string>

namespace kelmora {

// A new random version-4 UUID, lower-case and hyphenated (36 characters).
std::string new_uuid_v4();

}  // namespace kelmora

#pragma once
// Counts the syncs SQLite asks of the file system: a VFS that forwards every call to the default
// one and counts xSync on its files. Installed as the default, so connections opened afterwards
// by the program itself go through it too.
#include <cstdint>

namespace kelmora::bench {

void install_sync_counter();
std::uint64_t sync_count();

}  // namespace kelmora::bench

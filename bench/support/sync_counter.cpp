/*
 * Wraps SQLite's default VFS so that each sync request on a file opened through it raises a
 * process-wide counter. Installing copies the real VFS, replaces its open call and registers the
 * copy as the default. The open call then puts a table of forwarding methods on each file, and
 * these pass their arguments on to the real file stored right behind the header. Installation has
 * to come before the connections to be counted are opened.
 */
#include "support/sync_counter.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

#include <sqlite3.h>

namespace kelmora::bench {

namespace {

// Atomic because connections on several threads may sync at once. Relaxed order is enough, as no
// other data is published through the count.
std::atomic<std::uint64_t> g_syncs{0};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Our file header, followed in the same allocation by the real VFS's file.
struct File {
    sqlite3_file base;
};

// Adding 1 steps over sizeof(File) bytes, to the room that the enlarged szOsFile reserves for the
// real file.
sqlite3_file* real_of(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
}
const sqlite3_io_methods* m(sqlite3_file* f) {
    return real_of(f)->pMethods;
}

int x_close(sqlite3_file* f) {
    return m(f)->xClose(real_of(f));
}
int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return m(f)->xRead(real_of(f), p, n, o);
}
int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return m(f)->xWrite(real_of(f), p, n, o);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return m(f)->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    // Counted before the call is forwarded, so a sync that fails counts as well.
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return m(f)->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return m(f)->xFileSize(real_of(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    return m(f)->xLock(real_of(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return m(f)->xUnlock(real_of(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return m(f)->xCheckReservedLock(real_of(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return m(f)->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return m(f)->xSectorSize(real_of(f));
}
int x_device(sqlite3_file* f) {
    return m(f)->xDeviceCharacteristics(real_of(f));
}
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return m(f)->xShmMap(real_of(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return m(f)->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    m(f)->xShmBarrier(real_of(f));
}
int x_shm_unmap(sqlite3_file* f, int del) {
    return m(f)->xShmUnmap(real_of(f), del);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
    return m(f)->xFetch(real_of(f), o, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return m(f)->xUnfetch(real_of(f), o, p);
}

// The entries go by position and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared memory calls and xFetch and xUnfetch are present.
const sqlite3_io_methods kMethods = {
    3,           x_close,   x_read,     x_write,          x_truncate,     x_sync,
    x_file_size, x_lock,    x_unlock,   x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map, x_shm_lock, x_shm_barrier,    x_shm_unmap,    x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    // Clears only our header, so that pMethods stays null if the real open leaves no methods
    // behind.
    std::memset(f, 0, sizeof(File));
    int rc = g_real->xOpen(g_real, name, real_of(f), flags, out_flags);
    // Our methods only once the real file is open: SQLite calls xClose only on files that have
    // them.
    if (real_of(f)->pMethods)
        f->pMethods = &kMethods;
    return rc;
}

}  // namespace

void install_sync_counter() {
    static std::once_flag once;
    // A second run would find g_vfs itself as the default and store it in g_real, and x_open would
    // then call itself without end.
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        // SQLite allocates szOsFile bytes per file, so this must cover our header and the real
        // VFS's file together.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.zName = "kelmora-sync-counter";
        g_vfs.pNext = nullptr;
        g_vfs.xOpen = &x_open;
        // The 1 makes it the default. SQLite keeps the pointer, which is why g_vfs is a static
        // object.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

// The count is never set back, so the syncs of one piece of work are the difference between two
// readings.
std::uint64_t sync_count() {
    return g_syncs.load(std::memory_order_relaxed);
}

}  // namespace kelmora::bench

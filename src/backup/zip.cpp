/*
 * Writes and reads zip files through libarchive. A writer goes from `create` through one
 * `begin_entry` and one `write` per entry to `finish`, which closes the archive and then reopens
 * the file to patch its date fields from the times collected in `times_`. A reader goes from
 * `open` through repeated `next` calls, with `read` applying to the entry `next` last returned.
 * Both own their libarchive handle, release it on destruction and give it up when moved from.
 */
#include "backup/zip.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "base/files.hpp"

namespace kelmora::backup {

namespace {

constexpr std::time_t kZipEpoch = 315532800;  // 1980-01-01 00:00:00 UTC
constexpr std::time_t kZipEnd = 4354819199;   // 2107-12-31 23:59:59 UTC
// The largest value of an unsigned 32-bit size field; `write` refuses longer content before
// passing any of it on.
constexpr std::uint64_t kNoZip64Limit = 0xFFFFFFFFull;

std::string error_of(::archive* a) {
    // Null when libarchive has recorded no text, and a std::string must not be built from null.
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The DOS date and time fields of `t` read as UTC (two-second resolution).
std::pair<std::uint16_t, std::uint16_t> dos_date_time(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    // 09:30:12 gives 9 << 11 | 30 << 5 | 6 = 19398; an odd second is rounded down.
    auto time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    // `tm_year` counts from 1900 and the zip field from 1980 in seven bits, so `t` must lie in
    // 1980 to 2107, the range `zip_entry_time` returns. 14 March 2025 gives 45 << 9 | 3 << 5 | 14
    // = 23150.
    auto date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return {date, time};
}

// Rewrites the DOS date and time of every entry, in its local header and in the central
// directory, with the UTC form of its time. The archive has no comment and no large-file records.
ZipStatus write_utc_dos_times(const std::filesystem::path& path,
                              const std::vector<std::time_t>& times) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(std::string(std::strerror(errno)));
    // Closes the descriptor on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    auto read_at = [&](off_t at, std::uint8_t* out, std::size_t n) {
        return ::pread(fd, out, n, at) == static_cast<ssize_t>(n);
    };
    // Zip numbers are little-endian; putting them together byte by byte works whatever the host's
    // byte order or the alignment.
    auto u16 = [](const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); };
    auto u32 = [&](const std::uint8_t* p) { return u16(p) | u16(p + 2) << 16; };
    struct stat st {};
    std::uint8_t end[22];
    // With no archive comment the end record is exactly the last 22 bytes, so it is read there
    // without a search.
    if (::fstat(fd, &st) != 0 || st.st_size < 22 || !read_at(st.st_size - 22, end, 22) ||
        u32(end) != 0x06054b50)
        return std::unexpected(std::string("the archive has no end record"));
    std::uint32_t count = u16(end + 10);
    off_t pos = u32(end + 16);
    // `times` is indexed by entry below, so the counts must agree. The record's count has 16 bits,
    // so more than 65535 entries never match.
    if (count != times.size())
        return std::unexpected(std::string("the archive's entry count differs"));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t central[46];
        if (!read_at(pos, central, sizeof central) || u32(central) != 0x02014b50)
            return std::unexpected(std::string("the archive's central directory is damaged"));
        // Pairs by position: this relies on the central directory listing the entries in the order
        // `begin_entry` added them.
        auto [date, time] = dos_date_time(times[i]);
        // The time field comes before the date field, each with its low byte first.
        std::uint8_t fields[4] = {
            static_cast<std::uint8_t>(time), static_cast<std::uint8_t>(time >> 8),
            static_cast<std::uint8_t>(date), static_cast<std::uint8_t>(date >> 8)};
        off_t local = u32(central + 42);
        // The same four bytes sit at offset 12 of the central header and at offset 10 of the local
        // one; both are changed so that the two headers agree.
        if (::pwrite(fd, fields, 4, pos + 12) != 4 || ::pwrite(fd, fields, 4, local + 10) != 4)
            return std::unexpected(std::string(std::strerror(errno)));
        // The fixed 46 bytes are followed by name, extra field and comment, whose lengths are
        // added: a 10-byte name with 24 extra bytes and no comment moves on by 80.
        pos += 46 + u16(central + 28) + u16(central + 30) + u16(central + 32);
    }
    return {};
}

}  // namespace

std::time_t zip_entry_time(std::time_t now) {
    return now < kZipEpoch || now > kZipEnd ? kZipEpoch : now;
}

std::expected<ZipWriter, std::string> ZipWriter::create(const std::filesystem::path& path) {
    ::archive* a = archive_write_new();
    if (!a)
        return std::unexpected(std::string("out of memory"));
    // Owns `a` from here on, so each early return below frees it.
    ZipWriter w(a, path);
    if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(a) != ARCHIVE_OK)
        return std::unexpected(error_of(a));
    // Entries must stay below 4 GiB: no large-file extension is ever written.
    archive_write_set_format_option(a, "zip", "zip64", nullptr);
    // An archive holds all the user's data: its owner's alone from the start.
    if (auto made = make_private_file(path); !made)
        return std::unexpected(made.error());
    // Must follow `make_private_file`: opening a file that already exists keeps its permissions,
    // whereas libarchive would create a new one with its own default mode.
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        return std::unexpected(error_of(a));
    return w;
}

// Leaves the source with a null handle, so that only one destructor frees the archive.
ZipWriter::ZipWriter(ZipWriter&& other) noexcept
    : a_(std::exchange(other.a_, nullptr)),
      path_(std::move(other.path_)),
      times_(std::move(other.times_)) {}

ZipWriter::~ZipWriter() {
    if (a_)
        archive_write_free(a_);
}

ZipStatus ZipWriter::begin_entry(const std::string& name, std::uint64_t size, std::time_t mtime) {
    std::unique_ptr<archive_entry, EntryDeleter> e(archive_entry_new());
    archive_entry_set_pathname_utf8(e.get(), name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    // The size is announced before the content, so it has to equal the length later given to
    // `write`.
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(e.get(), mtime, 0);
    // Codes below ARCHIVE_WARN are failures; a mere warning still leaves a usable entry.
    if (archive_write_header(a_, e.get()) < ARCHIVE_WARN)
        return std::unexpected(error_of(a_));
    // Added only once the header is accepted, which keeps `times_` in step with the entries in the
    // file.
    times_.push_back(mtime);
    return {};
}

ZipStatus ZipWriter::write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kNoZip64Limit)
        return std::unexpected(std::string("Large file option has not been set"));
    std::size_t done = 0;
    // libarchive may take less than it is offered, so the rest is offered again. Empty content
    // skips the loop, and its entry is still ended below.
    while (done < bytes.size()) {
        la_ssize_t n = archive_write_data(a_, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return std::unexpected(error_of(a_));
        // Without this test a zero result would repeat forever.
        if (n == 0)
            return std::unexpected(std::string("the archive accepted no more data"));
        done += static_cast<std::size_t>(n);
    }
    if (archive_write_finish_entry(a_) < ARCHIVE_WARN)
        return std::unexpected(error_of(a_));
    return {};
}

ZipStatus ZipWriter::finish() {
    // Closing writes the central directory and end record that the date rewrite reads, so it has
    // to come first. The handle itself is freed by the destructor.
    if (archive_write_close(a_) != ARCHIVE_OK)
        return std::unexpected(error_of(a_));
    return write_utc_dos_times(path_, times_);
}

std::expected<ZipReader, ZipReader::OpenError> ZipReader::open(const std::filesystem::path& path) {
    // Non-blocking, so that opening a FIFO returns at once; the type is checked on the open file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::unexpected(OpenError{Stage::Open, std::strerror(errno)});
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string text = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
        ::close(fd);
        return std::unexpected(OpenError{Stage::Open, std::move(text)});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::archive* a = archive_read_new();
    if (!a) {
        ::close(fd);
        return std::unexpected(OpenError{Stage::Open, "out of memory"});
    }
    // Owns both the archive and the descriptor from here, so a failed open below releases them
    // without further code.
    ZipReader r(a, fd);
    // The seekable reader works from the central directory, as the archive's index.
    archive_read_support_format_zip_seekable(a);
    if (archive_read_open_fd(a, fd, 64 * 1024) != ARCHIVE_OK)
        return std::unexpected(OpenError{Stage::Directory, error_of(a)});
    return r;
}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : a_(std::exchange(other.a_, nullptr)), fd_(std::exchange(other.fd_, -1)) {}

ZipReader::~ZipReader() {
    // The archive goes first because it reads through the descriptor, which libarchive does not
    // close itself.
    if (a_)
        archive_read_free(a_);
    if (fd_ >= 0)
        ::close(fd_);
}

std::expected<std::optional<ZipEntry>, std::string> ZipReader::next() {
    // The entry belongs to libarchive and is reused by the next header read, so its fields are
    // copied out.
    archive_entry* e = nullptr;
    int rc = archive_read_next_header(a_, &e);
    if (rc == ARCHIVE_EOF)
        return std::optional<ZipEntry>{};
    if (rc < ARCHIVE_WARN)
        return std::unexpected(error_of(a_));
    ZipEntry out;
    // The UTF-8 form is null when the name cannot be converted; the raw name is then used, and an
    // empty one if that is missing too.
    const char* name = archive_entry_pathname_utf8(e);
    if (!name)
        name = archive_entry_pathname(e);
    out.name = name ? name : "";
    out.encrypted = archive_entry_is_encrypted(e);
    out.regular = archive_entry_filetype(e) == AE_IFREG;
    // Stays unset when the header gives no size, so callers can tell unknown from 0.
    if (archive_entry_size_is_set(e) && archive_entry_size(e) >= 0)
        out.size = static_cast<std::uint64_t>(archive_entry_size(e));
    return std::optional<ZipEntry>(std::move(out));
}

ZipStatus ZipReader::read(const std::function<ZipStatus(std::span<const std::uint8_t>)>& sink) {
    std::uint8_t buf[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(a_, buf, sizeof buf);
        if (n == 0)
            return {};
        if (n < 0)
            return std::unexpected(error_of(a_));
        // The span points into `buf` and holds good only during the call. An error from the sink
        // ends the read early and is returned unchanged.
        if (auto ok = sink({buf, static_cast<std::size_t>(n)}); !ok)
            return ok;
    }
}

}  // namespace kelmora::backup

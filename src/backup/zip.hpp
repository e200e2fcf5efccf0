#pragma once
// Zip archives through libarchive: a writer of Deflate entries and a reader that visits entries in
// central-directory order. Errors are the underlying texts (the system's or libarchive's).
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct archive;

namespace kelmora::backup {

using ZipStatus = std::expected<void, std::string>;

class ZipWriter {
  public:
    // Creates (or empties) the file at `path`.
    static std::expected<ZipWriter, std::string> create(const std::filesystem::path& path);
    ZipWriter(ZipWriter&& other) noexcept;
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ZipWriter& operator=(ZipWriter&&) = delete;
    ~ZipWriter();

    // Starts a regular-file entry (mode 0644) of `size` bytes with the given modification time.
    ZipStatus begin_entry(const std::string& name, std::uint64_t size, std::time_t mtime);
    // Writes the whole content of the current entry and ends it.
    ZipStatus write(std::span<const std::uint8_t> bytes);
    // Writes the central directory and closes the file. The entries' DOS date and time fields
    // then hold their times in UTC (the writer would put the local time there).
    ZipStatus finish();

  private:
    ZipWriter(::archive* a, std::filesystem::path path) : a_(a), path_(std::move(path)) {}
    ::archive* a_;
    std::filesystem::path path_;
    std::vector<std::time_t> times_;  // each entry's time, in order
};

struct ZipEntry {
    std::string name;
    bool encrypted = false;
    bool regular = false;               // a file, not a folder or a link
    std::optional<std::uint64_t> size;  // the uncompressed size its header gives
};

class ZipReader {
  public:
    enum class Stage { Open, Directory };
    struct OpenError {
        Stage stage;
        std::string text;
    };
    // Opens the file and reads the central directory. Anything but a regular file (a FIFO, a
    // device, a folder) is refused without blocking.
    static std::expected<ZipReader, OpenError> open(const std::filesystem::path& path);
    ZipReader(ZipReader&& other) noexcept;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ZipReader& operator=(ZipReader&&) = delete;
    ~ZipReader();

    // The next entry, nullopt after the last one.
    std::expected<std::optional<ZipEntry>, std::string> next();
    // Streams the current entry's bytes to `sink` in pieces.
    ZipStatus read(const std::function<ZipStatus(std::span<const std::uint8_t>)>& sink);

  private:
    ZipReader(::archive* a, int fd) : a_(a), fd_(fd) {}
    ::archive* a_;
    int fd_;
};

// The zip date fields cover 1980 to 2107; times outside give 1980-01-01 00:00:00.
std::time_t zip_entry_time(std::time_t now);

}  // namespace kelmora::backup

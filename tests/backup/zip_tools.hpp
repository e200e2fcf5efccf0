/*
 * Archives are built whole in memory: each entry is compressed and appended behind its local
 * header, while a matching central record collects in a second buffer that follows the last entry.
 * Reading takes two routes, one parsing the raw central records for the fields as stored, the
 * other letting libarchive decode the contents. The byte helpers at the top serve both directions,
 * and the two readers throw when the archive cannot be opened or its directory is not found.
 */
#pragma once
// Test helpers for zip archives: a small writer of hand-made archives (any entry name, stored or
// compressed with bzip2, xz or zstd through libarchive's filters) and a reader of the central
// directory as written on disk.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmora::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes to_bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// A file that cannot be opened gives an empty result, the same as an empty file.
inline Bytes read_file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_file_bytes(const std::filesystem::path& p, const Bytes& b) {
    // Missing parent folders are made first, because ofstream creates only the file itself.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The CRC-32 that zip headers carry, worked out bit by bit without a table. Empty data gives 0.
inline std::uint32_t crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (auto byte : data) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The values are zip method numbers and go into the headers unchanged.
enum class Method : std::uint16_t { Store = 0, Bzip2 = 12, Zstd = 93, Xz = 95 };

// The whole compressed stream of `data`, made by libarchive's raw format with one filter.
inline Bytes compress(const Bytes& data, Method method) {
    if (method == Method::Store)
        return data;
    struct Sink {
        Bytes out;
    } sink;
    archive* a = archive_write_new();
    if (method == Method::Bzip2)
        archive_write_add_filter_bzip2(a);
    if (method == Method::Xz)
        archive_write_add_filter_xz(a);
    if (method == Method::Zstd)
        archive_write_add_filter_zstd(a);
    archive_write_set_format_raw(a);
    // Without this libarchive pads the last block with zeros, and the padding would be counted in
    // the entry's compressed size.
    archive_write_set_bytes_in_last_block(a, 1);
    // The callback appends each block to `sink` and returns the full length, which tells
    // libarchive that all of it was taken.
    archive_write_open(
        a, &sink, nullptr,
        [](archive*, void* s, const void* buf, size_t n) -> la_ssize_t {
            auto* p = static_cast<const std::uint8_t*>(buf);
            static_cast<Sink*>(s)->out.insert(static_cast<Sink*>(s)->out.end(), p, p + n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    // libarchive wants an entry header even for the raw format, but the name "x" does not appear
    // in the output.
    archive_entry* e = archive_entry_new();
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_pathname(e, "x");
    archive_write_header(a, e);
    archive_write_data(a, data.data(), data.size());
    // Closing flushes what the filter still holds, so `sink.out` is complete only after this.
    archive_write_close(a);
    archive_entry_free(e);
    archive_write_free(a);
    return sink.out;
}

struct RawEntry {
    std::string name;
    Bytes data;
    Method method = Method::Store;
    // Changes only the uncompressed size in both headers; the compressed size and the checksum
    // still come from the real data.
    std::optional<std::uint32_t> declared_size =
        std::nullopt;  // the size the headers give (default: the real one)
};

// Low byte first, as zip requires, and only the low 16 bits are kept. Through put32, 0x04034b50
// becomes the bytes 50 4B 03 04.
inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Writes a zip archive entry by entry, exactly as given (names are not checked).
inline void write_raw_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
    Bytes out, central;
    for (const auto& e : entries) {
        Bytes comp = compress(e.data, e.method);
        // Taken before the local header is appended, since the central record must point at that
        // header's first byte.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // The checksum covers the uncompressed data, whatever the method.
        std::uint32_t crc = crc32(e.data);
        // One lambda writes both kinds of header, so the fields they share cannot differ. The
        // central form has one extra field at the front and five more before the name.
        auto header = [&](Bytes& b, bool central_entry) {
            put32(b, central_entry ? 0x02014b50 : 0x04034b50);
            if (central_entry)
                put16(b, 63);
            put16(b, 63);  // version needed
            put16(b, 0);   // flags
            put16(b, static_cast<std::uint16_t>(e.method));
            put16(b, 0);       // time
            put16(b, 0x5A21);  // date 2025-01-01
            put32(b, crc);
            put32(b, static_cast<std::uint32_t>(comp.size()));
            put32(b, e.declared_size.value_or(static_cast<std::uint32_t>(e.data.size())));
            put16(b, static_cast<std::uint32_t>(e.name.size()));
            put16(b, 0);  // extra
            if (central_entry) {
                put16(b, 0);  // comment
                put16(b, 0);  // disk
                put16(b, 0);  // internal attributes
                // The upper half holds the Unix mode: a regular file, rw-r--r--.
                put32(b, (0100644u) << 16);
                put32(b, offset);
            }
            b.insert(b.end(), e.name.begin(), e.name.end());
        };
        header(out, false);
        out.insert(out.end(), comp.begin(), comp.end());
        header(central, true);
    }
    // Measured before the central records are appended, because the end record must give the place
    // where they begin.
    std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count is stored twice, for this disk and for the whole archive. It has 16 bits and no
    // zip64 record is written, so 65535 entries is the limit.
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, cd_offset);
    put16(out, 0);
    write_file_bytes(path, out);
}

// One entry of the central directory as stored on disk.
struct CentralEntry {
    std::string name;
    std::uint16_t method;
    std::uint16_t dos_time;
    std::uint16_t dos_date;
    std::uint32_t external_attributes;
    bool has_zip64_extra;
};

inline std::vector<CentralEntry> read_central_directory(const std::filesystem::path& path) {
    Bytes b = read_file_bytes(path);
    // at() checks the range, so a record that is cut off throws instead of reading past the end.
    auto u16 = [&](std::size_t i) {
        return static_cast<std::uint16_t>(b.at(i) | (b.at(i + 1) << 8));
    };
    auto u32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(u16(i) | (std::uint32_t(u16(i + 2)) << 16));
    };
    // The end record takes at least 22 bytes, so the search begins at its last possible place and
    // steps back over a trailing comment.
    std::size_t eocd = b.size() - 22;
    while (u32(eocd) != 0x06054b50) {
        if (eocd == 0)
            throw std::runtime_error("no end of central directory");
        --eocd;
    }
    std::size_t count = u16(eocd + 10), pos = u32(eocd + 16);
    std::vector<CentralEntry> out;
    for (std::size_t i = 0; i < count; ++i) {
        if (u32(pos) != 0x02014b50)
            throw std::runtime_error("bad central directory");
        // A central record has 46 fixed bytes, then name, extra data and comment. With a name of
        // 10 bytes and nothing else, the next record starts 56 bytes on.
        std::size_t name_len = u16(pos + 28), extra_len = u16(pos + 30),
                    comment_len = u16(pos + 32);
        CentralEntry e{std::string(b.begin() + pos + 46, b.begin() + pos + 46 + name_len),
                       u16(pos + 10),
                       u16(pos + 12),
                       u16(pos + 14),
                       u32(pos + 38),
                       false};
        // Extra data is a run of blocks, each with a two-byte id, a two-byte length and its
        // content, so a block of length 8 moves x by 12. Id 1 marks zip64 data.
        for (std::size_t x = pos + 46 + name_len; x + 4 <= pos + 46 + name_len + extra_len;
             x += 4 + u16(x + 2))
            if (u16(x) == 0x0001)
                e.has_zip64_extra = true;
        out.push_back(e);
        pos += 46 + name_len + extra_len + comment_len;
    }
    return out;
}

// The entries' names and contents, read back through libarchive.
inline std::vector<std::pair<std::string, Bytes>> read_zip_contents(
    const std::filesystem::path& path) {
    std::vector<std::pair<std::string, Bytes>> out;
    archive* a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    if (archive_read_open_filename(a, path.c_str(), 65536) != ARCHIVE_OK) {
        // The handle has no owner object, so it is freed by hand before the throw.
        archive_read_free(a);
        throw std::runtime_error("cannot open zip");
    }
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        Bytes data;
        char buf[8192];
        la_ssize_t n;
        // Zero ends the entry and a negative result is an error; either stops the loop with the
        // bytes read so far.
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
            data.insert(data.end(), buf, buf + n);
        out.emplace_back(archive_entry_pathname(e), std::move(data));
    }
    archive_read_free(a);
    return out;
}

}  // namespace kelmora::testing

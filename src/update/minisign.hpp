#pragma once
// Signatures in the minisign format: Ed25519 over the file itself (the legacy "Ed" form) or over
// its BLAKE2b-512 hash (the "ED" form), with a key id that must match the public key's, and a
// global signature over the signature and its trusted comment.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora::update {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct Signature {
    bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the file
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// The text of a public-key file (an untrusted comment line, then the key line).
std::expected<PublicKey, std::string> parse_public_key(std::string_view file_text);
// The text of a signature file (untrusted comment, signature, trusted comment, global signature).
std::expected<Signature, std::string> parse_signature(std::string_view file_text);

// Checks `data` against `signature` made by `key`; the error text says what failed.
std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature,
                                        std::string_view data);

// The same for the file at `path`, read in pieces for the hashed form.
std::expected<void, std::string> verify_file(const PublicKey& key, const Signature& signature,
                                             const std::filesystem::path& path);

// Standard Base64 with padding (the form keys and signatures are published in).
std::expected<std::string, std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

// A key id in hex as minisign prints it (a little-endian number, most significant digit first,
// without leading zeros).
std::string key_id_hex(const std::array<std::uint8_t, 8>& key_id);

}  // namespace kelmora::update

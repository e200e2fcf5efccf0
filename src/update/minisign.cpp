/*
 * Reads minisign key and signature texts into fixed-size arrays and checks data or a file against
 * them with libsodium. Both parsers split the text into lines and decode Base64 lines of an exact
 * length, so the verifying code never meets a short key or signature. Verification compares key
 * ids first, then the signature over the content or its hash, then the global signature. The
 * trusted comment may be relied on only after that last step has passed.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/files.hpp"
#include "util.hpp"

namespace kelmora::update {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The space at the end belongs to the prefix: parse_signature cuts off exactly this length, and
// the global signature covers only what follows.
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init returns 1 when the library is already set up, so only a negative result is a
// failure.
void init_sodium_once() {
    // Safe to call from several threads; later calls return at once.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// The lines of a file, without their line ends; a final empty line is not counted.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        // The last line had no line end. Text that ends in '\n' leaves the loop through its
        // condition instead, so "a\nb" and "a\nb\n" both give two lines.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Bad Base64 and a wrong length give the same error. The size test must precede the copy, which
// always reads N bytes.
template <std::size_t N>
std::expected<std::array<std::uint8_t, N>, std::string> decode_exact(std::string_view line,
                                                                     std::string_view what) {
    auto bytes = decode_base64(line);
    if (!bytes || bytes->size() != N)
        return std::unexpected(cat("malformed ", what));
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), bytes->data(), N);
    return out;
}

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    init_sodium_once();
    // An upper bound, cut to the real length below: 56 characters reserve 56 / 4 * 3 + 3 = 45
    // bytes for the 42 they hold. The extra 3 cover a length that is not a multiple of four.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    // No characters are set to be ignored, and because an end pointer is passed, libsodium stops
    // at the first foreign character without failing. Comparing that pointer with the end of the
    // text is what rejects a trailing newline or other leftovers.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected(std::string("not valid Base64"));
    out.resize(len);
    return out;
}

std::string encode_base64(std::string_view bytes) {
    init_sodium_once();
    // The length macro counts the terminating zero, which sodium_bin2base64 writes, so the buffer
    // needs room for it.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& key_id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The last byte is the most significant, so the walk runs backwards. The bytes 34 12 followed
    // by six zeros become "0000000000001234", and then "1234" once the leading zeros are cut.
    for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) {
        out += kHex[*it >> 4];
        out += kHex[*it & 15];
    }
    // As minisign prints it: no leading zeros (one key in sixteen has one).
    std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view file_text) {
    auto lines = lines_of(file_text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
        return std::unexpected(
            std::string("malformed public key: expected a comment line and a "
                        "key line"));
    // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the
    // offsets 0, 2 and 10 used below. Lines after the second are ignored.
    auto raw = decode_exact<42>(lines[1], "public key");
    if (!raw)
        return std::unexpected(raw.error());
    if ((*raw)[0] != 'E' || (*raw)[1] != 'd')
        return std::unexpected(std::string("unsupported public key algorithm"));
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::expected<Signature, std::string> parse_signature(std::string_view file_text) {
    auto lines = lines_of(file_text);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        return std::unexpected(
            std::string("malformed signature: expected four lines with an "
                        "untrusted and a trusted comment"));
    // The 74 bytes are laid out like the public key's, with a signature of 64 bytes in place of
    // the key.
    auto raw = decode_exact<74>(lines[1], "signature");
    if (!raw)
        return std::unexpected(raw.error());
    Signature sig;
    // Only the case of the second letter tells the forms apart, and it decides whether the file or
    // its hash is verified.
    if ((*raw)[0] == 'E' && (*raw)[1] == 'd')
        sig.prehashed = false;
    else if ((*raw)[0] == 'E' && (*raw)[1] == 'D')
        sig.prehashed = true;
    else
        return std::unexpected(std::string("unsupported signature algorithm"));
    std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
    std::memcpy(sig.signature.data(), raw->data() + 10, 64);
    // Kept byte for byte, because the global signature is computed over it; trimming or
    // normalising it would make a valid signature fail.
    sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    // This line has no algorithm or key id in front, just the 64 signature bytes.
    auto global = decode_exact<64>(lines[3], "global signature");
    if (!global)
        return std::unexpected(global.error());
    sig.global_signature = *global;
    return sig;
}

namespace {

// The signature over `message` (the file, or its hash), then the global one over the signature
// and its trusted comment.
std::expected<void, std::string> check_signatures(const PublicKey& key, const Signature& sig,
                                                  const unsigned char* message,
                                                  std::size_t length) {
    if (crypto_sign_verify_detached(sig.signature.data(), message, length, key.key.data()) != 0)
        return std::unexpected(std::string("the signature does not match the file"));
    // The signed text is the 64 raw signature bytes followed directly by the comment. An altered
    // comment therefore passes the first check and fails this one.
    std::string global(sig.signature.begin(), sig.signature.end());
    global += sig.trusted_comment;
    if (crypto_sign_verify_detached(sig.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()),
                                    global.size(), key.key.data()) != 0)
        return std::unexpected(std::string("the trusted comment's signature does not match"));
    return {};
}

// The id is only a label carried beside the key, so a match proves nothing by itself. Testing it
// first gives a clearer error than a failed signature would.
std::expected<void, std::string> check_key_id(const PublicKey& key, const Signature& sig) {
    if (key.key_id != sig.key_id)
        return std::unexpected(cat("the signature was made with another key (key id ",
                                   key_id_hex(sig.key_id), ", expected ", key_id_hex(key.key_id),
                                   ")"));
    return {};
}

}  // namespace

std::expected<void, std::string> verify(const PublicKey& key, const Signature& sig,
                                        std::string_view data) {
    init_sodium_once();
    KELMORA_TRY(check_key_id(key, sig));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (!sig.prehashed)
        return check_signatures(key, sig, bytes, data.size());
    // The full 64 bytes are needed. BLAKE2b mixes the output length into its result, so a shorter
    // hash is not a prefix of this one and would not verify.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, bytes, data.size(), nullptr, 0);
    return check_signatures(key, sig, hash, sizeof hash);
}

std::expected<void, std::string> verify_file(const PublicKey& key, const Signature& sig,
                                             const std::filesystem::path& path) {
    init_sodium_once();
    KELMORA_TRY(check_key_id(key, sig));
    if (!sig.prehashed) {
        // The legacy form signs the file itself, which must be read whole.
        auto data = read_text_file(path);
        if (!data)
            return std::unexpected(cat("cannot read ", path.string(), ": ", data.error()));
        return verify(key, sig, *data);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(cat("cannot read ", path.string(), ": ", std::strerror(errno)));
    crypto_generichash_state state;
    // The length given here must equal the one given to the final call, and the hash must equal
    // what verify computes in one piece.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buffer(64 * 1024);
    // The last read usually comes up short and sets the end and fail flags, yet its bytes still
    // count, hence gcount. A file of 100 KiB is hashed as 64 KiB and then 36 KiB.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    // Reaching the end also sets the fail flag, so only bad() tells a read error. Without this
    // test, a file read in part would be reported as a signature mismatch.
    if (in.bad())
        return std::unexpected(cat("cannot read ", path.string()));
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, hash, sizeof hash);
    return check_signatures(key, sig, hash, sizeof hash);
}

}  // namespace kelmora::update

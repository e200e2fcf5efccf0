// Signatures of the minisign format: both signing forms, our own key pairs and ones made by the
// minisign tool, and everything that must fail.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/fixture.hpp"
#include "support/minisign_keys.hpp"
#include "update/minisign.hpp"

namespace kelmora::update {
namespace {

using testing::MinisignKey;

// Runs the whole path from two file texts to a verdict and returns the first error met: key, then
// signature, then verification. A test can so expect a message from any of the three stages.
std::expected<void, std::string> check(const std::string& key_file, const std::string& sig_file,
                                       std::string_view data) {
    auto key = parse_public_key(key_file);
    if (!key)
        return std::unexpected(key.error());
    auto sig = parse_signature(sig_file);
    if (!sig)
        return std::unexpected(sig.error());
    return verify(*key, *sig, data);
}

// Replaces the trusted comment line of a signature file.
std::string with_trusted_comment(const std::string& sig, std::string_view comment) {
    // The search starts on the second line because the first, "untrusted comment: ", contains
    // "trusted comment: " from its third character on.
    auto start = sig.find("trusted comment: ", sig.find('\n') + 1);
    auto end = sig.find('\n', start);
    // Everything from the line's end stays, including the global signature, which was made over
    // the old comment and therefore no longer fits.
    return sig.substr(0, start) + "trusted comment: " + std::string(comment) + sig.substr(end);
}

TEST(Minisign, SignaturesAndWhatBreaksThem) {
    MinisignKey key, other;
    const std::string data = "the new program\x7f\x00\x01 with any bytes";
    // Each error text belongs to one stage of the verification. `other.sign` carries a foreign key
    // id and is refused by that id; with our id copied in, the id check passes and only the
    // signature itself can expose the wrong key. The changed trusted comment leaves the data's
    // signature valid, so just the global signature fails.
    struct Case {
        const char* what;
        std::string key_file;
        std::string sig_file;
        std::string data;
        const char* error;  // nullptr: valid
    } cases[] = {
        {"hashed form", key.public_key_file(), key.sign(data), data, nullptr},
        {"legacy form", key.public_key_file(), key.sign(data, false), data, nullptr},
        {"empty file", key.public_key_file(), key.sign(""), "", nullptr},
        {"changed byte", key.public_key_file(), key.sign(data), "The new program",
         "the signature does not match the file"},
        {"truncated", key.public_key_file(), key.sign(data), data.substr(0, data.size() - 1),
         "the signature does not match the file"},
        {"legacy, changed", key.public_key_file(), key.sign(data, false), data + "x",
         "the signature does not match the file"},
        {"another key", key.public_key_file(), other.sign(data), data,
         "the signature was made with another key"},
        {"another key claiming our id", key.public_key_file(), other.with_key_id_of(key).sign(data),
         data, "the signature does not match the file"},
        {"trusted comment changed", key.public_key_file(),
         with_trusted_comment(key.sign(data), "timestamp:0\tfile:other"), data,
         "the trusted comment's signature does not match"},
        {"CRLF line ends", key.public_key_file(),
         [&] {
             // Each line gains a "\r" that was not there when the trusted comment was signed. The
             // parser has to drop it, or the global signature would not match.
             std::string s = key.sign(data), out;
             for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }(),
         data, nullptr},
    };
    for (const auto& c : cases) {
        auto r = check(c.key_file, c.sig_file, c.data);
        if (!c.error) {
            EXPECT_TRUE(r) << c.what << ": " << r.error();
        } else {
            // ASSERT rather than EXPECT, as the next line reads `error()`, which exists only when
            // the call failed.
            ASSERT_FALSE(r) << c.what;
            // Only the beginning is compared, which leaves room for details after the fixed text.
            EXPECT_TRUE(r.error().starts_with(c.error)) << c.what << ": " << r.error();
        }
    }
}

TEST(Minisign, MalformedFilesAreRefused) {
    MinisignKey key;
    auto sig = key.sign("x");
    // Splits a file into lines without their "\n". A signature file gives four: untrusted comment,
    // signature, trusted comment, global signature. A key file gives two: comment and key.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };
    auto s = lines(sig);
    auto k = lines(key.public_key_file());
    // Each text spoils one thing and keeps the rest well-formed. Cutting 4 characters leaves valid
    // base64 that decodes to 71 bytes instead of 74. The unknown algorithm has the right length, 2
    // + 72 = 74 bytes (algorithm 2, key id 8, signature 64), so a length check alone would accept
    // it.
    const std::string bad_signatures[] = {
        "",
        s[1] + "\n",                                                      // no comment lines
        s[0] + "\n" + s[1] + "\n",                                        // no trusted comment
        s[0] + "\n" + s[1] + "\n" + s[2] + "\n",                          // no global signature
        s[0] + "\n" + s[1].substr(4) + "\n" + s[2] + "\n" + s[3] + "\n",  // short signature
        s[0] + "\n" + "!!!notbase64!!!" + "\n" + s[2] + "\n" + s[3] + "\n",
        s[0] + "\n" + s[1] + "\n" + "comment: x" + "\n" + s[3] + "\n",
        s[0] + "\n" + encode_base64("Xy" + std::string(72, 'a')) + "\n" + s[2] + "\n" + s[3] +
            "\n",  // unknown algorithm
    };
    for (const auto& text : bad_signatures) EXPECT_FALSE(parse_signature(text)) << text;
    // The same idea for keys: 20 characters are valid base64 but only 15 bytes, while "Xy" and 40
    // more make the full 42 (algorithm 2, key id 8, key 32), leaving the algorithm as the only
    // fault.
    const std::string bad_keys[] = {
        "",
        k[1] + "\n",
        k[0] + "\n" + k[1].substr(0, 20) + "\n",
        k[0] + "\n" + encode_base64("Xy" + std::string(40, 'a')) + "\n",
    };
    for (const auto& text : bad_keys) EXPECT_FALSE(parse_public_key(text)) << text;
}

TEST(Minisign, Base64RoundTripAndStrictness) {
    // Lengths 0 to 4 cover each kind of padding: one byte ends in "==", two in "=", three in none.
    // The last string needs its explicit length because it begins with a zero byte.
    for (const std::string& s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(decode_base64(encode_base64(s)).value(), s);
    // In order: a length that is no multiple of four, padding before a further character, a space
    // inside, and characters outside the alphabet.
    for (const char* bad : {"abc", "ab=c", "a b=", "####"}) EXPECT_FALSE(decode_base64(bad)) << bad;
}

// Key pairs and signatures made by the minisign tool itself, in both of its forms.
TEST(Minisign, FilesOfTheMinisignTool) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "minisign is not installed (scripts/setup.sh installs it)";
    testing::TempDir dir;
    auto p = [&](const char* name) { return (dir.path() / name).string(); };
    std::ofstream(p("artifact"), std::ios::binary) << "a program's bytes\n";
    // Input comes from /dev/null, so a tool that asks a question reads the end of input instead of
    // holding up the test. Success means a normal exit with code 0.
    auto run = [](const std::string& command) {
        int rc = std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
        return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    };
    // `-W` creates the key pair without a password, so that the signing commands below can run
    // unattended.
    ASSERT_TRUE(run("minisign -G -W -p " + p("key.pub") + " -s " + p("key.sec")));
    ASSERT_TRUE(run("minisign -S -s " + p("key.sec") + " -m " + p("artifact") + " -x " +
                    p("hashed.sig") + " -t 'trusted text'"));
    // `-l` asks for the legacy form, which signs the data itself instead of its hash. Both
    // signatures cover the same artifact with the same key.
    ASSERT_TRUE(run("minisign -S -l -s " + p("key.sec") + " -m " + p("artifact") + " -x " +
                    p("legacy.sig")));
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto key_file = read(p("key.pub"));
    // Both forms must accept the exact bytes and refuse them with one character added.
    for (const char* sig : {"hashed.sig", "legacy.sig"}) {
        auto sig_file = read(p(sig));
        EXPECT_TRUE(check(key_file, sig_file, "a program's bytes\n")) << sig;
        EXPECT_FALSE(check(key_file, sig_file, "a program's bytes!\n")) << sig;
    }
    // The flag tells `verify` which form to check; it has to come from the file, as the caller
    // gives no hint.
    EXPECT_TRUE(parse_signature(read(p("hashed.sig")))->prehashed);
    EXPECT_FALSE(parse_signature(read(p("legacy.sig")))->prehashed);
    EXPECT_EQ(parse_signature(read(p("hashed.sig")))->trusted_comment, "trusted text");
    // Our key id text is the one minisign prints in the key file's comment.
    auto id = key_id_hex(parse_public_key(key_file)->key_id);
    EXPECT_NE(key_file.find(id), std::string::npos) << key_file;
}

TEST(Minisign, KeyIdsReadAsMinisignPrintsThem) {
    struct Case {
        // The id is stored lowest byte first and printed as one number, highest digit first,
        // without leading zeros. A last byte of 0x05 gives "5…" and 15 digits, 0xA5 gives "A5…"
        // and all 16; eight zero bytes still print one "0".
        std::array<std::uint8_t, 8> little_endian;
        const char* text;
    };
    for (const Case& c : {
             Case{{0x6F, 0xFC, 0xB4, 0xF8, 0x1D, 0xF4, 0x16, 0x05}, "516F41DF8B4FC6F"},
             Case{{0x6F, 0xFC, 0xB4, 0xF8, 0x1D, 0xF4, 0x16, 0xA5}, "A516F41DF8B4FC6F"},
             Case{{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
             Case{{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
         })
        EXPECT_EQ(key_id_hex(c.little_endian), c.text);
}

}  // namespace
}  // namespace kelmora::update

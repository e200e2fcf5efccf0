#pragma once
// Throwaway minisign key pairs made with libsodium, and signature files in minisign's format.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "update/minisign.hpp"

namespace kelmora::testing {

class MinisignKey {
  public:
    MinisignKey() {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        crypto_sign_keypair(public_key_.data(), secret_key_.data());
        randombytes_buf(key_id_.data(), key_id_.size());
    }

    // The same key id with another key: what a forged key file would claim.
    MinisignKey with_key_id_of(const MinisignKey& other) const {
        MinisignKey k = *this;
        k.key_id_ = other.key_id_;
        return k;
    }

    // The public-key file, and its Base64 form as the updater's setting holds it.
    std::string public_key_file() const {
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(key_id_.data()), key_id_.size());
        raw.append(reinterpret_cast<const char*>(public_key_.data()), public_key_.size());
        return "untrusted comment: minisign public key " + update::key_id_hex(key_id_) + "\n" +
               update::encode_base64(raw) + "\n";
    }
    std::string public_key_setting() const { return update::encode_base64(public_key_file()); }

    // The trusted comment `minisign -t` writes for a release: its fields separated by tabs, the
    // version among them (the one the updater tests offer).
    static constexpr std::string_view kReleaseComment =
        "timestamp:1765790000\tfile:kelmora\tversion:1.15.0";

    // A signature file over `data`: the hashed ("ED") form by default, or the legacy one.
    std::string sign(std::string_view data, bool prehashed = true,
                     std::string_view trusted_comment = kReleaseComment) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        if (prehashed) {
            unsigned char hash[crypto_generichash_BYTES_MAX];
            crypto_generichash(hash, sizeof hash,
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               nullptr, 0);
            crypto_sign_detached(sig.data(), nullptr, hash, sizeof hash, secret_key_.data());
        } else {
            crypto_sign_detached(sig.data(), nullptr,
                                 reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                 secret_key_.data());
        }
        std::string raw = prehashed ? "ED" : "Ed";
        raw.append(reinterpret_cast<const char*>(key_id_.data()), key_id_.size());
        raw.append(reinterpret_cast<const char*>(sig.data()), sig.size());
        std::string global_message(reinterpret_cast<const char*>(sig.data()), sig.size());
        global_message += trusted_comment;
        std::array<unsigned char, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(global_message.data()),
                             global_message.size(), secret_key_.data());
        return "untrusted comment: signature from minisign secret key\n" +
               update::encode_base64(raw) + "\ntrusted comment: " + std::string(trusted_comment) +
               "\n" +
               update::encode_base64(
                   std::string_view(reinterpret_cast<const char*>(global.data()), global.size())) +
               "\n";
    }
    // As a manifest's "signature" field holds it.
    std::string sign_base64(std::string_view data, bool prehashed = true,
                            std::string_view trusted_comment = kReleaseComment) const {
        return update::encode_base64(sign(data, prehashed, trusted_comment));
    }

  private:
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key_{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key_{};
    std::array<std::uint8_t, 8> key_id_{};
};

}  // namespace kelmora::testing

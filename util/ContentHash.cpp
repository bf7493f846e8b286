// SHA-256 through the system's library.
#include "util/ContentHash.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace vestrel {

namespace {

std::string hex(const unsigned char* digest, std::size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // The high half comes first: 0xaf becomes "af".
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string contentHash(ByteSpan bytes) {
    std::array<unsigned char, 32> digest{};
#ifdef _WIN32
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // Each step runs only if the ones before it succeeded. The handles start null, so the cleanup
    // below releases just what was opened, and does so before the throw.
    bool ok = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ok = ok && BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    const std::uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        // BCryptHashData takes a 32-bit length, so the input goes in pieces of at most 1 GiB: 2.5
        // GiB takes three calls. Empty input skips the loop and still gets its digest.
        const ULONG n = ULONG(std::min<std::size_t>(left, 1u << 30));
        ok = BCryptHashData(hash, const_cast<PUCHAR>(at), n, 0) >= 0;
        at += n;
        left -= n;
    }
    ok = ok && BCryptFinishHash(hash, digest.data(), ULONG(digest.size()), 0) >= 0;
    // The hash is destroyed before the provider it was created from is closed.
    if (hash)
        BCryptDestroyHash(hash);
    if (algorithm)
        BCryptCloseAlgorithmProvider(algorithm, 0);
#else
    unsigned int length = 0;
    // Success also requires a reported length of 32, the full size of the digest array.
    const bool ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(),
                               nullptr) == 1 &&
                    length == digest.size();
#endif
    if (!ok)
        throw std::runtime_error("SHA-256 is not available from the system's library");
    return hex(digest.data(), digest.size());
}

bool isContentHash(const std::string& text) {
    if (text.size() != 64)
        return false;
    // Capitals are refused because hex writes none, so equal digests are equal strings.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace vestrel

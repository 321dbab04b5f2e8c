#pragma once

#include <QByteArrayView>
#include <array>
#include <cstdint>

// Keys derived from a password during this run, so that a keyed file read again, or read after this run
// wrote it, needs no second Argon2id derivation (tens of milliseconds on a busy two-core machine). A key is
// a pure function of password, salt and parameters, so a kept key opens exactly what a fresh derivation
// would; the file is still authenticated in full on every read. Keys live in locked memory that is never
// swapped or written anywhere, and are wiped when dropped and at exit.
namespace qg::keyed {

inline constexpr std::size_t kDerivedKeyBytes = 32;   // crypto_aead_xchacha20poly1305_ietf_KEYBYTES
inline constexpr std::size_t kDerivedSaltBytes = 16;  // crypto_pwhash_SALTBYTES

using DerivedKeyBytes = std::array<unsigned char, kDerivedKeyBytes>;

struct DerivationInput {
    QByteArrayView password;
    const unsigned char* salt = nullptr;  // kDerivedSaltBytes
    std::uint32_t opsLimit = 0;
    std::uint32_t memLimitBytes = 0;
};

// Copies the key kept for input into key; false when none is kept.
bool findDerivedKey(const DerivationInput& input, DerivedKeyBytes& key);

// Keeps key for input; the least recently used key goes when the store is full.
void keepDerivedKey(const DerivationInput& input, const DerivedKeyBytes& key);

// Wipes every kept key: the next read of each file derives its key again.
void forgetDerivedKeys();

}  // namespace qg::keyed

/*
 * Seals text under a password and opens it again, and reads and writes whole files in that form.
 * seal writes a fixed header, derives a key from the password and the header's salt through
 * DerivedKey, and enciphers the text with the whole header as associated data. openSealed
 * therefore checks the header's shape, reads back the parameters and salt, derives the same key,
 * and lets the authentication tag reject any change. Keys are looked up in the run-wide store of
 * derived_keys.h before Argon2id runs. readSealedFile and writeSealedFile add a size limit, the
 * empty-file case and atomic replacement around the two.
 */
#include "keyed/sealed_file.h"

#include <sodium.h>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstring>

#include "keyed/derived_keys.h"
#include "platform/atomic_file.h"

namespace qg::keyed {

namespace {

constexpr QByteArrayView kMagic("QGKF");
constexpr char kFormatVersion = 1;
constexpr char kAlgorithmArgon2id = 2;  // crypto_pwhash_ALG_ARGON2ID13

// With the library's sizes (16-byte salt, 24-byte nonce, 16-byte tag), the header is 54 bytes and
// the shortest valid form, that of the empty text, is 70 bytes.
constexpr qsizetype kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr qsizetype kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// magic, version, algorithm, opslimit (u32 LE), memlimit in bytes (u32 LE), salt, nonce
constexpr qsizetype kOpsOffset = 6;
constexpr qsizetype kMemOffset = 10;
constexpr qsizetype kSaltOffset = 14;
constexpr qsizetype kNonceOffset = kSaltOffset + kSaltBytes;
constexpr qsizetype kHeaderBytes = kNonceOffset + kNonceBytes;

// The parameters are read before the file is authenticated, so a changed header must not be able to make
// an open run for minutes or claim gigabytes.
constexpr std::uint32_t kMaxOpsLimit = 4;
// 128 MiB; the default of 2 passes over 16 MiB lies inside these bounds.
constexpr std::uint32_t kMaxMemLimitBytes = 128u << 20;

// Keyed files hold one line per account or setting; anything near this size is not one of ours.
constexpr qint64 kMaxFileBytes = 64 << 20;

static_assert(crypto_pwhash_ALG_ARGON2ID13 == kAlgorithmArgon2id);

bool sodiumReady() {
    // sodium_init returns 0 on first success and 1 when already initialised, both usable; the
    // static runs it once per process and remembers a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Shared by seal and openSealed, so every form seal writes is one openSealed accepts; the lower
// bounds are Argon2id's own minimums.
bool parametersAccepted(const KdfParameters& parameters) {
    return parameters.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           parameters.opsLimit <= kMaxOpsLimit &&
           parameters.memLimitBytes >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           parameters.memLimitBytes <= kMaxMemLimitBytes;
}

// Key material that is wiped when it goes out of scope.
class SecretBytes {
public:
    explicit SecretBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<std::size_t>(bytes_.size())); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

class DerivedKey {
public:
    // Looks the key up by password, salt and parameters first and runs Argon2id only on a miss,
    // keeping a successful result so the next open or write with the same input costs no
    // derivation; the UTF-8 password bytes are wiped when the constructor returns.
    DerivedKey(const QString& password, const unsigned char* salt, const KdfParameters& parameters) {
        const SecretBytes passwordBytes(password.toUtf8());
        const DerivationInput input{passwordBytes.bytes(), salt, parameters.opsLimit,
                                    parameters.memLimitBytes};
        if (findDerivedKey(input, key_)) {
            valid_ = true;
            return;
        }
        valid_ =
            crypto_pwhash(key_.data(), key_.size(), passwordBytes.bytes().constData(),
                          static_cast<unsigned long long>(passwordBytes.bytes().size()), salt,
                          parameters.opsLimit, parameters.memLimitBytes, crypto_pwhash_ALG_ARGON2ID13) == 0;
        if (valid_) {
            keepDerivedKey(input, key_);
        }
    }
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;
    ~DerivedKey() { sodium_memzero(key_.data(), key_.size()); }

    bool isValid() const { return valid_; }
    const unsigned char* data() const { return key_.data(); }

private:
    DerivedKeyBytes key_{};
    bool valid_ = false;
};

const unsigned char* bytesOf(const QByteArray& data, qsizetype offset = 0) {
    return reinterpret_cast<const unsigned char*>(data.constData()) + offset;
}

unsigned char* bytesOf(QByteArray& data, qsizetype offset = 0) {
    return reinterpret_cast<unsigned char*>(data.data()) + offset;
}

void putLittleEndian32(QByteArray& data, qsizetype offset, std::uint32_t value) {
    // Byte i holds bits 8i to 8i+7: 16 MiB, 0x01000000, is stored as 00 00 00 01.
    for (qsizetype i = 0; i < 4; ++i) {
        data[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

std::uint32_t littleEndian32(const QByteArray& data, qsizetype offset) {
    std::uint32_t value = 0;
    // Walks from the last byte to the first, shifting each in below the ones before; 00 00 00 01
    // gives 0x01000000.
    for (qsizetype i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data.at(offset + i));
    }
    return value;
}

}  // namespace

KdfParameters defaultKdfParameters() {
    return KdfParameters{2, 16u << 20};
}

QByteArray seal(const QByteArray& plainText, const QString& password, const KdfParameters& parameters) {
    if (!sodiumReady() || !parametersAccepted(parameters)) {
        return {};
    }
    // Header, then ciphertext as long as the text, then the tag: a 100-byte text seals to 54 + 100
    // + 16 = 170 bytes.
    QByteArray sealed(kHeaderBytes + plainText.size() + kTagBytes, Qt::Uninitialized);
    std::memcpy(sealed.data(), kMagic.data(), kMagic.size());
    sealed[4] = kFormatVersion;
    sealed[5] = kAlgorithmArgon2id;
    putLittleEndian32(sealed, kOpsOffset, parameters.opsLimit);
    putLittleEndian32(sealed, kMemOffset, parameters.memLimitBytes);
    // A fresh salt and nonce for each seal, so the same text and password never give the same
    // bytes twice and each write gets its own key.
    randombytes_buf(sealed.data() + kSaltOffset, kSaltBytes);
    randombytes_buf(sealed.data() + kNonceOffset, kNonceBytes);

    const DerivedKey key(password, bytesOf(sealed, kSaltOffset), parameters);
    if (!key.isValid()) {
        return {};
    }
    unsigned long long cipherBytes = 0;
    // The whole header is the associated data, so a changed parameter, salt or nonce byte makes
    // the tag check in openSealed fail even though the header stays readable.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytesOf(sealed, kHeaderBytes), &cipherBytes, bytesOf(plainText),
        static_cast<unsigned long long>(plainText.size()), bytesOf(sealed), kHeaderBytes, nullptr,
        bytesOf(sealed, kNonceOffset), key.data());
    return sealed;
}

std::optional<QByteArray> openSealed(const QByteArray& sealed, const QString& password) {
    // Shape checks come before the derivation, which is the costly step; a form shorter than
    // header plus tag cannot hold a tag.
    if (!sodiumReady() || sealed.size() < kHeaderBytes + kTagBytes || !sealed.startsWith(kMagic) ||
        sealed[4] != kFormatVersion || sealed[5] != kAlgorithmArgon2id) {
        return std::nullopt;
    }
    // These values come from the header before it is authenticated, hence the bounds check before
    // they drive a derivation.
    const KdfParameters parameters{littleEndian32(sealed, kOpsOffset), littleEndian32(sealed, kMemOffset)};
    if (!parametersAccepted(parameters)) {
        return std::nullopt;
    }
    const DerivedKey key(password, bytesOf(sealed, kSaltOffset), parameters);
    if (!key.isValid()) {
        return std::nullopt;
    }
    const qsizetype cipherBytes = sealed.size() - kHeaderBytes;
    QByteArray plainText(cipherBytes - kTagBytes, Qt::Uninitialized);
    unsigned long long plainBytes = 0;
    // A wrong password and any changed, removed or added byte fail here alike; the two cannot be
    // told apart.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            bytesOf(plainText), &plainBytes, nullptr, bytesOf(sealed, kHeaderBytes),
            static_cast<unsigned long long>(cipherBytes), bytesOf(sealed), kHeaderBytes,
            bytesOf(sealed, kNonceOffset), key.data()) != 0) {
        return std::nullopt;
    }
    return plainText;
}

SealedFileContent readSealedFile(const QString& path, const QString& password) {
    const QFileInfo info(path);
    // Only absence counts as Missing; every other failure is Unreadable, so callers do not
    // overwrite a file they could not open.
    if (!info.exists()) {
        return {SealedFileState::Missing, {}};
    }
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return {SealedFileState::Unreadable, {}};
    }
    const QByteArray sealed = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {SealedFileState::Unreadable, {}};
    }
    // A zero-byte file is taken as the empty text without being deciphered.
    if (sealed.isEmpty()) {
        return {SealedFileState::Opened, {}};
    }
    std::optional<QByteArray> plainText = openSealed(sealed, password);
    if (!plainText) {
        return {SealedFileState::Unreadable, {}};
    }
    return {SealedFileState::Opened, std::move(*plainText)};
}

bool writeSealedFile(const QString& path, const QString& password, const QByteArray& plainText) {
    const QByteArray sealed = seal(plainText, password);
    // A successful seal is never empty, because the header alone is 54 bytes; empty means the
    // library or the parameters failed.
    if (sealed.isEmpty()) {
        return false;
    }
    // The cookie sets hold login sessions; other users of the machine have no business reading them.
    return bool(platform::writeFileAtomically(path, sealed, platform::FileAccess::OwnerOnlyWhenNew));
}

}  // namespace qg::keyed

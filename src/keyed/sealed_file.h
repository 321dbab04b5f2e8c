#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Password-enciphered files. The key comes from the password through Argon2id with a fresh random salt
// for every write; the text is enciphered with XChaCha20-Poly1305 under a fresh random nonce. A small
// header (magic, format version, the Argon2id parameters, salt, nonce) is authenticated with the text, so
// a wrong password, a cut-off file and a changed byte anywhere are all told apart from a good file.
namespace qg::keyed {

struct KdfParameters {
    std::uint32_t opsLimit = 0;       // Argon2id passes
    std::uint32_t memLimitBytes = 0;  // Argon2id memory
};

// What new files are written with: one derivation takes about 11 ms on an idle two-core machine, so that a
// write (one derivation to open the old file, one for the new salt) stays well under 50 ms. A key derived
// once is kept for the rest of the run (derived_keys.h): reading a file again, or one the run wrote, costs
// no derivation.
KdfParameters defaultKdfParameters();

// The enciphered form of the text; empty when the cipher library cannot be used or the parameters are
// outside what openSealed accepts.
QByteArray seal(const QByteArray& plainText, const QString& password,
                const KdfParameters& parameters = defaultKdfParameters());

// The text of an enciphered form; nothing when the password is wrong or the bytes are not exactly what
// seal wrote (truncated, extended, changed, another format version, parameters out of bounds).
std::optional<QByteArray> openSealed(const QByteArray& sealed, const QString& password);

enum class SealedFileState {
    Missing,     // no file at the path
    Opened,      // read and deciphered; a file of zero bytes holds the empty text
    Unreadable,  // cannot be read or deciphered: must not be overwritten, or its data would be lost
};

struct SealedFileContent {
    SealedFileState state = SealedFileState::Missing;
    QByteArray plainText;
};

SealedFileContent readSealedFile(const QString& path, const QString& password);

// Replaces the file at once: the enciphered text goes to a temporary file in the same folder, is flushed
// to disk and renamed over the old file, so a crash or a full disk leaves either the old or the new file,
// never a part. New files are readable by their owner only. False when anything fails; the old file is
// then untouched and no temporary file stays behind.
bool writeSealedFile(const QString& path, const QString& password, const QByteArray& plainText);

}  // namespace qg::keyed

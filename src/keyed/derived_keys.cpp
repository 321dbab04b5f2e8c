/*
 * Caches password-derived keys for the current process in a single libsodium guarded allocation
 * behind one mutex. An entry is found by matching its operations limit, memory limit, salt and a
 * keyed hash of the password. A logical clock stamps every hit and every store, so a full cache
 * replaces its least recently used entry. If libsodium cannot start or the memory cannot be had,
 * nothing is kept and every lookup misses.
 */
#include "keyed/derived_keys.h"

#include <sodium.h>
#include <cstring>
#include <mutex>

namespace qg::keyed {

namespace {

// These checks tie the header's constants to libsodium's sizes, so a mismatch fails to compile.
static_assert(kDerivedKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(kDerivedSaltBytes == crypto_pwhash_SALTBYTES);

// A cookie-set file per site plus the settings file: a few dozen cover a long session.
constexpr std::size_t kCapacity = 32;

struct Entry {
    // Keyed hash of the password (its key is random per run), so the store holds no password and no
    // verifier that would outlive the run.
    unsigned char passwordTag[crypto_generichash_BYTES];
    unsigned char salt[kDerivedSaltBytes];
    std::uint32_t opsLimit;
    std::uint32_t memLimitBytes;
    DerivedKeyBytes key;
    std::uint64_t lastUse;  // 0: the slot is free
};

// The tag key, the entries and the clock share one guarded allocation.
struct Store {
    unsigned char tagKey[crypto_generichash_KEYBYTES];
    Entry entries[kCapacity];
    // Only ever incremented before use, so a stamp is never 0, which marks a free slot.
    std::uint64_t clock;
};

class KeyStore {
public:
    KeyStore() {
        // On failure store_ stays null, and find, keep and forget do nothing.
        if (sodium_init() < 0) {
            return;
        }
        // Guarded, locked pages: kept out of swap and core dumps where the system allows.
        store_ = static_cast<Store*>(sodium_malloc(sizeof(Store)));
        if (store_ != nullptr) {
            // Zeroing marks every slot free (lastUse 0).
            sodium_memzero(store_, sizeof(Store));
            randombytes_buf(store_->tagKey, sizeof store_->tagKey);
        }
    }
    ~KeyStore() {
        if (store_ != nullptr) {
            sodium_free(store_);  // wipes the pages first
        }
    }
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    bool find(const DerivationInput& input, DerivedKeyBytes& key) {
        const std::lock_guard lock(mutex_);
        Entry* entry = store_ != nullptr ? match(input, tagOf(input).data()) : nullptr;
        if (entry == nullptr) {
            return false;
        }
        // A hit counts as a use, which protects the entry from replacement.
        entry->lastUse = ++store_->clock;
        key = entry->key;
        return true;
    }

    void keep(const DerivationInput& input, const DerivedKeyBytes& key) {
        const std::lock_guard lock(mutex_);
        if (store_ == nullptr) {
            return;
        }
        const std::array<unsigned char, crypto_generichash_BYTES> tag = tagOf(input);
        Entry* slot = match(input, tag.data());
        // With no match, the slot with the smallest stamp is taken, so free slots (0) are filled
        // before any kept key is dropped. With 32 used slots stamped 5 to 36, the slot stamped 5
        // is overwritten.
        if (slot == nullptr) {
            slot = &store_->entries[0];
            for (Entry& entry : store_->entries) {
                if (entry.lastUse < slot->lastUse) {
                    slot = &entry;
                }
            }
        }
        std::memcpy(slot->passwordTag, tag.data(), tag.size());
        std::memcpy(slot->salt, input.salt, kDerivedSaltBytes);
        slot->opsLimit = input.opsLimit;
        slot->memLimitBytes = input.memLimitBytes;
        slot->key = key;
        slot->lastUse = ++store_->clock;
    }

    void forget() {
        const std::lock_guard lock(mutex_);
        if (store_ != nullptr) {
            // Only the entries are wiped; the tag key and the clock stay, and every slot reads as
            // free again.
            sodium_memzero(store_->entries, sizeof store_->entries);
        }
    }

private:
    std::array<unsigned char, crypto_generichash_BYTES> tagOf(const DerivationInput& input) const {
        std::array<unsigned char, crypto_generichash_BYTES> tag{};
        // The password is hashed with the per-run random tag key, so the same password yields the
        // same tag only within this run.
        crypto_generichash(
            tag.data(), tag.size(), reinterpret_cast<const unsigned char*>(input.password.data()),
            static_cast<unsigned long long>(input.password.size()), store_->tagKey, sizeof store_->tagKey);
        return tag;
    }

    Entry* match(const DerivationInput& input, const unsigned char* tag) {
        for (Entry& entry : store_->entries) {
            // Free slots are skipped. sodium_memcmp compares in time that does not depend on where
            // the bytes differ.
            if (entry.lastUse != 0 && entry.opsLimit == input.opsLimit &&
                entry.memLimitBytes == input.memLimitBytes &&
                sodium_memcmp(entry.salt, input.salt, kDerivedSaltBytes) == 0 &&
                sodium_memcmp(entry.passwordTag, tag, crypto_generichash_BYTES) == 0) {
                return &entry;
            }
        }
        return nullptr;
    }

    std::mutex mutex_;
    Store* store_ = nullptr;
};

KeyStore& keyStore() {
    // Built on first use with thread-safe static initialization, and destroyed at exit, which
    // frees and wipes the store.
    static KeyStore store;
    return store;
}

}  // namespace

bool findDerivedKey(const DerivationInput& input, DerivedKeyBytes& key) {
    return keyStore().find(input, key);
}

void keepDerivedKey(const DerivationInput& input, const DerivedKeyBytes& key) {
    keyStore().keep(input, key);
}

void forgetDerivedKeys() {
    keyStore().forget();
}

}  // namespace qg::keyed

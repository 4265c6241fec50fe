#pragma once
// Checks a login name and password against the store's Argon2id hashes. An unknown name costs the
// same verification as a wrong password (against a decoy hash), so both read alike from outside.
// Failures count per name and source address: after kFreeFailures in a row from one source, that
// source is held back for a wait that doubles with every further failure, up to kMaxWait, while
// the same name from any other source is checked as ever; an account's failures from all sources
// together reach a ceiling that holds it back for at most a minute, except at the sources it
// trusts after a right password from them, so guessers at ever new addresses cannot lock its
// player out. A held try is answered
// without a check, as is a held unknown name. Only a checked try that failed counts: tries in
// flight never do, and the hold is read again right before each check, so a burst gets few more
// checks than tries one by one. The counts live in the store, so every server process on it
// agrees. A verified login is remembered for a few minutes under a keyed digest, so a
// synchronisation's many requests pay for one verification. Verifications wait in a bounded
// queue: a name from a source without a recent failure goes first, unless the name failed lately
// elsewhere and the source is not one it trusts; the rest (unknown names among them) after, and a
// try that finds its lane full is answered kBusy at once, unchecked and uncounted. Any thread may
// call Check. DEPENDENCIES: libsodium.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ServerLimits.h"
#include "port/HashQueue.h"
#include "store/Store.h"

enum class LoginVerdict {
    kOk,
    kFailed,
    kLocked,  // the account is locked by the organiser
    kHeld,    // too many failures: held back, the password unchecked
    kBusy,    // too many checks waiting: the password unchecked, nothing counted
};

struct LoginCheck {
    LoginVerdict verdict = LoginVerdict::kFailed;
    AccountRecord account;            // filled for kOk and kLocked
    std::uint64_t tablesVersion = 0;  // the store's, read with the account
};

class CLoginGate {
public:
    explicit CLoginGate(CStore& store);

    // source: the client's address; one for all when empty.
    LoginCheck Check(const std::string& name, const std::string& password,
                     const std::string& source = {});

    // The Argon2id string for a new password; throws std::runtime_error when out of memory.
    static std::string HashPassword(const std::string& password);

    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kMaxWait{60};
    static constexpr int kAccountCeiling = 50;
    static constexpr int kMaxParallelHashes = static_cast<int>(ServerLimits::kHashThreads);
    static constexpr std::chrono::seconds kAccountHold{60};

private:
    using Clock = std::chrono::steady_clock;
    struct Verified {
        std::string hash;  // the account's hash when verified; a new hash voids the entry
        Clock::time_point until;
    };

    enum class Checked { kRight, kWrong, kHeld, kBusy };
    // Holds a hashing slot while it reads the hold, verifies and counts a failure.
    Checked Verify(const std::string& name, const std::string& source, const std::string& hash,
                   const std::string& password, CHashQueue::Lane lane);
    CHashQueue::Lane LaneOf(const std::string& name, const std::string& source, bool known,
                            Clock::time_point now);
    void NoteFailure(const std::string& name, const std::string& source, Clock::time_point now);
    using Marks = std::unordered_map<std::string, Clock::time_point>;  // key -> until when
    // Caller holds mutex_. Marks the key for kSuspectFor from now; a full map drops its expired
    // marks first, then all.
    static void Remember(Marks& marks, const std::string& key, Clock::time_point now);
    static bool IsMarked(Marks& marks, const std::string& key, Clock::time_point now);
    std::string CacheKey(const std::string& name, const std::string& password) const;
    void NoteSuccess(const std::string& key, const std::string& hash, Clock::time_point now);
    bool IsRemembered(const std::string& key, const std::string& hash, Clock::time_point now);

    CStore& store_;
    std::string decoyHash_;
    unsigned char cacheKey_[32];

    std::mutex mutex_;
    std::unordered_map<std::string, Verified> verified_;

    // Name and source pairs that failed lately; their tries wait in the second lane.
    Marks failed_;
    // Names that failed lately from any source: their tries from sources they do not trust
    // wait in the second lane too.
    Marks suspectNames_;

    // Each verification takes tens of megabytes; only a few run at once.
    CHashQueue hashes_;
};

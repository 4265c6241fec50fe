#pragma once
// Checks a login name and password against the store's Argon2id hashes. An unknown name costs the
// same verification as a wrong password (against a decoy hash), so both read alike from outside.
// After kFreeFailures failed logins in a row a name is refused for a wait that doubles with every
// further failure, counted in the store so that every server process on it refuses alike; a
// verified login is remembered for a few minutes under a keyed digest, so a synchronisation's many
// requests pay for one verification. A name being refused costs no verification at all.
// Verifications wait in a bounded queue: names of accounts without a recent failure go first, the
// rest (unknown names among them) after, and a login finding its lane full is answered kBusy at
// once. Any thread may call Check. DEPENDENCIES: libsodium.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ServerLimits.h"
#include "port/HashQueue.h"
#include "store/Store.h"

// kBusy: too many verifications waiting; the password was not checked and no failure counted.
enum class LoginVerdict { kOk, kFailed, kLocked, kBusy };

struct LoginCheck {
    LoginVerdict verdict = LoginVerdict::kFailed;
    AccountRecord account;  // filled for kOk and kLocked
};

class CLoginGate {
public:
    explicit CLoginGate(CStore& store);

    LoginCheck Check(const std::string& name, const std::string& password);

    // The Argon2id string for a new password; throws std::runtime_error when out of memory.
    static std::string HashPassword(const std::string& password);

    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kMaxWait{60};

private:
    using Clock = std::chrono::steady_clock;
    struct Verified {
        std::string hash;  // the account's hash when verified; a new hash voids the entry
        Clock::time_point until;
    };

    bool Verify(const std::string& hash, const std::string& password);
    CHashQueue::Lane LaneOf(const std::string& name, bool known, Clock::time_point now);
    void NoteFailure(const std::string& name, Clock::time_point now);
    std::string CacheKey(const std::string& name, const std::string& password) const;
    void NoteSuccess(const std::string& name, const std::string& key, const std::string& hash,
                     Clock::time_point now);
    bool IsRemembered(const std::string& key, const std::string& hash, Clock::time_point now);

    CStore& store_;
    std::string decoyHash_;
    unsigned char cacheKey_[32];

    std::mutex mutex_;
    std::unordered_map<std::string, Verified> verified_;

    // Names that failed lately, until when; their next tries wait in the second lane.
    std::unordered_map<std::string, Clock::time_point> failed_;

    // Each verification takes tens of megabytes; only a few run at once.
    CHashQueue hashes_;
};

#pragma once
// Checks a login name and password against the store's Argon2id hashes. An unknown name costs the
// same verification as a wrong password (against a decoy hash), so both read alike from outside.
// After kFreeFailures failed logins in a row a name is refused for a wait that doubles with every
// further failure, counted in the store so that every server process on it refuses alike; a
// verified login is remembered for a few minutes under a keyed digest, so a synchronisation's many
// requests pay for one verification. Any thread may call Check. DEPENDENCIES: libsodium.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/Store.h"

enum class LoginVerdict { kOk, kFailed, kLocked };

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
    std::string CacheKey(const std::string& name, const std::string& password) const;
    void NoteSuccess(const std::string& key, const std::string& hash, Clock::time_point now);
    bool IsRemembered(const std::string& key, const std::string& hash, Clock::time_point now);

    CStore& store_;
    std::string decoyHash_;
    unsigned char cacheKey_[32];

    std::mutex mutex_;
    std::unordered_map<std::string, Verified> verified_;

    // Each verification takes tens of megabytes; only a few run at once.
    std::mutex hashMutex_;
    std::condition_variable hashFree_;
    int hashing_ = 0;
};

/*
 * Decides whether a name and password may log in while keeping costly Argon2id runs few. Check
 * first looks for a recent success in memory, then for a hold in the store, and only then lets
 * Verify queue for a hashing slot in the lane LaneOf picks. The outcome goes to the store as a
 * failure or a login, and into in-memory marks that steer later tries. mutex_ guards the in-memory
 * maps and is not held during a store call or a hash.
 */
#include "port/LoginGate.h"

#include <sodium.h>

#include <stdexcept>

namespace {

// Counted from the login that was verified; a later hit does not extend it.
constexpr auto kRememberFor = std::chrono::minutes(10);
// A name's failed login from a source sends its next tries from there to the second lane for
// this long.
constexpr auto kSuspectFor = std::chrono::minutes(10);
constexpr std::size_t kMaxEntries = 10000;

std::int64_t WallMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A full map of entries that last until a time drops its expired ones first, then all.
template <typename Map, typename Until>
void MakeRoom(Map& map, std::chrono::steady_clock::time_point now, Until until) {
    // Runs before an insert, with the map's lock held. Emptying a map full of live entries bounds
    // memory at the price of more hashing or forgotten failures.
    if (map.size() < kMaxEntries) return;
    for (auto it = map.begin(); it != map.end();)
        it = until(it->second) < now ? map.erase(it) : std::next(it);
    if (map.size() >= kMaxEntries) map.clear();
}

LoginSlowDown SlowDownRule() {
    LoginSlowDown rule;
    rule.freeFailures = CLoginGate::kFreeFailures;
    rule.firstWait = 1000;
    rule.maxWait = std::chrono::milliseconds(CLoginGate::kMaxWait).count();
    rule.accountCeiling = CLoginGate::kAccountCeiling;
    rule.accountHold = std::chrono::milliseconds(CLoginGate::kAccountHold).count();
    return rule;
}

// One key for a name and a source, which neither can forge for another pair.
std::string PairKey(const std::string& name, const std::string& source) {
    // The length marks where the name ends: "ab" from "c" gives 2:abc, while "a" from "bc" gives
    // 1:abc.
    return std::to_string(name.size()) + ":" + name + source;
}

}  // namespace

CLoginGate::CLoginGate(CStore& store)
    : store_(store),
      hashes_(ServerLimits::kHashThreads, ServerLimits::kPlayerQueue, ServerLimits::kOtherQueue) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    randombytes_buf(cacheKey_, sizeof cacheKey_);
    // A hash of random bytes stands in for names without an account, so a try at one still goes
    // through a password check.
    unsigned char decoy[24];
    randombytes_buf(decoy, sizeof decoy);
    decoyHash_ = HashPassword(std::string(reinterpret_cast<char*>(decoy), sizeof decoy));
}

std::string CLoginGate::HashPassword(const std::string& password) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return hash;
}

CLoginGate::Checked CLoginGate::Verify(const std::string& name, const std::string& source,
                                       const std::string& hash, const std::string& password,
                                       CHashQueue::Lane lane) {
    // The place lives until Verify returns, so a failure is noted in the store before the slot
    // goes to the next in line, whose hold check comes after it.
    auto place = hashes_.Enter(lane);
    if (!place) return Checked::kBusy;
    place->Wait();
    // Wall time, because other processes on the store read the same hold. Read again here:
    // the failures of the tries ahead in the queue have been counted meanwhile.
    if (store_.IsLoginHeld(name, source, WallMilliseconds())) return Checked::kHeld;
    if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0)
        return Checked::kRight;
    store_.NoteLoginFailure(name, source, WallMilliseconds(), SlowDownRule());
    return Checked::kWrong;
}

// Example: a wrong password for a known name from source A sends A to the second lane for ten
// minutes, and in that time source B keeps the first lane only if the store trusts it for that
// name.
CHashQueue::Lane CLoginGate::LaneOf(const std::string& name, const std::string& source, bool known,
                                    Clock::time_point now) {
    if (!known) return CHashQueue::Lane::kSecond;
    const std::string pair = PairKey(name, source);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (IsMarked(failed_, pair, now)) return CHashQueue::Lane::kSecond;
        // Guessers at ever new addresses: once the name failed from anywhere, only the sources
        // it trusts stay ahead of them.
        if (!IsMarked(suspectNames_, name, now)) return CHashQueue::Lane::kFirst;
    }
    // Asked of the store outside the lock, so that a slow store holds up no other login.
    return store_.IsSourceTrusted(name, source, WallMilliseconds()) ? CHashQueue::Lane::kFirst
                                                                    : CHashQueue::Lane::kSecond;
}

// Check calls this for existing accounts only, so made-up names do not fill the maps.
void CLoginGate::NoteFailure(const std::string& name, const std::string& source,
                             Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Remember(failed_, PairKey(name, source), now);
    Remember(suspectNames_, name, now);
}

void CLoginGate::Remember(Marks& marks, const std::string& key, Clock::time_point now) {
    MakeRoom(marks, now, [](Clock::time_point until) { return until; });
    // Overwrites an older mark, so a new failure starts the ten minutes again.
    marks[key] = now + kSuspectFor;
}

bool CLoginGate::IsMarked(Marks& marks, const std::string& key, Clock::time_point now) {
    auto found = marks.find(key);
    if (found == marks.end()) return false;
    if (found->second > now) return true;
    marks.erase(found);
    return false;
}

// A keyed digest, so the cache holds no plain password; the key is random per gate. Hashing the
// name's length first keeps "ab" with "c" apart from "a" with "bc".
std::string CLoginGate::CacheKey(const std::string& name, const std::string& password) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, cacheKey_, sizeof cacheKey_, 32);
    const std::uint64_t nameSize = name.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&nameSize),
                              sizeof nameSize);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(name.data()),
                              name.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                              password.size());
    unsigned char digest[32];
    crypto_generichash_final(&state, digest, sizeof digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

LoginCheck CLoginGate::Check(const std::string& name, const std::string& password,
                             const std::string& source) {
    LoginCheck check;
    const auto now = Clock::now();
    const std::string key = CacheKey(name, password);
    // The version comes along with the account so that the game port can match its cached tables
    // against it.
    auto account = store_.FindAccountAndVersion(name, check.tablesVersion);

    if (account && IsRemembered(key, account->hash, now)) {
        // Verified within the last minutes: no Argon2id, and no failures to clear.
    } else {
        // Asked before queueing, so a held login takes no place in line; Verify asks again after
        // the wait.
        if (store_.IsLoginHeld(name, source, WallMilliseconds())) {
            check.verdict = LoginVerdict::kHeld;
            return check;
        }
        const Checked checked = Verify(name, source, account ? account->hash : decoyHash_, password,
                                       LaneOf(name, source, account.has_value(), now));
        if (checked == Checked::kHeld) check.verdict = LoginVerdict::kHeld;
        if (checked == Checked::kBusy) check.verdict = LoginVerdict::kBusy;
        if (checked == Checked::kWrong && account) NoteFailure(name, source, now);
        // Without an account even a match with the decoy is no login.
        if (checked != Checked::kRight || !account) return check;
        store_.ClearLoginFailures(name, source, WallMilliseconds());
        // Stamped when the password is checked, so at most the remembering time late.
        store_.NoteLogin(name, WallMilliseconds() / 1000);
        // Takes mutex_ itself, so it has to come before the lock below.
        NoteSuccess(key, account->hash, now);
        std::lock_guard<std::mutex> lock(mutex_);
        // Only this pair is cleared; the mark on the name stays until it runs out, so sources the
        // store does not trust remain in the second lane.
        failed_.erase(PairKey(name, source));
    }
    check.account = std::move(*account);
    // Reached only with the right password, so a wrong one does not reveal that the account is
    // locked.
    check.verdict = check.account.locked ? LoginVerdict::kLocked : LoginVerdict::kOk;
    return check;
}

void CLoginGate::NoteSuccess(const std::string& key, const std::string& hash,
                             Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    MakeRoom(verified_, now, [](const Verified& v) { return v.until; });
    verified_[key] = Verified{hash, now + kRememberFor};
}

bool CLoginGate::IsRemembered(const std::string& key, const std::string& hash,
                              Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = verified_.find(key);
    if (found == verified_.end()) return false;
    // A different stored hash means the password was set anew, so the remembered login no longer
    // counts.
    if (found->second.until < now || found->second.hash != hash) {
        verified_.erase(found);
        return false;
    }
    return true;
}

#pragma once
// A ProTracker module of the sound kit, played from the program's resources in place. With
// the repeat flag the song goes on from its restart position whenever it ends.

#include <cstdint>

typedef struct _Mix_Music Mix_Music;
class CResourceModule;

class CKitModule {
public:
    CKitModule() = default;
    ~CKitModule();
    CKitModule(const CKitModule&) = delete;
    CKitModule& operator=(const CKitModule&) = delete;

    bool LoadFromResource(const CResourceModule* instance, int id);
    void SetRepeat(bool repeat) { repeat_ = repeat; }
    bool Repeats() const { return repeat_; }
    bool IsEmpty() const { return music_ == nullptr; }
    int RestartOrder() const { return restartOrder_; }  // the order the song goes on from
    Mix_Music* Music() const { return music_; }

private:
    Mix_Music* music_ = nullptr;
    bool repeat_ = false;
    int restartOrder_ = 0;
};

#pragma once
// The game music from a PTMOD resource, on the output's one music player. Reference-counted
// like the effects; destroying it stops the music.

#include "base/RefCounted.h"
#include "base/Str.h"
#include "platform/soundkit/KitModule.h"

class CResourceModule;

class CMusicTrack : public CRefCounted {
public:
    CMusicTrack(const CResourceModule* instance, int id, const CStr& type);  // opens the output
    ~CMusicTrack() override;

    void Play(bool repeat);  // nothing while the music player is busy or it is empty
    int Id() const { return id_; }
    bool IsEmpty() const { return module_.IsEmpty(); }

private:
    int id_;
    CStr type_;
    CKitModule module_;
};

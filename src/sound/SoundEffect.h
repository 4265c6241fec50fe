#pragma once
// A sound effect from a WAVE resource. Playing is fire and forget; stopping is global, so
// destroying any effect silences every effect. Reference-counted: the resource cache holds
// one reference and every sprite or screen that keeps the effect adds its own.

#include "base/RefCounted.h"
#include "base/Str.h"
#include "platform/soundkit/KitSample.h"

class CResourceModule;

class CSoundEffect : public CRefCounted {
public:
    CSoundEffect(const CResourceModule* instance, int id, const CStr& type);  // opens the output
    ~CSoundEffect() override;

    void Play(bool repeat);  // on a free voice; nothing when all are busy or it is empty
    int Id() const { return id_; }
    bool IsEmpty() const { return sample_.IsEmpty(); }

private:
    int id_;
    CStr type_;
    CKitSample sample_;
};

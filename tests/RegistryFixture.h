#pragma once
// The set-up most unit tests of the stores and the screens share: the program's own resources,
// a settings file of the test's own in a temporary folder, open for the test and closed after
// it, and, given an epoch, the virtual clock from those seconds since 1970 on.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TempDir.h"
#include "platform/os/Clock.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"

class RegistryFixture : public testing::Test {
protected:
    explicit RegistryFixture(std::int64_t epoch = 0) : epoch_(epoch) {}

    void SetUp() override {
        SetModuleInstance(&CResourceModule::Program());
        ASSERT_TRUE(CRegistry::Instance().Open(RegistryFile()));
        if (epoch_) CClock::UseVirtualTime(epoch_);
    }
    void TearDown() override {
        CRegistry::Instance().Close();
        CRegistry::Instance().WriteBehind(false);
        if (epoch_) CClock::UseRealTime();
    }

    std::string RegistryFile() const { return dir_.Path() + "/registry.sqlite3"; }
    // The stored tournaments in the registry's text form.
    static std::string ExportTournaments() {
        return CRegFile::Export(CRegistry::Instance(), "Software\\qorvel\\Frothex\\Tournaments");
    }

    TempDir dir_;

private:
    std::int64_t epoch_;
};

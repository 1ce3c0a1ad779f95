#pragma once

#include "Core/SettingsStore.h"

namespace veltrane::bench {

// A joined handset past the introduction, with no server to answer: the shell's first requests
// fail at once and nothing waits on the network. Written into the current sandbox home.
inline void storeJoinedHandset()
{
    auto& settings = SettingsStore::shared();
    settings.resetForTesting();
    settings.setValue(SettingsKey::CodeKey, PlistValue(""));
    settings.setValue(SettingsKey::WizardDone, PlistValue(true));
    settings.save();
}

} // namespace veltrane::bench

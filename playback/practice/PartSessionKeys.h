#pragma once

#include "PartSettings.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// One configuration's part and band focus (PartSettings) in a session file. The keys sit in the
// configuration's object beside its pitch and formant, named and worded as velmar-render's
// options are: "part" ("sides", "centre" or a position from -1 to 1), "part-width",
// "part-amount" (percent), "band" and "focus" ("LOW-HIGH" in Hz). They are written only when they
// change the sound, so that a session of the whole mix is the text it was before the part
// existed, and a file without them reads as "all". Message thread (or any one thread at a time).
namespace PartSessionKeys
{
// The members to write into the configuration's object, in order: a key and its value (a string,
// or a number to write as one).
std::vector<std::pair<const char*, juce::var>> members (const PartSettings& part);

// Takes the keys present in the configuration's object into `part`. A value that cannot be used
// is left out (that setting keeps what it had) and named in `leftOut` with the configuration's
// name ("the part of B").
void read (const juce::var& configuration, const juce::String& name, PartSettings& part, juce::StringArray& leftOut);
} // namespace PartSessionKeys

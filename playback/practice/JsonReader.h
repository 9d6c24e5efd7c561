#pragma once

#include <juce_core/juce_core.h>

// Reads JSON text into the framework's var (objects as DynamicObject, arrays, strings, numbers as
// double, true/false, null as void), for texts that come from anywhere: a session written by hand
// or by another program, or damaged.
//
// Unlike the framework's own parser it refuses text nested deeper than `deepestNesting` levels
// before descending further (so a hostile file cannot exhaust the stack, neither here nor when
// the var is destroyed), refuses text after the value, decodes \u escapes written as UTF-16
// surrogate pairs, and reads \u0000 (which a juce::String cannot hold) and lone surrogates as
// U+FFFD, the replacement character. Members with an empty key are skipped; of repeated keys the
// last one counts. Any thread; no shared state.
namespace JsonReader
{
inline constexpr int deepestNesting = 32;

// On failure `result` is void and the message says what is wrong and where ("line 3: ...").
juce::Result parse (const juce::String& text, juce::var& result);
} // namespace JsonReader

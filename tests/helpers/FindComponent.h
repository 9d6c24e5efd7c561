#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

// Finds a window's controls the way a user does, by what they show, in whichever panel they lie.
namespace FindComponent
{
// The first component under `parent`, at any depth, that `matches`.
inline juce::Component* first (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child))
            return child;

        if (auto* found = first (*child, matches))
            return found;
    }

    return nullptr;
}

template <typename Type>
bool isA (juce::Component& c)
{
    if constexpr (std::is_same_v<Type, juce::Component>)
        return true;
    else
        return dynamic_cast<Type*> (&c) != nullptr;
}

// The control under `parent` whose tooltip is `tooltip` and whose type is Type, or null.
template <typename Type = juce::Component>
Type* withTooltip (juce::Component& parent, const juce::String& tooltip)
{
    return dynamic_cast<Type*> (first (parent,
                                       [&] (juce::Component& c)
                                       {
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c);
        return tip != nullptr && tip->getTooltip() == tooltip && isA<Type> (c);
    }));
}
} // namespace FindComponent

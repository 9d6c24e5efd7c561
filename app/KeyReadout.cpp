#include "KeyReadout.h"

#include "HeardKey.h"

KeyReadout::KeyReadout (const Player& p, const SongAnalysis& m, std::function<int()> selected)
    : player (p),
      music (m),
      selectedConfiguration (std::move (selected))
{
    // The longest line ("G# minor at −0.86, +14 cents (tuned +13)") fits the room beside the
    // pitch's value at the window's default width.
    setMinimumHorizontalScale (0.6f);
}

juce::String KeyReadout::currentText() const
{
    if (music.isAnalysing())
        return "finding the key...";

    const auto& analysis = music.getAnalysis();

    if (! analysis.has_value())
        return {};

    const auto c = selectedConfiguration();
    return HeardKey::describe (analysis->key, analysis->tuningCents,
                               player.getPitch (c) + player.getVarispeedSemitones(), player.getFineTune (c));
}

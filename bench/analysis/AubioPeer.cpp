#include "PeerAnalysis.h"

#include <aubio/aubio.h>

MusicAnalysis analyseWithAubio (const std::vector<float>& mono, double rate)
{
    // aubio's own defaults for its tempo tool: 1024-sample windows, 512-sample hops.
    constexpr uint_t window = 1024, hop = 512;
    auto* tempo = new_aubio_tempo ("default", window, hop, (uint_t) rate);
    auto* input = new_fvec (hop);
    auto* output = new_fvec (1);
    MusicAnalysis analysis;

    for (size_t start = 0; start + hop <= mono.size(); start += hop)
    {
        for (uint_t i = 0; i < hop; ++i)
            input->data[i] = mono[start + i];

        aubio_tempo_do (tempo, input, output);

        if (output->data[0] != 0.0f)
            analysis.beats.push_back (aubio_tempo_get_last_s (tempo));
    }

    // The tempo of its beats, as for the other libraries: its own last tempo estimate scored worse.
    analysis.bpm = medianTempo (analysis.beats);

    analysis.beatConfidence = aubio_tempo_get_confidence (tempo);
    del_fvec (output);
    del_fvec (input);
    del_aubio_tempo (tempo);
    return analysis;
}

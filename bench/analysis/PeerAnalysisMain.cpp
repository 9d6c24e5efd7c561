// velmar_analysis_peers RATE BEATS_PER_BAR < SAMPLES: qm-dsp's and aubio's analyses of a
// recording as two lines of JSON ("qm-dsp {...}", "aubio {...}"), in the form velmar-render
// --analyse prints. SAMPLES: the recording mixed to one channel as raw 32-bit floats
// (sox FILE -t f32 -c 1 -), so that neither library's result depends on how a file was read.

#include "AnalysisJson.h"
#include "PeerAnalysis.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: velmar_analysis_peers RATE BEATS_PER_BAR < SAMPLES\n";
        return 1;
    }

    std::vector<float> mono;
    float block[4096];

    for (size_t read; (read = std::fread (block, sizeof (float), 4096, stdin)) > 0;)
        mono.insert (mono.end(), block, block + read);

    const auto rate = std::atof (argv[1]);
    std::cout << "qm-dsp " << analysisToJson (analyseWithQmDsp (mono, rate, std::atoi (argv[2]))) << "\n";
    std::cout << "aubio " << analysisToJson (analyseWithAubio (mono, rate)) << "\n";
    return 0;
}

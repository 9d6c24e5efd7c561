#pragma once

// Public face of the spectral engine: a handle holding its table of fifteen operations
// (the vtable, in the order below) and a pointer to its instance. No exception crosses
// this interface; every operation answers with a status code or a count.
//
// Threading: an instance has no locks. All operations of one handle must be called from
// one thread at a time; separate handles are independent.

struct EngineState;

namespace VelmarStatus
{
constexpr int ok = 0;
constexpr int incorrectChannelCount = -10000;
constexpr int outOfMemory = -9999;
constexpr int instanceDoesNotExist = -9998;
constexpr int incompatibleSampleRate = -9997;
constexpr int notInitialised = -9996;
constexpr int valueOutOfRange = -9995;
constexpr int tooManyFramesRequested = -9994;
constexpr int nullSource = -9993;
}

// What an engine accepts. Callers check their input against these rather than keep copies.
namespace VelmarLimits
{
constexpr int lowestSampleRate = 32000;   // Hz
constexpr int highestSampleRate = 196000; // Hz
constexpr int maxChannels = 8;
// Pitch and formant shifts, in semitones.
constexpr float lowestSemitones = -24.0f, highestSemitones = 24.0f;
// Pitch and formant given as percent of the original.
constexpr float lowestPercent = 25.0f, highestPercent = 400.0f;
// Speed in percent of the original: above 0, at most this.
constexpr float highestSpeedPercent = 800.0f;
// Input samples are taken up to this magnitude. pushInput clamps a finite sample beyond
// it to +/- this bound and treats NaN and +/-inf as 0, so that no input can drive the
// engine's energies (squared spectra summed over channels, up to 8192-point frames)
// or formant ratios past the float range. 1e6 is 120 dB above full scale and leaves
// more than 1e16 of headroom below overflow. Loaders clamp file samples to it as well.
constexpr float maxInputMagnitude = 1.0e6f;
// The part's soft window: its half-width on the -1 (left) ... +1 (right) panning scale.
constexpr float narrowestPartWidth = 0.05f, widestPartWidth = 1.0f;
// Frequencies of the part's band and the band focus's cuts, in Hz. 0 as the low end and
// highestBandHz (or above) as the high end leave that side of the range open.
constexpr float highestBandHz = 96000.0f;
}

// The user-facing text for a status code, or "" for codes without a message.
const char* velmarErrorMessage (int status);

class Velmar final
{
public:
    // Real-time safe (no allocation, no locks): process, flush, getOutputAvailable,
    // getFramesNeeded, pullOutput, pushInput, the setters, getNumChannels, setFreeze, reset.
    virtual int setSampleRate (int sampleRate);
    virtual int reset();
    virtual int process();
    virtual int flush();
    virtual int getOutputAvailable();
    virtual int getFramesNeeded();
    virtual int pullOutput (float* dest, int frames);
    virtual int pushInput (const float* src, int frames, int order);
    virtual int setPitchSemitones (float semitones);
    virtual int setPitchPercent (float percent);
    virtual int setFormantSemitones (float semitones);
    virtual int setFormantPercent (float percent);
    virtual int setSpeedPercent (float percent);
    virtual int getNumChannels();
    virtual void setFreeze (bool on);

    EngineState* instance = nullptr;
};

// Order arguments of pushInput.
namespace PushOrder
{
constexpr int forward = 0;
constexpr int reverse = 1;
constexpr int reverseToForward = 2;
constexpr int forwardToReverse = 3;
}

// Which part of the stereo image an engine keeps (VelmarPart::part).
namespace PartChoice
{
constexpr int all = 0;      // everything, untouched
constexpr int sides = 1;    // what sits at the centre goes
constexpr int centre = 2;   // only what sits at the centre stays
constexpr int position = 3; // only what sits at VelmarPart::position stays
}

// The part of a stereo input the engine keeps. Each bin's place between the speakers is
// estimated from the two channels' spectra as they are analysed, so the part follows its
// sources at any speed, pitch and formant.
struct VelmarPart
{
    int part = PartChoice::all;
    float position = 0.0f;  // -1 (left) ... +1 (right), for PartChoice::position
    float width = 0.25f;    // half-width of the soft window around the kept or removed place
    float amount = 1.0f;    // 0 ... 1: how far what is removed goes down (1: to silence)
    float bandLowHz = 0.0f; // the part acts between these; outside them everything stays
    float bandHighHz = VelmarLimits::highestBandHz;
};

// Two operations beside the handle's table of fifteen, so that the table keeps its layout.
// Both are real-time safe and cost nothing when the value repeats; a rejected value leaves
// the setting unchanged.
// A part other than "all" needs a stereo engine: with any other channel count it answers
// incorrectChannelCount. Out-of-range fields answer valueOutOfRange.
int setVelmarPart (Velmar* handle, const VelmarPart& part);
// The band focus: a gentle (two-pole) low cut and high cut of the analysed input, in Hz;
// 0 and highestBandHz switch them off.
int setVelmarFocus (Velmar* handle, float lowCutHz, float highCutHz);

int createVelmar (Velmar** handle, int sampleRate, int numChannels);
int initialiseVelmar (Velmar* handle, int sampleRate, int numChannels);
int destroyVelmar (Velmar** handle);

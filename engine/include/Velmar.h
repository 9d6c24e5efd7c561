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

int createVelmar (Velmar** handle, int sampleRate, int numChannels);
int initialiseVelmar (Velmar* handle, int sampleRate, int numChannels);
int destroyVelmar (Velmar** handle);

#include "Velmar.h"

#include "EngineState.h"
#include "Initialisation.h"
#include "InputFeed.h"
#include "OutputFeed.h"
#include "Parameters.h"
#include "Scheduler.h"

#include <new>

// Each operation checks for an instance and forwards; the work lives in the scheduler,
// the feeds and the parameter setters.

int Velmar::setSampleRate (int sampleRate)
{
    if (instance == nullptr)
        return VelmarStatus::ok;
    const int channels = instance->numChannels;
    delete instance;
    instance = nullptr;
    // A refused rate or a failed allocation leaves the handle without instance, which
    // every later call reports.
    initialiseVelmar (this, sampleRate, channels);
    return VelmarStatus::ok;
}

int Velmar::reset()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    resetEngineState (*instance);
    return VelmarStatus::ok;
}

// Real-time: must not allocate or lock.
int Velmar::process()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return processFrames (*instance);
}

// Real-time: must not allocate or lock.
int Velmar::flush()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return flushFrames (*instance);
}

int Velmar::getOutputAvailable()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return instance->outputAvailable;
}

int Velmar::getFramesNeeded()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return framesNeeded (*instance);
}

// Real-time: must not allocate or lock.
int Velmar::pullOutput (float* dest, int frames)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return pullFrames (*instance, dest, frames);
}

// Real-time: must not allocate or lock.
int Velmar::pushInput (const float* src, int frames, int order)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return pushFrames (*instance, src, frames, order);
}

int Velmar::setPitchSemitones (float semitones)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyPitchSemitones (*instance, semitones);
}

int Velmar::setPitchPercent (float percent)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyPitchPercent (*instance, percent);
}

int Velmar::setFormantSemitones (float semitones)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyFormantSemitones (*instance, semitones);
}

int Velmar::setFormantPercent (float percent)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyFormantPercent (*instance, percent);
}

int Velmar::setSpeedPercent (float percent)
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return applySpeedPercent (*instance, percent);
}

int Velmar::getNumChannels()
{
    if (instance == nullptr)
        return VelmarStatus::notInitialised;
    return instance->numChannels;
}

void Velmar::setFreeze (bool on)
{
    if (instance != nullptr && instance->frozen != on)
        instance->frozen = on;
}

int setVelmarPart (Velmar* handle, const VelmarPart& part)
{
    if (handle == nullptr || handle->instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyPart (*handle->instance, part);
}

int setVelmarFocus (Velmar* handle, float lowCutHz, float highCutHz)
{
    if (handle == nullptr || handle->instance == nullptr)
        return VelmarStatus::notInitialised;
    return applyFocus (*handle->instance, lowCutHz, highCutHz);
}

int createVelmar (Velmar** handle, int sampleRate, int numChannels)
{
    if (handle == nullptr)
        return VelmarStatus::instanceDoesNotExist;
    *handle = new (std::nothrow) Velmar();
    if (*handle == nullptr)
        return VelmarStatus::outOfMemory;
    return initialiseVelmar (*handle, sampleRate, numChannels);
}

int initialiseVelmar (Velmar* handle, int sampleRate, int numChannels)
{
    if (handle == nullptr)
        return VelmarStatus::instanceDoesNotExist;

    // An instance already held would otherwise be lost.
    delete handle->instance;
    handle->instance = nullptr;

    std::unique_ptr<EngineState> state;
    const int status = buildEngineState (sampleRate, numChannels, state);
    handle->instance = state.release();
    return status;
}

int destroyVelmar (Velmar** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return VelmarStatus::instanceDoesNotExist;

    const bool hadInstance = (*handle)->instance != nullptr;
    delete (*handle)->instance;
    // A handle left without instance by a failed create is released too; it could not be
    // released any other way.
    delete *handle;
    *handle = nullptr;
    return hadInstance ? VelmarStatus::ok : VelmarStatus::instanceDoesNotExist;
}

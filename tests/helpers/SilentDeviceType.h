#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// A device type with two devices that never call back: enough for the device manager, its state
// document and the device selector, without a sound card or a server. Install it before the
// device manager's first initialise, so that it is the manager's only type:
//     deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
class SilentDevice final : public juce::AudioIODevice
{
public:
    explicit SilentDevice (const juce::String& name)
        : AudioIODevice (name, "Silent")
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2", "Out 3", "Out 4" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    // The input mask is ignored because the device has no inputs. A non-positive rate or buffer
    // size falls back to 48000 Hz or 512 samples. open never fails; it always returns no error
    // text.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        activeOutputs = outputs;
        sampleRate = rate > 0 ? rate : 48000.0;
        bufferSizeSamples = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        // Tells the callback the rate and buffer size it would run at, as a real device does
        // before streaming, but nothing is streamed afterwards.
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        playing = true;
    }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSizeSamples; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // These fields are set by open, start, stop and close and read back by the getters. The
    // defaults match the fallbacks in open.
    juce::BigInteger activeOutputs;
    double sampleRate = 48000.0;
    int bufferSizeSamples = 512;
    bool opened = false, playing = false;
};

class SilentDeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr const char* firstDevice = "Silent A";
    static constexpr const char* secondDevice = "Silent B";

    SilentDeviceType()
        : AudioIODeviceType ("Silent")
    {
    }

    void scanForDevices() override {}
    // Only output names are listed. The input list is empty, so a selector offers no input device.
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray (firstDevice, secondDevice);
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // A device is matched by its name, so a device named like one of the two maps to that index,
    // and any other device maps to −1.
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The input name is ignored. An unknown output name gives nullptr, and otherwise the caller
    // receives a new device to own.
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String&) override
    {
        return getDeviceNames (false).contains (outputDeviceName) ? new SilentDevice (outputDeviceName) : nullptr;
    }
};

#pragma once

#include "ContentFixture.h"
#include "helpers/JackCapture.h"
#include "helpers/JackServer.h"

// The real main content playing through the framework's JACK device into a private JACK
// server with its dummy backend, and a capture client of the test's own that records what
// reached the server. One server serves a whole suite; each test gets fresh content and a
// fresh capture of `captureSeconds`.
class JackContentFixture : public ContentFixture
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit JackContentFixture (double captureSeconds)
        : captureSeconds (captureSeconds)
    {
    }

    static void SetUpTestSuite()
    {
        // The content is a window's; without a display the framework cannot make it.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            server = std::make_unique<JackServer> ((int) rate, blockSize);
    }
    static void TearDownTestSuite() { server = nullptr; }

    void SetUp() override
    {
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            << "these tests need an X display: run them under xvfb-run (./velmar.sh test does)";
        ASSERT_TRUE (server != nullptr && server->isRunning()) << "jackd with the dummy backend could not be started";
        ContentFixture::SetUp();

        content->deviceManager.setCurrentAudioDeviceType ("JACK", true);
        auto* device = content->deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->getTypeName(), "JACK");
        ASSERT_EQ (device->getCurrentSampleRate(), rate);

        capture = std::make_unique<JackCapture> (server->getName(), 2, captureSeconds);
        ASSERT_TRUE (capture->isOpen());
        ASSERT_TRUE (capture->connectFrom ("Velmar:out_"));
    }

    void TearDown() override
    {
        content = nullptr; // closes the device before the capture client goes
        capture = nullptr;
    }

    // Lets the server run for real while the message loop keeps going; returns the capture
    // position at the start.
    int wait (double seconds)
    {
        const auto start = capture->getNumFramesRecorded();
        const auto target = start + (int) (seconds * rate);
        MessageLoop::waitUntil ([&] { return capture->getNumFramesRecorded() >= target; },
                                (int) (seconds * 1000.0) + 3000);
        return start;
    }

    static inline std::unique_ptr<JackServer> server;
    std::unique_ptr<JackCapture> capture;

private:
    const double captureSeconds;
};

#include "JackContentFixture.h"
#include "helpers/JackMidiSender.h"
#include "helpers/PassMeasure.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

#include <jack/jack.h>

// MIDI through the JACK dummy server as a controller or a pedal sends it: a client of the test's
// own sends JACK MIDI to Velmar's port, and what Velmar plays is recorded from its audio ports.

namespace
{
using Source = MidiBindings::Source;

const Source note60 { Source::Type::note, 1, 60 };
const Source modWheel { Source::Type::controller, 1, 1 };

std::vector<juce::uint8> controller (int number, int value)
{
    return { 0xb0, (juce::uint8) number, (juce::uint8) value };
}
} // namespace

class MidiJackTest : public JackContentFixture
{
protected:
    MidiJackTest()
        : JackContentFixture (30.0)
    {
    }

    void SetUp() override
    {
        JackContentFixture::SetUp();
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return midi().getJackInput().isOpen(); }))
            << "the JACK MIDI port opens with the JACK device";

        sender = std::make_unique<JackMidiSender> (server->getName());
        ASSERT_TRUE (sender->isOpen());
        ASSERT_TRUE (sender->connectTo (midi().getJackInput().getFullPortName()));
    }

    void TearDown() override
    {
        sender = nullptr;
        JackContentFixture::TearDown();
    }

    KeysAndMidi& midi() { return content->getKeysAndMidi(); }

    // Sends the events and returns where the cycle that carried them begins in the recording.
    int sendAndLocate (const std::vector<std::vector<juce::uint8>>& events)
    {
        sender->send (events);
        EXPECT_TRUE (MessageLoop::waitUntil ([this] { return sender->getLastSentFrameTime() != 0; }));
        return (int) (sender->getLastSentFrameTime() - capture->getFirstFrameTime());
    }

    // A loop whose passes start loud: at speed s its passes are 9600 * 100 / s samples apart.
    void loadAccentedLoop()
    {
        const auto file = temp / "accented.wav";
        ASSERT_TRUE (WavFiles::write (file, ToneFiles::accented (2, rate, 480.0, 0.2, 0.05, 0.8f, 0.1f), rate));
        ASSERT_TRUE (loadFile (file));
    }

    std::unique_ptr<JackMidiSender> sender;
};

TEST_F (MidiJackTest, TheClientsReadAsVelmarsInAPatchbay)
{
    EXPECT_EQ (midi().getJackInput().getFullPortName(), "Velmar MIDI:midi_in");

    auto* client = jack_client_open ("velmar-port-lister", JackNoStartServer, nullptr);
    ASSERT_NE (client, nullptr);
    const char** ports = jack_get_ports (client, "^Velmar:out_", nullptr, 0);
    ASSERT_NE (ports, nullptr) << "the audio client is named Velmar";
    jack_free (ports);
    jack_client_close (client);
}

TEST_F (MidiJackTest, ANoteStartsPlaybackWithinOneBlockOfItsArrival)
{
    ASSERT_TRUE (loadFile (ToneFiles::write (temp / "tone.wav", 2, rate, { { 480.0, 4.0 } })));
    midi().getBindings().bind (note60, TransportPanel::playCommand);
    wait (0.3);

    const auto event = sendAndLocate ({ { 0x90, 60, 100 } });
    wait (0.5);

    const auto heard = capture->getChannel (0, 0, capture->getNumFramesRecorded());
    const auto first = std::find_if (heard.begin(), heard.end(), [] (float x) { return std::abs (x) > 1.0e-6f; });
    ASSERT_NE (first, heard.end()) << "nothing played";
    const auto start = (int) (first - heard.begin());

    // The MIDI client and Velmar's audio client run in one JACK cycle in either order, so the
    // first sound is in the cycle the note arrived in or the next one: within one block of it.
    EXPECT_GE (start, event);
    EXPECT_LT (start, event + 2 * blockSize) << "the note arrived at " << event;
    RecordProperty ("firstSoundAfterNoteSamples", start - event);

    // It fades in over the 5 ms ramp: the first 48 samples stay well below the tone's 0.5.
    const auto firstBit = std::vector<float> (first, first + 48);
    EXPECT_LT (*std::max_element (firstBit.begin(), firstBit.end()), 0.1f);

    EXPECT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }))
        << "the window shows it plays";
}

TEST_F (MidiJackTest, AControllerLearntForTheSpeedSweepsIt)
{
    loadAccentedLoop();

    juce::String outcome;
    midi().learn (SpeedPanel::speedControlCommand, [&] (const juce::String& text) { outcome = text; });
    sendAndLocate ({ controller (1, 64) });
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return outcome.isNotEmpty(); })) << "learn heard nothing";
    EXPECT_EQ (outcome, "CC 1 ch 1 now drives \"Speed\"");
    EXPECT_EQ (midi().getBindings().lookUp (modWheel), SpeedPanel::speedControlCommand);

    // A sweep from the bottom to the top of the slider's range; the last value, 127, is 400 %.
    sendAndLocate ({ controller (1, 0) });
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }));
    sendAndLocate ({ controller (1, 48) }); // -24 + 48 * 48 / 127: 9 steps below 100 %
    wait (1.0);

    std::vector<std::vector<juce::uint8>> sweep;
    for (int value = 48; value <= 127; value += 8)
        sweep.push_back (controller (1, value));
    sweep.push_back (controller (1, 127));

    const auto topReached = sendAndLocate (sweep);
    wait (1.5);

    EXPECT_FLOAT_EQ (content->getPlayer().getSpeedControl(), 24.0f);
    EXPECT_TRUE (MessageLoop::waitUntil ([this] { return speedSlider().getValue() == 24.0; })) << "the slider follows";

    // At 400 % the loud starts of the passes are a quarter of 9600 samples apart. The engines
    // take up to about two of their 4096-sample windows to sound the new speed, so the passes
    // are measured from half a second after the controller's last message.
    const auto heard = capture->getChannel (0, topReached + (int) (0.5 * rate), capture->getNumFramesRecorded());
    const auto starts = PassMeasure::risesAbove (PassMeasure::envelope (heard, 100), 0.45f, 1200);
    ASSERT_GE (starts.size(), 6u);

    // A hop of the engine's output (256) either side of each start; 300 % or 500 % would be
    // 800 or 480 samples off.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR (starts[i] - starts[i - 1], 2400, 300) << "pass " << i;
}

TEST_F (MidiJackTest, AFloodNeitherStallsTheAudioNorTheWindow)
{
    ASSERT_TRUE (loadFile (ToneFiles::write (temp / "tone.wav", 2, rate, { { 480.0, 4.0 } })));
    midi().getBindings().bind (modWheel, SpeedPanel::speedControlCommand);
    midi().getBindings().bind (note60, PracticeBar::addMarkerCommand);
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }));
    wait (0.3);

    // 20 cycles of: a controller under running status (300 values in one event), a 1 kB sysex,
    // clock bytes in the middle of messages, and 50 notes bound to a command of the window's.
    std::vector<std::vector<juce::uint8>> flood;
    int controllerMessages = 0;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        std::vector<juce::uint8> runningStatus { 0xb0 };

        for (int i = 0; i < 300; ++i, ++controllerMessages)
        {
            runningStatus.push_back (1);
            if (i % 7 == 0)
                runningStatus.push_back (0xf8);
            runningStatus.push_back ((juce::uint8) ((cycle * 300 + i) % 128));
        }

        std::vector<juce::uint8> sysex (1024, 0x11);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;
        flood.push_back (runningStatus);
        flood.push_back (sysex);

        for (int n = 0; n < 50; ++n)
            flood.push_back ({ 0x90, 60, 100 });
    }

    flood.push_back (controller (1, 127));
    const auto before = capture->getNumFramesRecorded();
    const auto handledBefore = midi().getJackRouter().getHandled();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    sendAndLocate (flood);
    EXPECT_TRUE (MessageLoop::waitUntil ([this] { return sender->hasSentEverything(); }));
    wait (1.0);
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // Every controller message and note reached the router, and the last value holds.
    EXPECT_GE (midi().getJackRouter().getHandled() - handledBefore, controllerMessages + 1000 + 1);
    EXPECT_FLOAT_EQ (content->getPlayer().getSpeedControl(), 24.0f);

    // The audio ran on meanwhile: the recording grew with the wall clock (a stalled callback
    // would leave the dummy server's cycles unrecorded) and held no silent stretch while playing.
    const auto recordedSeconds = (capture->getNumFramesRecorded() - before) / rate;
    EXPECT_GT (recordedSeconds, 0.8 * elapsed);
    const auto heard = capture->getChannel (0, before, capture->getNumFramesRecorded());
    EXPECT_EQ (PassMeasure::soundingStretches (heard, 0.02f, 2 * blockSize).size(), 1u) << "a gap in the sound";

    // The window's commands past what its queue holds were dropped, not piled up: the markers are
    // at most the 1000 notes sent, and the window still answers.
    const auto markers = content->getPractice().getSessions().get().markers.size();
    EXPECT_GT (markers, 0u);
    EXPECT_LE (markers, 1000u);
    EXPECT_TRUE (MessageLoop::drain (2000));
}

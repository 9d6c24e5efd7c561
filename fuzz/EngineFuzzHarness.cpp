/*
 * Turns fuzz bytes into a run of one Velmar engine. A ByteReader hands out the bytes in order, and
 * anyValue and anySample shape them into setter values and samples. runEngineFuzzInput first reads
 * a sample rate and a channel count, then up to 96 operation codes, each followed by its own
 * argument bytes. After each call it checks the results and the counters in the engine's
 * EngineState.
 */
#include "EngineFuzzHarness.h"

#include "EngineState.h"
#include "Velmar.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Reads the fuzz bytes front to back; past the end every read gives 0.
class ByteReader
{
public:
    ByteReader (const uint8_t* d, size_t n)
        : data (d),
          size (n)
    {
    }

    // True once every byte has been taken. The operation loop stops here, although reads past this
    // point still return 0.
    bool empty() const { return position >= size; }
    uint8_t byte() { return position < size ? data[position++] : 0; }
    // Combines two bytes into 16 bits, one of them shifted into the high byte. Past the end both
    // bytes are 0, so the word is 0.
    uint16_t word() { return (uint16_t) (byte() | (byte() << 8)); }
    // Two words, one shifted into the high half, make 32 bits. Because of this, dword() % 400000
    // below spans 0 .. 399999.
    uint32_t dword() { return (uint32_t) word() | ((uint32_t) word() << 16); }

    float rawFloat()
    {
        // The bit pattern is copied into the float, not converted from the integer. Any pattern
        // can therefore come out, including NaN payloads, infinities and denormals. Past the end
        // the bits are 0 and the value is +0.0f.
        const uint32_t bits = dword();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Values a setter or a sample may take: ordinary, at and beyond every range, and hostile.
const float specialValues[] = { 0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                0.5f,
                                3.0f,
                                -3.0f,
                                12.0f,
                                -12.0f,
                                24.0f,
                                -24.0f,
                                24.001f,
                                -24.001f,
                                25.0f,
                                24.999f,
                                100.0f,
                                400.0f,
                                400.01f,
                                800.0f,
                                800.1f,
                                0.001f,
                                1e-30f,
                                1e-40f,
                                -1e-40f,
                                std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                1e20f,
                                -1e20f,
                                1e30f,
                                -1e30f,
                                1e6f,
                                -1e6f,
                                1.0001e6f,
                                inf,
                                -inf,
                                nan,
                                -nan };
// This is 39 for the table as it stands. For example, pick 45 gives 45 % 39 = 6, which is the
// entry -3.0f.
constexpr int specialCount = (int) (sizeof (specialValues) / sizeof (specialValues[0]));

float anyValue (ByteReader& in)
{
    // Of the 256 picks, 200 select a table entry, 40 a scaled word and 16 raw float bits. Since
    // 200 % 39 = 5, the first five entries are reached by six picks each and the others by five.
    const uint8_t pick = in.byte();
    if (pick < 200)
        return specialValues[pick % specialCount];
    if (pick < 240)
        return ((float) in.word() - 32768.0f) * (1.0f / 512.0f); // -64 .. 64 in small steps
    return in.rawFloat();
}

// A sample: mostly a smooth signal so the stages see music-like spectra, sometimes a
// value from the table above or raw bits.
float anySample (ByteReader& in, int k, float frequency)
{
    // Of the 256 picks, 224 give the sine, 24 a table entry and 8 raw bits. The caller passes the
    // position in the whole buffer as k, not a per-channel position, so one push is a single
    // continuous sine through all its values.
    const uint8_t pick = in.byte();
    if (pick < 224)
        return 0.5f * std::sin (frequency * (float) k);
    if (pick < 248)
        return specialValues[in.byte() % specialCount];
    return in.rawFloat();
}

// Fourteen rates, including 0, -1 and 1. rateByte % 14 picks one: rateByte 11 gives 0 and 12 gives
// -1.
const int sampleRates[] = { 44100, 48000, 32000, 48001, 64000, 88000, 96000, 192000, 196000, 31999, 196001, 0, -1, 1 };

// Status codes an operation may return besides counts.
bool isStatus (int code)
{
    // Only ok and the codes from incorrectChannelCount to nullSource count as known. Positive
    // counts are never tested here; the count that process returns is checked against the ring
    // instead.
    return code == VelmarStatus::ok || (code >= VelmarStatus::incorrectChannelCount && code <= VelmarStatus::nullSource);
}

class Checker
{
public:
    // Set by the first failed require and never overwritten afterwards. The operation loop ends as
    // soon as it is non-empty.
    std::string broken;

    void require (bool condition, const char* what)
    {
        if (! condition && broken.empty())
            broken = what;
    }
};

// What one call may do at most: analyses are bounded by the input held, synthesis steps
// by the engine's hop budgets (16 per process, 256 per flush), each step being at most
// a leading and a closing frame, two bands, every channel.
struct WorkBounds
{
    // Used only as multipliers in the transform checks: 2 * 2 * channels * 16 inverse transforms
    // per process call, and 2 * 2 * channels * 256 per flush.
    static constexpr int hopsPerProcess = 16;
    static constexpr int hopsPerFlush = 256;
};
} // namespace

// Returns the text of the first broken invariant. It returns an empty string if the bytes run out,
// or 96 operations pass, with every check holding.
std::string runEngineFuzzInput (const uint8_t* data, size_t size)
{
    ByteReader in (data, size);
    Checker check;

    const uint8_t rateByte = in.byte();
    // 224 of the 256 first bytes pick a listed rate. The rest take four more bytes as any rate
    // from 0 to 399999.
    const int sampleRate = rateByte < 224 ? sampleRates[rateByte % (sizeof (sampleRates) / sizeof (int))]
                                          : (int) (in.dword() % 400000u);
    const int channels = in.byte() % 10; // 0 and 9 are refused

    Velmar* engine = nullptr;
    // Even a refused creation must give a known status. Without an engine there is nothing to
    // drive, so the run ends with whatever that check recorded.
    const int created = createVelmar (&engine, sampleRate, channels);
    check.require (isStatus (created), "createVelmar returned an unknown status");
    if (engine == nullptr)
        return check.broken;

    std::vector<float> buffer;
    // Set by each push and kept for later ones, so the protocol's pushes continue at the last
    // frequency chosen.
    float frequency = 0.03f;
    int flushes = 0;

    // Keeps the work of one input bounded: libFuzzer wants each run in milliseconds.
    for (int op = 0; op < 96 && ! in.empty() && check.broken.empty(); ++op)
    {
        EngineState* s = engine->instance;
        // Read again for each operation because the instance can be absent. Without one, buffers
        // are sized for one channel so that each call still receives memory.
        const int numChannels = s != nullptr ? s->numChannels : 1;
        const uint8_t code = in.byte();

        // The weighting of code % 12: pushes and setters take two codes each. The protocol takes
        // two codes that fall through into process (code 4). Every other operation takes one.
        switch (code % 12)
        {
            case 0: // push any length, any order (including invalid ones)
            case 1:
            {
                // frames runs 0 .. 4999 and is negated for 8 of the 256 bytes. order runs -1 .. 4.
                // frequency runs 0.001 .. 1.021 in steps of 0.004.
                int frames = in.word() % 5000;
                if (in.byte() < 8)
                    frames = -frames;
                const int order = (int) (in.byte() % 6) - 1;
                frequency = 0.001f + (float) in.byte() * 0.004f;
                const int count = frames > 0 ? frames : 0;
                // A zero or negative count gives an empty buffer. Otherwise, for example, 100
                // frames on 2 channels fill 200 samples.
                buffer.assign ((size_t) count * (size_t) numChannels, 0.0f);
                for (size_t i = 0; i < buffer.size(); ++i)
                    buffer[i] = anySample (in, (int) i, frequency);
                // An empty buffer is passed as nullptr, so zero and negative lengths also reach
                // pushInput with no source.
                const int status = engine->pushInput (buffer.empty() ? nullptr : buffer.data(), frames, order);
                check.require (isStatus (status), "pushInput returned an unknown status");
                break;
            }
            case 2: // the calling protocol: push what is asked, then process
            case 3:
            {
                const int needed = engine->getFramesNeeded();
                // A negative answer is accepted only when it is notInitialised.
                check.require (needed >= 0 || needed == VelmarStatus::notInitialised, "getFramesNeeded below 0");
                // Only a positive need that fits in the ring is met. The status of this push is
                // not checked; the process call below it is.
                if (needed > 0 && needed <= EngineState::ringSize)
                {
                    buffer.resize ((size_t) needed * (size_t) numChannels);
                    for (size_t i = 0; i < buffer.size(); ++i)
                        buffer[i] = 0.5f * std::sin (frequency * (float) i);
                    engine->pushInput (buffer.data(), needed, PushOrder::forward);
                }
                // Falls into the process case, so codes 2 and 3 push what is asked and then
                // process.
                [[fallthrough]];
            }
            case 4: // process alone
            {
                // Read again so that the counters below come from the instance as it is now.
                s = engine->instance;
                if (s == nullptr)
                {
                    check.require (engine->process() == VelmarStatus::notInitialised, "process without instance");
                    break;
                }
                const int64_t forwardBefore = s->forwardTransformCount, inverseBefore = s->inverseTransformCount;
                // Only this call's transforms are compared, because the counters are taken before
                // it. heldHops counts whole hops of held input: 1000 frames at a hop of 256 give
                // 3, which allows at most 2 * 2 * 3 = 12 analyses on 2 channels.
                const int heldHops = s->inputAvailable / s->hopSize;
                const int available = engine->process();
                check.require (available >= 0 && available <= EngineState::ringSize,
                               "process: output count out of the ring");
                check.require (s->forwardTransformCount - forwardBefore <= (int64_t) 2 * s->numChannels * heldHops,
                               "process: more analyses than the input held");
                // On 2 channels this bound is 2 * 2 * 2 * 16 = 128 inverse transforms per process
                // call.
                check.require (s->inverseTransformCount - inverseBefore
                                   <= (int64_t) 2 * 2 * s->numChannels * WorkBounds::hopsPerProcess,
                               "process: more synthesis steps than the hop budget");
                break;
            }
            case 5: // flush: a few per input, as each may run a long tail
            {
                s = engine->instance;
                // With no instance the flush is skipped and not counted. Only the first three
                // flushes of an input run; the fourth and later ones are skipped.
                if (s == nullptr || ++flushes > 3)
                    break;
                const int64_t inverseBefore = s->inverseTransformCount;
                const int available = engine->flush();
                check.require (available >= 0 && available <= EngineState::ringSize,
                               "flush: output count out of the ring");
                // On 2 channels this allows at most 2 * 2 * 2 * 256 = 2048 inverse transforms.
                check.require (s->inverseTransformCount - inverseBefore
                                   <= (int64_t) 2 * 2 * s->numChannels * WorkBounds::hopsPerFlush,
                               "flush: more synthesis steps than the hop budget");
                break;
            }
            case 6: // pull any length, or everything available
            {
                const int available = engine->getOutputAvailable();
                // Half of the byte values ask for exactly what is available. The other half ask
                // for word - 256, which ranges from -256 to 65279, so negative requests do occur.
                int frames = in.byte() < 128 ? available : (int) in.word() - 256;
                // Without an instance, or when the request is beyond the ring, it falls back to
                // what is available, never below 0.
                if (s == nullptr || frames > EngineState::ringSize)
                    frames = available > 0 ? available : 0;
                const int count = frames > 0 ? frames : 0;
                buffer.assign ((size_t) count * (size_t) numChannels, 0.0f);
                const int status = engine->pullOutput (buffer.empty() ? nullptr : buffer.data(), frames);
                check.require (isStatus (status), "pullOutput returned an unknown status");
                // Samples are checked only after an ok pull. The buffer starts at 0, so values the
                // pull left unwritten pass.
                if (status == VelmarStatus::ok)
                    for (float x : buffer)
                        check.require (std::isfinite (x), "non-finite output sample");
                break;
            }
            case 7: // a setter with any value
            case 8:
            {
                const float value = anyValue (in);
                int status = 0;
                switch (in.byte() % 5)
                {
                    case 0: status = engine->setPitchSemitones (value); break;
                    case 1: status = engine->setPitchPercent (value); break;
                    case 2: status = engine->setFormantSemitones (value); break;
                    case 3: status = engine->setFormantPercent (value); break;
                    default: status = engine->setSpeedPercent (value); break;
                }
                check.require (isStatus (status), "setter returned an unknown status");
                // Every range is checked after each setter, not just the one that was called. A
                // NaN fails each range test because all its comparisons are false.
                if (engine->instance != nullptr)
                {
                    const EngineState& st = *engine->instance;
                    check.require (std::isfinite (st.speed) && st.speed >= 0.0f && st.speed <= 8.0f,
                                   "speed out of range");
                    check.require (st.pitchRatio >= 0.25f && st.pitchRatio <= 4.0f, "pitch out of range");
                    check.require (st.formantFactor >= 0.25f && st.formantFactor <= 4.0f, "formant out of range");
                }
                break;
            }
            // Only the low bit of the byte matters, and nothing is checked afterwards.
            case 9: engine->setFreeze ((in.byte() & 1) != 0); break;
            case 10: check.require (isStatus (engine->reset()), "reset returned an unknown status"); break;
            default:
            {
                // Rarely, as it rebuilds every table.
                if (in.byte() < 32)
                {
                    // 32 of 256 bytes lead here. The rate comes from the table for picks below
                    // 200, or else from four raw bytes cast to int, which can be negative or huge;
                    // every rate must still give ok.
                    const uint8_t pick = in.byte();
                    const int rate = pick < 200 ? sampleRates[pick % (sizeof (sampleRates) / sizeof (int))]
                                                : (int) in.dword();
                    check.require (engine->setSampleRate (rate) == VelmarStatus::ok, "setSampleRate did not return 0");
                }
                else
                {
                    // Otherwise getNumChannels must match the instance's channel count, or be
                    // notInitialised when there is no instance.
                    check.require (engine->getNumChannels()
                                       == (engine->instance != nullptr ? engine->instance->numChannels
                                                                       : VelmarStatus::notInitialised),
                                   "getNumChannels");
                }
                break;
            }
        }

        // Checked after every operation, whatever its code was.
        if (engine->instance != nullptr)
        {
            const EngineState& st = *engine->instance;
            check.require (st.inputAvailable >= 0 && st.inputAvailable <= EngineState::ringSize,
                           "input count out of the ring");
            check.require (st.outputAvailable >= 0 && st.outputAvailable <= EngineState::ringSize,
                           "output count out of the ring");
        }
    }

    // Whatever is left must be finite too.
    if (check.broken.empty() && engine->instance != nullptr)
    {
        const int available = engine->getOutputAvailable();
        // The extra value gives pullOutput a buffer even when nothing is available. It stays 0 and
        // passes the finiteness test.
        buffer.assign ((size_t) available * (size_t) engine->instance->numChannels + 1, 0.0f);
        // The status is not checked here. Every value in the buffer, written or still 0, must be
        // finite.
        engine->pullOutput (buffer.data(), available);
        for (float x : buffer)
            check.require (std::isfinite (x), "non-finite output sample at the end");
    }

    // Reached for every created engine, whether or not a check failed.
    destroyVelmar (&engine);
    return check.broken;
}

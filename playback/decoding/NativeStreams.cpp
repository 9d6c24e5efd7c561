/*
 * Decodes FLAC and Ogg Vorbis through libFLAC's stream decoder and vorbisfile, each reading only
 * the juce::InputStream it is handed, through static callbacks that get the stream object back as
 * their context pointer. FlacStream decodes one frame at a time into a pending buffer, which read
 * hands out in pieces of at most maxSamples. OggVorbisStream copies what ov_read_float returns
 * straight to the caller. The open functions build a stream and return it only when its
 * constructor finished opening it, otherwise null.
 */
#include "NativeStreams.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace
{
// FLAC frames as they come out of the decoder, kept until read.
class FlacStream final : public DecodedStream
{
public:
    explicit FlacStream (std::unique_ptr<juce::InputStream> source)
        : input (std::move (source)),
          decoder (FLAC__stream_decoder_new())
    {
        if (decoder == nullptr)
            return;

        // The decoder is given `this` as its client data, so every callback below reaches this
        // object's input and fields; if creating or initialising the decoder fails, opened stays
        // false.
        if (FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                              endCallback, writeCallback, metadataCallback, errorCallback, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return;

        // Processing the metadata runs metadataCallback, the only place that sets sampleRate and
        // numChannels, so a file without a STREAMINFO block stays unopened.
        opened = FLAC__stream_decoder_process_until_end_of_metadata (decoder) && sampleRate > 0.0 && numChannels > 0;
    }

    ~FlacStream() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool isOpen() const noexcept { return opened; }

    // Each pass empties pending and decodes one frame, which writeCallback puts into pending. When
    // process_single fails or reports end of stream, the audio is over only if that call left
    // pending empty, so a last frame decoded in that same call is still handed out. This read
    // never returns -1; it returns 0 once ended and pending is used up. A 4096-sample frame read
    // 1000 at a time takes five calls.
    int read (float* const* destination, int maxSamples) override
    {
        while (pendingRead >= pending.getNumSamples() && ! ended)
        {
            pending.setSize (numChannels, 0, false, false, true);
            pendingRead = 0;

            if (! FLAC__stream_decoder_process_single (decoder)
                || FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                ended = pending.getNumSamples() == 0;
        }

        const auto count = juce::jmin (maxSamples, pending.getNumSamples() - pendingRead);

        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy (destination[channel], pending.getReadPointer (channel, pendingRead),
                         sizeof (float) * (size_t) count);

        pendingRead += count;
        return count;
    }

private:
    // The codec reads the input as it would read a file of its own.
    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                       void* self)
    {
        auto& stream = *static_cast<FlacStream*> (self);
        *bytes = (size_t) stream.input->read (buffer, (int) juce::jmin (*bytes, (size_t) (1 << 30)));
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        auto& stream = *static_cast<FlacStream*> (self);
        return stream.input->setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = (FLAC__uint64) static_cast<FlacStream*> (self)->input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length, void* self)
    {
        *length = (FLAC__uint64) static_cast<FlacStream*> (self)->input->getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool endCallback (const FLAC__StreamDecoder*, void* self)
    {
        return static_cast<FlacStream*> (self)->input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* self)
    {
        auto& stream = *static_cast<FlacStream*> (self);
        const auto count = (int) frame->header.blocksize;
        // Left-aligns each sample in 32 bits. For example, a 16-bit sample 0x7FFF shifted by 16
        // gives 0x7FFF0000, and scaled by 1/0x7fffffff that is about 0.99997; a 24-bit sample
        // shifts by 8. The shift is done on uint32 so that negative samples shift without
        // undefined behaviour.
        const auto shift = 32 - stream.bitsPerSample;
        stream.pending.setSize (stream.numChannels, count, false, false, true);

        // As the framework's reader does: the samples scaled up to 32 bits, then to floats.
        for (int channel = 0; channel < stream.numChannels; ++channel)
        {
            // A frame with fewer channels than STREAMINFO declared copies its last channel into
            // the remaining ones.
            const auto* source = buffer[juce::jmin (channel, (int) frame->header.channels - 1)];
            // The integers are written into the float buffer's own memory and converted in place,
            // so no second buffer is needed.
            auto* asInt = reinterpret_cast<int*> (stream.pending.getWritePointer (channel));

            for (int i = 0; i < count; ++i)
                asInt[i] = (int) ((juce::uint32) source[i] << shift);

            juce::FloatVectorOperations::convertFixedToFloat (stream.pending.getWritePointer (channel), asInt,
                                                              1.0f / (float) 0x7fffffff, count);
        }

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& stream = *static_cast<FlacStream*> (self);
        const auto& info = metadata->data.stream_info;
        stream.sampleRate = info.sample_rate;
        stream.numChannels = (int) info.channels;
        stream.bitsPerSample = (int) info.bits_per_sample;
        // FLAC stores 0 here when the encoder did not know the total, so 0 passes on as an unknown
        // length.
        stream.declaredLength = (juce::int64) info.total_samples;
    }

    // Damaged frames are skipped, as the framework's reader skips them.
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    std::unique_ptr<juce::InputStream> input;
    FLAC__StreamDecoder* decoder = nullptr;
    bool opened = false, ended = false;
    // Used by writeCallback's shift; holds this default until STREAMINFO sets the real depth.
    int bitsPerSample = 16;
    juce::AudioBuffer<float> pending;
    // How many of pending's samples read has already handed out; pending holds at most one decoded
    // frame.
    int pendingRead = 0;
};

class OggVorbisStream final : public DecodedStream
{
public:
    explicit OggVorbisStream (std::unique_ptr<juce::InputStream> source)
        : input (std::move (source))
    {
        // No close callback: the input belongs to the unique_ptr member and is destroyed with this
        // object.
        const ov_callbacks callbacks { readCallback, seekCallback, nullptr, tellCallback };

        // On failure opened stays false, which keeps the destructor from calling ov_clear.
        if (ov_open_callbacks (this, &vorbisFile, nullptr, 0, callbacks) != 0)
            return;

        opened = true;
        const auto* info = ov_info (&vorbisFile, -1);
        numChannels = info->channels;
        sampleRate = (double) info->rate;
        // ov_pcm_total returns a negative error code when it cannot tell the length, so that case
        // becomes 0.
        declaredLength = juce::jmax ((ogg_int64_t) 0, ov_pcm_total (&vorbisFile, -1));
    }

    ~OggVorbisStream() override
    {
        if (opened)
            ov_clear (&vorbisFile);
    }

    bool isOpen() const noexcept { return opened; }

    int read (float* const* destination, int maxSamples) override
    {
        for (;;)
        {
            float** decoded = nullptr;
            int section = 0;
            // The count is in samples per channel, at most maxSamples. decoded points into the
            // codec's own buffers, so the samples are copied out before the next call.
            const auto count = ov_read_float (&vorbisFile, &decoded, maxSamples, &section);

            // A hole is a gap in the data (a lost page); the audio goes on after it. Any other
            // error ends the audio: the codec is not asked to go on past damage it has reported
            // (doing so has crashed it). A chained stream that changes its channels ends it too.
            if (count == OV_HOLE)
                continue;

            // Damage after some audio has come out is treated as the end, so the player keeps what
            // was decoded; only damage before any sample is reported as a failure.
            if (count < 0 && samplesRead == 0)
            {
                failure = "the Ogg Vorbis data is damaged and none of its audio could be decoded";
                return -1;
            }

            if (count <= 0 || ov_info (&vorbisFile, section)->channels != numChannels)
                return 0;

            for (int channel = 0; channel < numChannels; ++channel)
                std::memcpy (destination[channel], decoded[channel], sizeof (float) * (size_t) count);

            samplesRead += count;
            return (int) count;
        }
    }

    juce::String failureReason() const override { return failure; }

private:
    // The codec reads the input as it would read a file of its own, seeking included.
    static size_t readCallback (void* buffer, size_t size, size_t count, void* self)
    {
        // A size of 0 would divide by zero below; the result is counted in whole items of `size`
        // bytes, as fread counts them.
        if (size == 0)
            return 0;

        const auto bytes = juce::jmin (size * count, (size_t) (1 << 30));
        return (size_t) static_cast<OggVorbisStream*> (self)->input->read (buffer, (int) bytes) / size;
    }

    static int seekCallback (void* self, ogg_int64_t offset, int origin)
    {
        auto& input = *static_cast<OggVorbisStream*> (self)->input;
        const auto base = origin == SEEK_CUR ? input.getPosition() : origin == SEEK_END ? input.getTotalLength() : 0;
        const auto target = base + (juce::int64) offset;
        // A target before the start of the input is refused; vorbisfile takes 0 as success and -1
        // as failure.
        return target >= 0 && input.setPosition (target) ? 0 : -1;
    }

    static long tellCallback (void* self) { return (long) static_cast<OggVorbisStream*> (self)->input->getPosition(); }

    std::unique_ptr<juce::InputStream> input;
    OggVorbis_File vorbisFile {};
    bool opened = false;
    juce::int64 samplesRead = 0;
    juce::String failure;
};
} // namespace

namespace NativeStreams
{
// When the constructor could not open the file, the unopened stream and the input it owns are
// destroyed here and null is returned.
std::unique_ptr<DecodedStream> openFlac (std::unique_ptr<juce::InputStream> input)
{
    auto stream = std::make_unique<FlacStream> (std::move (input));
    return stream->isOpen() ? std::move (stream) : nullptr;
}

std::unique_ptr<DecodedStream> openOggVorbis (std::unique_ptr<juce::InputStream> input)
{
    auto stream = std::make_unique<OggVorbisStream> (std::move (input));
    return stream->isOpen() ? std::move (stream) : nullptr;
}
} // namespace NativeStreams

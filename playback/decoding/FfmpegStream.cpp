#include "FfmpegStream.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <vector>

namespace
{
// How much the container reader asks for at a time.
constexpr int ioBufferBytes = 64 * 1024;

int readInput (void* opaque, uint8_t* buffer, int size)
{
    const auto count = static_cast<juce::InputStream*> (opaque)->read (buffer, size);
    return count > 0 ? count : AVERROR_EOF;
}

// Containers seek to find their index (an .mp4's is often at the end); the audio itself is then
// read front to back.
int64_t seekInput (void* opaque, int64_t offset, int whence)
{
    auto& input = *static_cast<juce::InputStream*> (opaque);
    whence &= ~AVSEEK_FORCE;

    if (whence == AVSEEK_SIZE)
        return input.getTotalLength();

    const auto base = whence == SEEK_CUR ? input.getPosition() : whence == SEEK_END ? input.getTotalLength() : 0;

    if (base < 0 || ! input.setPosition (base + offset))
        return -1;

    return input.getPosition();
}

// A playlist or a reference in a container may name other files or addresses: never opened.
int refuseToOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

class FfmpegDecodedStream final : public DecodedStream
{
public:
    explicit FfmpegDecodedStream (std::unique_ptr<juce::InputStream> source)
        : input (std::move (source))
    {
        av_log_set_level (AV_LOG_QUIET);
        opened = openInput() && openDecoder();
    }

    ~FfmpegDecodedStream() override
    {
        swr_free (&resampler);
        av_channel_layout_uninit (&resamplerLayout);
        av_channel_layout_uninit (&outputLayout);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);

        if (io != nullptr)
            av_freep (&io->buffer);

        avio_context_free (&io);
    }

    bool isOpen() const noexcept { return opened; }

    int read (float* const* destination, int maxSamples) override
    {
        while (pendingRead >= pendingCount && ! ended)
            if (! decodeMore())
                return -1;

        const auto count = juce::jmin (maxSamples, pendingCount - pendingRead);

        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy (destination[channel], pending.getReadPointer (channel, pendingRead),
                         sizeof (float) * (size_t) count);

        pendingRead += count;
        return count;
    }

    juce::String failureReason() const override { return failure; }

private:
    bool openInput()
    {
        auto* buffer = static_cast<uint8_t*> (av_malloc (ioBufferBytes));
        io = buffer != nullptr
                 ? avio_alloc_context (buffer, ioBufferBytes, 0, input.get(), readInput, nullptr, seekInput)
                 : nullptr;
        format = avformat_alloc_context();

        if (buffer != nullptr && io == nullptr)
            av_free (buffer);

        if (io == nullptr || format == nullptr)
            return false;

        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuseToOpen;

        // On failure the context is freed and set to null.
        return avformat_open_input (&format, nullptr, nullptr, nullptr) == 0;
    }

    bool openDecoder()
    {
        // A video's pictures are never read, let alone decoded: every stream the container
        // names as something other than sound is dropped before any is probed.
        for (unsigned int i = 0; i < format->nb_streams; ++i)
            if (const auto type = format->streams[i]->codecpar->codec_type;
                type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_UNKNOWN)
                format->streams[i]->discard = AVDISCARD_ALL;

        // Finds what the headers leave open (which codec a raw stream holds, an AAC's rate with
        // SBR); it decodes single-threaded.
        if (avformat_find_stream_info (format, nullptr) < 0)
            return false;

        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);

        if (streamIndex < 0 || decoder == nullptr)
            return false;

        for (unsigned int i = 0; i < format->nb_streams; ++i)
            if ((int) i != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;

        const auto* stream = format->streams[streamIndex];
        codec = avcodec_alloc_context3 (decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();

        if (codec == nullptr || packet == nullptr || frame == nullptr
            || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
            return false;

        codec->thread_count = 1; // no threads: the decoder's filter allows none to be made
        codec->pkt_timebase = stream->time_base;

        if (avcodec_open2 (codec, decoder, nullptr) < 0)
            return false;

        numChannels = codec->ch_layout.nb_channels;
        sampleRate = (double) codec->sample_rate;

        if (numChannels < 1 || sampleRate <= 0.0)
            return false;

        av_channel_layout_default (&outputLayout, numChannels);
        declaredLength = estimatedLength (*stream);
        lengthIsExact = false;
        return true;
    }

    juce::int64 estimatedLength (const AVStream& stream) const
    {
        const AVRational perSample { 1, (int) sampleRate };

        if (stream.duration > 0)
            return av_rescale_q (stream.duration, stream.time_base, perSample);

        if (format->duration > 0)
            return av_rescale_q (format->duration, AV_TIME_BASE_Q, perSample);

        return 0;
    }

    // Decodes until a frame comes out (or the audio ends); false when decoding failed.
    bool decodeMore()
    {
        for (;;)
        {
            const auto received = avcodec_receive_frame (codec, frame);

            if (received == 0)
            {
                const auto converted = convert();
                av_frame_unref (frame);
                return converted;
            }

            if (received == AVERROR_EOF)
            {
                ended = true;
                return true;
            }

            if (received != AVERROR (EAGAIN))
                return fail ("the file could not be decoded");

            // The end of the container, or damage past which nothing can be read: what was
            // decoded is kept and the decoder gives out what it still holds.
            if (av_read_frame (format, packet) < 0)
            {
                avcodec_send_packet (codec, nullptr);
                continue;
            }

            // A damaged packet is skipped as a player skips it; the next one decodes again.
            if (packet->stream_index == streamIndex)
                avcodec_send_packet (codec, packet);

            av_packet_unref (packet);
        }
    }

    // The frame as float channels at the stream's rate and channel count, whatever this frame
    // came in (a stream may change its sample format, rate or layout part way).
    bool convert()
    {
        const auto frameChanged = frame->format != resamplerFormat || frame->sample_rate != resamplerRate
                                  || av_channel_layout_compare (&frame->ch_layout, &resamplerLayout) != 0;

        if (resampler == nullptr || frameChanged)
        {
            swr_free (&resampler);
            av_channel_layout_uninit (&resamplerLayout);

            if (av_channel_layout_copy (&resamplerLayout, &frame->ch_layout) < 0)
                return fail ("the file could not be decoded");

            if (resamplerLayout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default (&resamplerLayout, resamplerLayout.nb_channels);

            resamplerFormat = frame->format;
            resamplerRate = frame->sample_rate;

            if (swr_alloc_set_opts2 (&resampler, &outputLayout, AV_SAMPLE_FMT_FLTP, (int) sampleRate, &resamplerLayout,
                                     (AVSampleFormat) resamplerFormat, resamplerRate, 0, nullptr)
                    < 0
                || swr_init (resampler) < 0)
                return fail ("the file could not be decoded");
        }

        const auto room = swr_get_out_samples (resampler, frame->nb_samples);

        if (room < 0)
            return fail ("the file could not be decoded");

        pending.setSize (numChannels, juce::jmax (1, room), false, false, true);
        std::vector<uint8_t*> channels;

        for (int channel = 0; channel < numChannels; ++channel)
            channels.push_back (reinterpret_cast<uint8_t*> (pending.getWritePointer (channel)));

        const auto count = swr_convert (resampler, channels.data(), room,
                                        const_cast<const uint8_t**> (frame->extended_data), frame->nb_samples);

        if (count < 0)
            return fail ("the file could not be decoded");

        pendingCount = count;
        pendingRead = 0;
        return true;
    }

    bool fail (const juce::String& reason)
    {
        failure = reason;
        return false;
    }

    std::unique_ptr<juce::InputStream> input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;
    AVChannelLayout outputLayout {}, resamplerLayout {};
    int resamplerFormat = -1, resamplerRate = 0;
    int streamIndex = -1;
    bool opened = false, ended = false;

    juce::AudioBuffer<float> pending;
    int pendingCount = 0, pendingRead = 0;
    juce::String failure;
};
} // namespace

namespace FfmpegStream
{
std::unique_ptr<DecodedStream> open (std::unique_ptr<juce::InputStream> input)
{
    if (input == nullptr)
        return nullptr;

    auto stream = std::make_unique<FfmpegDecodedStream> (std::move (input));
    return stream->isOpen() ? std::move (stream) : nullptr;
}
} // namespace FfmpegStream

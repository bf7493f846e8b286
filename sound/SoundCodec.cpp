// Decoding and encoding through libsndfile, over bytes in memory. A build
// without libsndfile (the Windows one) refuses both with one message.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sound/Sound.h"
#include "util/TextFormat.h"

#ifdef VESTREL_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace vestrel {

#ifdef VESTREL_HAVE_SNDFILE

namespace {

// A file in memory for libsndfile's virtual I/O: reads come from `bytes`;
// writes go to `written`, which grows as needed.
struct MemoryFile {
    // Used only while `written` is null. The bytes are not copied, so they must outlive the file
    // opened over them.
    ByteSpan bytes;
    std::vector<std::uint8_t>* written = nullptr;
    // One position for reads, writes and seeks; it may lie past the end.
    sf_count_t position = 0;

    sf_count_t size() const {
        return written ? sf_count_t(written->size()) : sf_count_t(bytes.size());
    }
    const std::uint8_t* data() const { return written ? written->data() : bytes.data(); }
};

// `user` is the pointer given to sf_open_virtual, so that must be the address of a MemoryFile that
// lives until sf_close returns.
MemoryFile& fileOf(void* user) {
    return *static_cast<MemoryFile*>(user);
}

// The callbacks capture nothing, which lets them become plain C function pointers; their state is
// in the MemoryFile behind `user`.
SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t { return fileOf(user).size(); };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        MemoryFile& f = fileOf(user);
        sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.size() : 0;
        // The first test refuses a target before the start of the file: from position 10, an
        // offset of -11 fails and -10 goes to 0. The second bounds the offset at 2^40, which keeps
        // the sum below far from overflow. A target past the end is accepted.
        if (offset < -base || offset > (sf_count_t(1) << 40))
            return -1;
        f.position = base + offset;
        return f.position;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        MemoryFile& f = fileOf(user);
        // Gives what is left, at most `count`: at position 90 of 100 bytes, a request for 20 gets
        // 10. At 120 the difference is -20 and the clamp makes it 0, which libsndfile takes as the
        // end of the file.
        const sf_count_t n =
            std::clamp<sf_count_t>(f.size() - f.position, 0, std::max<sf_count_t>(count, 0));
        // The data pointer of an empty file may be null, and memcpy must not be given that even
        // for 0 bytes.
        if (n > 0)
            std::memcpy(out, f.data() + f.position, std::size_t(n));
        f.position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* user) -> sf_count_t {
        MemoryFile& f = fileOf(user);
        // A file opened over `bytes` is read-only: it takes nothing.
        if (!f.written || count < 0)
            return 0;
        // Only a write that passes the end makes the file grow, so libsndfile can go back and fill
        // in a header without losing the sound after it. After a seek past the end, resize fills
        // the gap with zeros.
        const auto end = std::size_t(f.position + count);
        if (end > f.written->size())
            f.written->resize(end);
        std::memcpy(f.written->data() + f.position, in, std::size_t(count));
        f.position += count;
        return count;
    };
    io.tell = [](void* user) -> sf_count_t { return fileOf(user).position; };
    return io;
}

// Fixed words for the common encodings; for others libsndfile is asked for its own name.
std::string encodingName(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return "8-bit PCM";
        case SF_FORMAT_PCM_16:
            return "16-bit PCM";
        case SF_FORMAT_PCM_24:
            return "24-bit PCM";
        case SF_FORMAT_PCM_32:
            return "32-bit PCM";
        case SF_FORMAT_FLOAT:
            return "32-bit float";
        case SF_FORMAT_DOUBLE:
            return "64-bit float";
        case SF_FORMAT_ULAW:
            return "u-law";
        case SF_FORMAT_ALAW:
            return "A-law";
        case SF_FORMAT_IMA_ADPCM:
            return "IMA ADPCM";
        case SF_FORMAT_MS_ADPCM:
            return "MS ADPCM";
        default:
            break;
    }
    SF_FORMAT_INFO info{};
    // The format field is the question: libsndfile looks up this value and fills in the name.
    info.format = subtype;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name)
        return info.name;
    return "unknown encoding";
}

std::string formatName(int format) {
    // libsndfile packs the container and the encoding of the samples into one int; the masks take
    // them apart.
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return "WAV, " + encodingName(subtype);
        case SF_FORMAT_FLAC:
            return "FLAC, " + encodingName(subtype).substr(0, 6);  // "16-bit"
        case SF_FORMAT_OGG:
            return subtype == SF_FORMAT_VORBIS ? "Ogg Vorbis"
                   : subtype == SF_FORMAT_OPUS ? "Ogg Opus"
                                               : "Ogg";
        case SF_FORMAT_MPEG:
            return subtype == SF_FORMAT_MPEG_LAYER_III  ? "MP3"
                   : subtype == SF_FORMAT_MPEG_LAYER_II ? "MPEG layer II"
                                                        : "MPEG layer I";
        default:
            break;
    }
    SF_FORMAT_INFO info{};
    info.format = major;
    std::string name = "unknown";
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, nullptr, 0) > 0 &&
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name)
        name = info.name;
    return name + ", " + encodingName(subtype);
}

// libsndfile's reason, without its closing full stop.
std::string reasonOf(SNDFILE* file) {
    // A null file asks for the error of the last failed open, when there is no handle to ask. With
    // a file it is that file's own error.
    std::string reason = sf_strerror(file);
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return reason;
}

// A WAV file cut short still opens: libsndfile plays what is there and notes
// in its log "data : DECLARED (should be HELD)". Gives the reason, or
// nothing for a whole file.
std::string wavCutShort(SNDFILE* file) {
    // Filled with zeros, so that the text ends within the buffer for sscanf, whatever length the
    // log has.
    std::string log(8192, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
    long long declared = 0, held = 0;
    // The line break before "data" ties the match to the start of a log line. A whole file's line
    // lacks the "should be" part, so sscanf fills one number, not 2, and nothing is reported.
    // "data : 1000 (should be 600)" gives declared 1000 and held 600: 600 of 1000 bytes. More
    // bytes than declared is not a cut.
    const std::size_t at = log.find("\ndata : ");
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at, "\ndata : %lld (should be %lld)", &declared, &held) != 2 ||
        held >= declared)
        return {};
    return formatC("damaged: the file holds %lld of its %lld bytes of sound", held, declared);
}

// An Ogg stream's last page is marked as the last: without that mark the
// file was cut short (the decoder itself plays what it has). The last page
// is the last "OggS" capture pattern; its header type's bit 2 is the mark.
bool oggEndsWell(ByteSpan bytes) {
    constexpr std::string_view kCapture = "OggS";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t last = text.rfind(kCapture);
    // After the four letters come a version byte and then the header type, hence + 5. npos is
    // tested first because npos + 5 would wrap round to 4, and the size test covers a file that
    // ends inside this page header.
    return last != std::string_view::npos && last + 5 < text.size() && (text[last + 5] & 0x04) != 0;
}

// Drops sf_close's result, which is fine for reading and for a write already given up. encodeSound
// needs that result, so it releases the file and closes it itself.
struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, Closer>;

// Samples are read as floats, a slice at a time, and rounded to 16 bits
// here: the same numbers for every format, Vorbis and MP3 included.
Status readSamples(SNDFILE* file, const SF_INFO& info, Sound& out) {
    constexpr sf_count_t kSliceFrames = 16384;
    // The caller must have checked the channel count: it sizes this buffer. At 8 channels the
    // slice is 131,072 floats.
    std::vector<float> slice(std::size_t(kSliceFrames) * std::size_t(info.channels));
    // The declared length reserves room only when it is believable.
    if (info.frames > 0 &&
        std::uint64_t(info.frames) * std::uint64_t(info.channels) <= kMostSoundSamples)
        out.samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    for (;;) {
        // Counts frames, not samples: 100 stereo frames fill 200 floats.
        const sf_count_t got = sf_readf_float(file, slice.data(), kSliceFrames);
        if (got <= 0)
            break;
        const std::size_t n = std::size_t(got) * std::size_t(info.channels);
        // Tested before the vector grows, and needed even though decodeSound checks the declared
        // length: that length may be unknown or too small.
        if (out.samples.size() + n > kMostSoundSamples)
            return Status::failure(formatC("longer than this program shows (more than %zu samples)",
                                           kMostSoundSamples));
        const std::size_t at = out.samples.size();
        out.samples.resize(at + n);
        std::int16_t* to = out.samples.data() + at;
        for (std::size_t i = 0; i < n; ++i) {
            // NaN and infinity become silence, as lrint has no defined result for them. libsndfile
            // scales integer samples to -1..1, so a 16-bit 16384 arrives as 0.5 and returns to
            // 16384; a float of 1.0 gives 32768 and is clipped to 32767.
            const float v = std::isfinite(slice[i]) ? slice[i] * 32768.0f : 0.0f;
            to[i] = std::int16_t(std::clamp(std::lrint(v), -32768L, 32767L));
        }
    }
    // The loop stops in the same way at the end and at an error; only this tells them apart.
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return Status::failure("damaged: " + reasonOf(file));
    return {};
}

}  // namespace

bool soundsSupported() {
    return true;
}

// Checks what the header declares before any sample is decoded, then decodes into a local Sound
// and compares its length with the declared one. `out` is emptied first and filled only at the
// end, so each refusal leaves it empty.
Status decodeSound(ByteSpan bytes, Sound& out) {
    out = {};
    // Declared before `file`, so it is destroyed after it: closing the file may still call back
    // into this memory.
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    SoundFile file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file)
        return Status::failure("not a sound this program reads (" + reasonOf(nullptr) + ")");
    // Has to come before the length test, which divides by the channel count, and before
    // readSamples sizes its buffer by it.
    if (info.channels < 1 || info.channels > kMostSoundChannels)
        return Status::failure(formatC("%d channels: more than this program plays", info.channels));
    if (info.samplerate < 1 || info.samplerate > 768000)
        return Status::failure(formatC("a rate of %d Hz is not a sound's", info.samplerate));
    // SF_COUNT_MAX stands for an unknown length, which is left to readSamples to limit. Dividing
    // the limit avoids a product that could overflow: for stereo it allows 158,760,000 / 2 =
    // 79,380,000 frames.
    if (info.frames != SF_COUNT_MAX && info.frames > 0 &&
        std::uint64_t(info.frames) > kMostSoundSamples / std::uint64_t(info.channels))
        return Status::failure(
            formatC("longer than this program shows (more than %zu samples)", kMostSoundSamples));
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64) {
        // Asked before decoding, so that the message can give the bytes held and declared.
        if (std::string cut = wavCutShort(file.get()); !cut.empty())
            return Status::failure(cut);
    }
    if (major == SF_FORMAT_OGG && !oggEndsWell(bytes))
        return Status::failure("damaged: the Ogg stream is cut short (its last page is missing)");
    Sound sound;
    sound.format = formatName(info.format);
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    if (Status s = readSamples(file.get(), info, sound); !s)
        return s;
    // The length a WAV, FLAC or Vorbis stream declares is exact: a stream
    // that gives less ends early. MP3's is an estimate.
    const bool exactLength = major != SF_FORMAT_MPEG;
    if (exactLength && info.frames != SF_COUNT_MAX && sf_count_t(sound.frames()) < info.frames)
        return Status::failure(formatC("damaged: the sound ends after %zu of its %lld frames",
                                       sound.frames(), static_cast<long long>(info.frames)));
    // A stream can be well formed and empty; after a success the caller can count on at least one
    // frame.
    if (sound.samples.empty())
        return Status::failure("the sound holds no samples");
    out = std::move(sound);
    return {};
}

// Encodes into a local buffer and hands it over only once the file has closed without error; until
// then `out` stays empty.
Status encodeSound(const Sound& sound, SoundFileType type, std::vector<std::uint8_t>& out) {
    out.clear();
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    switch (type) {
        case SoundFileType::Wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case SoundFileType::OggVorbis:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case SoundFileType::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
        case SoundFileType::Mp3:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
    }
    // libsndfile judges format, rate and channel count together, so a type that takes stereo may
    // still be refused here for more channels.
    if (sound.channels < 1 || !sf_format_check(&info))
        return Status::failure(
            "this build cannot write " + formatName(info.format) +
            formatC(" at %d Hz with %d channels", sound.sampleRate, sound.channels));
    // The order matters: `file` is destroyed first, and on an early return its closing may still
    // write through `memory` into this buffer.
    std::vector<std::uint8_t> written;
    MemoryFile memory{{}, &written};
    SF_VIRTUAL_IO io = memoryIo();
    SoundFile file(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
    if (!file)
        return Status::failure("cannot write the sound (" + reasonOf(nullptr) + ")");
    // A slice at a time: libvorbis's encoder takes a whole write on its
    // stack, and minutes of sound in one write overflow it.
    constexpr std::size_t kSliceFrames = 4096;
    const auto channels = std::size_t(sound.channels);
    // 10,000 frames go out as 4096, 4096 and 1808. Samples after the last whole frame are left
    // out, since frames() rounds down.
    for (std::size_t first = 0; first < sound.frames(); first += kSliceFrames) {
        const auto n = sf_count_t(std::min(kSliceFrames, sound.frames() - first));
        // The pointer moves by samples and n counts frames; fewer frames taken than offered is a
        // failure.
        if (sf_writef_short(file.get(), sound.samples.data() + first * channels, n) != n)
            return Status::failure("cannot write the sound (" + reasonOf(file.get()) + ")");
    }
    // Closing writes the header's sizes and flushes the encoder.
    if (sf_close(file.release()) != 0)
        return Status::failure("cannot write the sound");
    // Not before the close: the last bytes reach `written` through the write callback while
    // sf_close runs.
    out = std::move(written);
    return {};
}

#else  // no libsndfile

namespace {
const char* const kUnsupported = "sounds are not supported in this build";
}

bool soundsSupported() {
    return false;
}

// Empties `out` as the libsndfile build does on a refusal, so callers need not know which build
// they are in.
Status decodeSound(ByteSpan, Sound& out) {
    out = {};
    return Status::failure(kUnsupported);
}

// The same promise for encoding: no bytes from an earlier call are left to be taken for a result.
Status encodeSound(const Sound&, SoundFileType, std::vector<std::uint8_t>& out) {
    out.clear();
    return Status::failure(kUnsupported);
}

#endif

}  // namespace vestrel

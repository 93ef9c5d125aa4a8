// Running ffprobe and the two ffmpeg decoders on the tool's child processes, reading both pipes
// as their data comes.
#include "FilmDecoding.h"

#include "platform/ChildProcess.h"
#include "platform/WaitHandle.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace immersa::tool {

namespace {

using platform::ChildProcess;
using platform::ChildStream;
using platform::kReadEnded;

// "30000/1001" or "25" as a number; 0 for "0/0" or anything else.
double readRate(const std::string& text) {
    const std::size_t slash = text.find('/');
    double numerator = 0.0;
    double denominator = 1.0;
    if (!readDecimal(text.substr(0, slash), numerator) ||
        (slash != std::string::npos && !readDecimal(text.substr(slash + 1), denominator)) ||
        !(denominator > 0.0) || !(numerator > 0.0)) {
        return 0.0;
    }
    return numerator / denominator;
}

std::unique_ptr<ChildProcess> startDecoder(const std::vector<std::string>& argv,
                                           std::string& problem) {
    bool notFound = false;
    std::unique_ptr<ChildProcess> process =
        ChildProcess::start(argv, ChildStream::Pipe, ChildStream::Inherit, notFound, problem);
    if (process == nullptr) {
        problem = "cannot start " + argv[0] + ": " + problem +
                  (notFound ? " (is ffmpeg installed? it must be on PATH)" : "");
    }
    return process;
}

// A decoder's pipe, read as its data comes, handed on in whole units (a picture, a sample).
struct PipeReader {
    std::unique_ptr<ChildProcess> process;
    std::vector<char> pending;
    std::size_t unit = 1;
    bool ended = false;
};

}  // namespace

bool probeFilm(const std::string& path, FilmStreams& streams, std::string& problem) {
    const std::vector<std::string> argv = {
        "ffprobe",
        "-v",
        "error",
        "-show_entries",
        "stream=codec_type,avg_frame_rate,r_frame_rate,start_time:stream_disposition=attached_pic:"
        "format=duration,start_time",
        "-of",
        "default",
        "--",
        path};
    bool notFound = false;
    std::unique_ptr<ChildProcess> probe =
        ChildProcess::start(argv, ChildStream::Pipe, ChildStream::Discard, notFound, problem);
    if (probe == nullptr) {
        problem = "cannot start ffprobe: " + problem +
                  (notFound ? " (is ffmpeg installed? it must be on PATH)" : "");
        return false;
    }
    std::string text;
    char buffer[4096];
    std::vector<bool> ready;
    for (;;) {
        const platform::ReadCount n = probe->readOutput(buffer, sizeof buffer);
        if (n == kReadEnded) {
            break;
        }
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else {
            platform::waitForInput({probe->outputWaitHandle()}, 1000, ready);
        }
    }
    int status = -1;
    probe->waitForExit(10000, status);
    if (status != 0) {
        problem = "it is not a film ffmpeg can read";
        return false;
    }
    // One "key=value" line each, in [STREAM] and [FORMAT] sections.
    std::string type;
    double rate = 0.0;
    double start = 0.0;
    double soundStart = 0.0;
    double pictureStart = 0.0;
    double filmStart = 0.0;
    bool attached = false;
    bool inFormat = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "[STREAM]") {
            type.clear();
            rate = 0.0;
            start = 0.0;
            attached = false;
        } else if (line == "[/STREAM]") {
            if (type == "video" && !attached && !streams.picture) {
                streams.picture = true;
                streams.framesPerSecond = rate;
                pictureStart = start;
            } else if (type == "audio" && !streams.sound) {
                streams.sound = true;
                soundStart = start;
            }
        }
        inFormat = line == "[FORMAT]" || (inFormat && line != "[/FORMAT]");
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (inFormat) {
            if (key == "duration") {
                readDecimal(value, streams.seconds);
            } else if (key == "start_time") {
                readDecimal(value, filmStart);
            }
        } else if (key == "codec_type") {
            type = value;
        } else if (key == "avg_frame_rate" && readRate(value) > 0.0) {
            rate = readRate(value);
        } else if (key == "r_frame_rate" && rate == 0.0) {
            rate = readRate(value);
        } else if (key == "start_time") {
            readDecimal(value, start);
        } else if (key == "DISPOSITION:attached_pic") {
            attached = value == "1";
        }
    }
    // Players count media time from the film's start, which is the earliest stream's.
    streams.pictureStart = std::max(0.0, pictureStart - filmStart);
    streams.soundStart = std::max(0.0, soundStart - filmStart);
    if (streams.picture && !(streams.framesPerSecond > 0.0 && streams.framesPerSecond <= 240.0)) {
        streams.framesPerSecond = 25.0;
    }
    return true;
}

namespace {

// ffmpeg on the first stream that map names, without subtitles and data, writing to format on
// standard output.
std::vector<std::string> decoding(const std::string& path, const char* map,
                                  std::vector<std::string> conversion, const char* format) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-i",
                                     path,     "-map",     map,  "-sn",   "-dn"};
    argv.insert(argv.end(), conversion.begin(), conversion.end());
    argv.insert(argv.end(), {"-f", format, "-"});
    return argv;
}

}  // namespace

std::vector<std::string> pictureDecoding(const std::string& path, double framesPerSecond,
                                         bool toNull) {
    const std::string filters = "setpts=PTS-STARTPTS,fps=" + shortestDecimal(framesPerSecond) +
                                ",scale=" + std::to_string(kPictureWidth) + ":" +
                                std::to_string(kPictureHeight) + ":flags=area";
    return decoding(path, "0:V:0", {"-an", "-vf", filters, "-pix_fmt", "rgb24"},
                    toNull ? "null" : "rawvideo");
}

std::vector<std::string> soundDecoding(const std::string& path, bool toNull) {
    return decoding(path, "0:a:0", {"-vn", "-ac", "1", "-ar", std::to_string(kSoundRate)},
                    toNull ? "null" : "f32le");
}

bool decodeFilm(const std::string& path, const FilmStreams& streams, PictureAnalysis& picture,
                SoundAnalysis* sound, const std::function<void(double)>& progress,
                const std::atomic<bool>& stop, std::string& problem) {
    PipeReader readers[2];
    readers[0].unit = std::size_t{kPictureWidth} * kPictureHeight * 3;
    readers[0].process =
        startDecoder(pictureDecoding(path, streams.framesPerSecond, false), problem);
    if (readers[0].process == nullptr) {
        return false;
    }
    readers[1].unit = sizeof(float);
    if (sound != nullptr) {
        readers[1].process = startDecoder(soundDecoding(path, false), problem);
        if (readers[1].process == nullptr) {
            return false;
        }
    } else {
        readers[1].ended = true;
    }
    const double expectedFrames = streams.seconds * streams.framesPerSecond;
    std::vector<char> buffer(256 * 1024);
    std::vector<float> samples;
    std::vector<bool> ready;
    std::size_t reported = 0;
    while (!(readers[0].ended && readers[1].ended)) {
        if (stop) {
            return false;
        }
        bool read = false;
        for (int i = 0; i < 2; ++i) {
            PipeReader& reader = readers[i];
            if (reader.ended) {
                continue;
            }
            const platform::ReadCount n = reader.process->readOutput(buffer.data(), buffer.size());
            if (n == kReadEnded) {
                reader.ended = true;
                continue;
            }
            if (n == 0) {
                continue;
            }
            read = true;
            reader.pending.insert(reader.pending.end(), buffer.data(), buffer.data() + n);
            const std::size_t whole = reader.pending.size() / reader.unit * reader.unit;
            if (i == 0) {
                for (std::size_t at = 0; at < whole; at += reader.unit) {
                    picture.addFrame(reinterpret_cast<const std::uint8_t*>(reader.pending.data()) +
                                     at);
                }
            } else {
                // f32le: little-endian IEEE floats, put together byte by byte.
                samples.resize(whole / 4);
                const auto* bytes = reinterpret_cast<const unsigned char*>(reader.pending.data());
                for (std::size_t k = 0; k < samples.size(); ++k) {
                    const std::uint32_t bits = std::uint32_t{bytes[4 * k]} |
                                               std::uint32_t{bytes[4 * k + 1]} << 8 |
                                               std::uint32_t{bytes[4 * k + 2]} << 16 |
                                               std::uint32_t{bytes[4 * k + 3]} << 24;
                    std::memcpy(&samples[k], &bits, sizeof bits);
                }
                sound->addSamples(samples.data(), samples.size());
            }
            reader.pending.erase(reader.pending.begin(),
                                 reader.pending.begin() + static_cast<std::ptrdiff_t>(whole));
        }
        if (progress && expectedFrames > 0.0 && picture.frames() >= reported + 25) {
            reported = picture.frames();
            progress(std::min(1.0, static_cast<double>(reported) / expectedFrames));
        }
        // Both may have ended in this round: no wait then, or it would last its whole timeout.
        if (!read && !(readers[0].ended && readers[1].ended)) {
            std::vector<platform::WaitHandle> handles;
            for (const PipeReader& reader : readers) {
                if (!reader.ended) {
                    handles.push_back(reader.process->outputWaitHandle());
                }
            }
            platform::waitForInput(handles, 1000, ready);
        }
    }
    const char* const names[2] = {"picture", "sound"};
    for (int i = 0; i < 2; ++i) {
        if (readers[i].process == nullptr) {
            continue;
        }
        int status = -1;
        if (!readers[i].process->waitForExit(10000, status) || status != 0) {
            problem = std::string("ffmpeg could not decode the ") + names[i] + " (exit status " +
                      std::to_string(status) + ")";
            return false;
        }
    }
    if (picture.frames() == 0) {
        problem = "ffmpeg decoded no picture from it";
        return false;
    }
    if (progress) {
        progress(1.0);
    }
    return true;
}

}  // namespace immersa::tool

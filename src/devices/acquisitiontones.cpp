/*
 * Turns each acquisition sound into an in-memory WAV file built from short tone segments.
 * toneSegments picks a list of tones and silences for a sound, using mmSystem to choose between
 * beeper and sound-card tones. AcquisitionSoundMilliseconds adds up their lengths.
 * AcquisitionSoundWav renders the same list at 22050 Hz into 16-bit mono samples and puts a
 * 44-byte RIFF header in front of them.
 */
#include "devices/acquisitiontones.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int ToneSampleRate = 22050;

struct ToneSegment
{
    double frequency; // 0: silence
    int milliseconds;
    bool square;
};

// The beeper lists hold only square waves. On the beeper the click falls to the default, like any
// unknown value, so it gets an empty list and no sound.
std::vector<ToneSegment> toneSegments(TAcquisitionSound sound, bool mmSystem)
{
    if (!mmSystem) {
        switch (sound) {
        case TAcquisitionSound::Low:
            return {{1200, 80, true}};
        case TAcquisitionSound::High:
            return {{1500, 80, true}};
        case TAcquisitionSound::Error:
            return {{2200, 400, true}};
        case TAcquisitionSound::DeviceConnect:
            return {{800, 60, true}, {1200, 60, true}};
        case TAcquisitionSound::DeviceDisconnect:
            return {{1200, 60, true}, {800, 60, true}};
        default:
            return {};
        }
    }
    switch (sound) {
    case TAcquisitionSound::Low:
        return {{880, 90, false}};
    case TAcquisitionSound::High:
        return {{1320, 70, false}, {0, 20, false}, {1760, 90, false}};
    case TAcquisitionSound::Error:
        return {{330, 160, true}, {0, 40, false}, {262, 240, true}};
    case TAcquisitionSound::Click:
        return {{3000, 4, false}};
    case TAcquisitionSound::DeviceConnect:
        return {{660, 80, false}, {990, 120, false}};
    case TAcquisitionSound::DeviceDisconnect:
        return {{990, 80, false}, {660, 120, false}};
    }
    return {};
}

void appendLittleEndian32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLittleEndian16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

int AcquisitionSoundMilliseconds(TAcquisitionSound sound, bool mmSystem)
{
    int ms = 0;
    for (const ToneSegment &s : toneSegments(sound, mmSystem))
        ms += s.milliseconds;
    return ms;
}

QByteArray AcquisitionSoundWav(TAcquisitionSound sound, bool mmSystem)
{
    const std::vector<ToneSegment> segments = toneSegments(sound, mmSystem);
    if (segments.empty())
        return {};
    std::vector<qint16> samples;
    for (const ToneSegment &s : segments) {
        // The sample count is truncated: an 80 ms tone gives 22050 * 80 / 1000 = 1764 samples, and
        // the 4 ms click gives 88.
        const int n = ToneSampleRate * s.milliseconds / 1000;
        // Short fades at both ends keep the tone from clicking.
        const int fade = std::min(n / 4, ToneSampleRate / 500);
        // The fade is a quarter of the segment, capped at 44 samples (2 ms): 1764 samples give 44,
        // and the click's 88 give 22.
        for (int i = 0; i < n; ++i) {
            double v = 0;
            if (s.frequency > 0) {
                const double phase = 2 * std::numbers::pi * s.frequency * i / ToneSampleRate;
                v = s.square ? (std::sin(phase) >= 0 ? 0.5 : -0.5) : 0.7 * std::sin(phase);
            }
            double envelope = 1;
            // The envelope rises from 0 over the first fade samples and falls back to exactly 0 at
            // i = n - 1, so neighbouring segments meet at silence.
            if (fade > 0 && i < fade)
                envelope = double(i) / fade;
            else if (fade > 0 && i >= n - fade)
                envelope = double(n - 1 - i) / fade;
            // Since |v| is at most 0.7 and the envelope at most 1, the rounded value always fits a
            // qint16.
            samples.push_back(qint16(std::lround(v * envelope * 32767)));
        }
    }
    // Two bytes per mono 16-bit sample. The RIFF size is this count plus the 36 header bytes that
    // follow the size field.
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray wav;
    wav.reserve(int(44 + dataBytes));
    wav.append("RIFF", 4);
    appendLittleEndian32(wav, 36 + dataBytes);
    wav.append("WAVEfmt ", 8);
    appendLittleEndian32(wav, 16);
    appendLittleEndian16(wav, 1); // PCM
    appendLittleEndian16(wav, 1); // mono
    appendLittleEndian32(wav, ToneSampleRate);
    // Byte rate is 44100, and block align is 2 bytes per frame.
    appendLittleEndian32(wav, ToneSampleRate * 2);
    appendLittleEndian16(wav, 2);
    appendLittleEndian16(wav, 16);
    wav.append("data", 4);
    appendLittleEndian32(wav, dataBytes);
    for (qint16 s : samples)
        appendLittleEndian16(wav, quint16(s));
    return wav;
}

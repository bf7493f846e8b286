#pragma once

#include "demo/StuffWriter.h"
#include "sound/Sound.h"

namespace vestrel::demo {

// Short generated sounds, each in one of the formats the game keeps. A
// build that cannot write a format (no libsndfile, or MP3 without LAME)
// gets bytes that only start like it: the viewer then shows them as bytes.
Bytes buildWavesSound();  // Ogg Vorbis, stereo 22050 Hz, 2 s: surf rising and falling
Bytes buildBellSound();   // WAV 16-bit, mono 22050 Hz, 1 s: a struck bell
Bytes buildHornSound();   // FLAC, mono 22050 Hz, 1 s: a horn's chord
Bytes buildClickSound();  // MP3, mono 22050 Hz, 0.5 s: three clicks

// A sine tone for tests and benchmarks: amplitude 0..1 of full scale, the
// same in every channel.
Sound sineTone(double hertz, double amplitude, int sampleRate, int channels, double seconds);

}  // namespace vestrel::demo

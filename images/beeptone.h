#pragma once
// The camera's audible signals as sound files: a sine tone written as a WAV file that the
// desktop's sound layer plays without holding the program up.
#include <QByteArray>

namespace qor::images {

// A mono 16-bit PCM WAV at sampleRate of `count` tones of hz lasting ms each, separated by
// gapMs of silence. Each tone rises and falls over 5 ms so that it starts and stops
// without a click.
QByteArray ToneWav(int hz, int ms, int count = 1, int gapMs = 100, int sampleRate = 22050);

} // namespace qor::images

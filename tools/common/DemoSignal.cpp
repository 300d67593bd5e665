/*
 * Renders a fixed stereo demo. It plays two bars of plucked arpeggios, with hi-hats a sixteenth
 * after each eighth and kicks on beats one and three, followed by silence that runs to the
 * buffer's end. Each add function mixes its sound into the buffer at a start time given in seconds
 * and cuts it off at the buffer's end. The hi-hat noise uses a fixed seed, so every call returns
 * the same samples.
 */
#include "DemoSignal.h"

#include <cmath>

namespace demo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// A plucked string: a few decaying harmonics with a short attack.
void addPluck (juce::AudioBuffer<float>& out, double rate, double start, double hz, float gain, float pan)
{
    const auto first = (int) (start * rate);
    // Notes are cut off at the buffer's end. A start beyond the end makes length negative, and
    // then the loop does not run.
    const auto length = std::min ((int) (1.2 * rate), out.getNumSamples() - first);
    // This is an equal-power pan: pan 0.35 gives gains of 0.806 and 0.592 times gain.
    const float gains[2] = { gain * std::sqrt (1.0f - pan), gain * std::sqrt (pan) };

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto attack = std::min (1.0, t / 0.004);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (twoPi * hz * h * t) * std::exp (-t * (3.0 + 2.5 * h)) / (h * h);
        for (int c = 0; c < 2; ++c)
            out.addSample (c, first + i, (float) (v * attack) * gains[c]);
    }
}

void addKick (juce::AudioBuffer<float>& out, double rate, double start)
{
    const auto first = (int) (start * rate);
    const auto length = std::min ((int) (0.35 * rate), out.getNumSamples() - first);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        // The frequency sweeps from 155 Hz down towards 45 Hz. Phase is accumulated because the
        // frequency changes from sample to sample.
        phase += twoPi * (45.0 + 110.0 * std::exp (-t * 30.0)) / rate;
        const auto v = (float) (std::sin (phase) * std::exp (-t * 9.0) * 0.55);
        out.addSample (0, first + i, v);
        out.addSample (1, first + i, v);
    }
}

void addHat (juce::AudioBuffer<float>& out, double rate, double start, juce::Random& random)
{
    const auto first = (int) (start * rate);
    const auto length = std::min ((int) (0.06 * rate), out.getNumSamples() - first);
    float previous = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        const auto bright = noise - previous; // a crude high-pass keeps it airy
        previous = noise;
        const auto v = bright * (float) std::exp (-(i / rate) * 70.0) * 0.08f;
        // The left channel is at 0.8 of the right, which shifts the hat slightly to the right.
        out.addSample (0, first + i, v * 0.8f);
        out.addSample (1, first + i, v);
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    juce::AudioBuffer<float> out (2, (int) std::ceil ((musicSeconds + silenceSeconds) * sampleRate));
    out.clear();

    const auto beat = 60.0 / tempoBpm;
    // A minor, F major, C major, G major, one bar each of eighth-note arpeggios.
    const double chords[4][4] = { { 220.00, 261.63, 329.63, 440.00 },
                                  { 174.61, 220.00, 261.63, 349.23 },
                                  { 130.81, 196.00, 261.63, 329.63 },
                                  { 196.00, 246.94, 293.66, 392.00 } };
    const int pattern[8] = { 0, 1, 2, 3, 2, 1, 2, 3 };

    juce::Random random (0x6b656c76);
    for (int bar = 0; bar < 2; ++bar)
    {
        for (int step = 0; step < 8; ++step)
        {
            // Eighth notes are half a beat apart. The chord index changes every four eighths, so
            // the two bars use chords 0 to 3 in turn.
            const auto time = (bar * 8 + step) * beat * 0.5;
            const auto& chord = chords[(bar * 2 + step / 4) % 4];
            addPluck (out, sampleRate, time, chord[pattern[step]], 0.42f, step % 2 == 0 ? 0.35f : 0.65f);
            addHat (out, sampleRate, time + beat * 0.25, random);
        }

        // quarter takes only the values 0 and 2, so each bar gets kicks on its first and third
        // beats.
        for (int quarter = 0; quarter < 4; quarter += 2)
            addKick (out, sampleRate, (bar * 4 + quarter) * beat);
    }

    return out;
}
} // namespace demo

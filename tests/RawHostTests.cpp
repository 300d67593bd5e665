// The built Kelvane.vst3 as a DAW sees it through the raw VST3 interfaces:
// parameter titles and text, the program list, state chunks, and hosts that
// break the format's rules (longer blocks than announced, unfilled sidechain
// channels, audio in a sample size that was refused, indices out of range).

#include "RawVst3Host.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

using namespace rawhost;
using Steinberg::int32;

namespace
{
// The parameters in host order, by their full names.
const char* const fullNames[] {
    "Delay Time",    "Feedback",    "Mix",           "Tempo Sync",     "Division",    "Lock",
    "Lock Saturation", "Lock Ring Mod", "Filter Type", "Filter Freq",  "Resonance",   "Ping Pong",
    "Width",         "Duck",        "Duck Attack",   "Duck Release",   "Duck Source", "Output",
    "Mute Source",   "Bypass",      "Filter Envelope", "Lock Jitter",  "Locked Loop Time", "Input Gain",
};

// Sets up 48 kHz with 512-sample blocks and activates, but only when loading worked, so each test
// can still assert loaded() itself.
struct ReadyPlugin : Plugin
{
    ReadyPlugin()
    {
        if (loaded())
        {
            setup (48000.0, 512);
            activate (true);
        }
    }
};

std::vector<Vst::ParameterInfo> parameterInfos (Plugin& plugin)
{
    // Sized from the controller's parameter count and filled by index; the result of each
    // getParameterInfo call is not checked.
    std::vector<Vst::ParameterInfo> infos ((size_t) plugin.controller->getParameterCount());
    for (size_t i = 0; i < infos.size(); ++i)
        plugin.controller->getParameterInfo ((int32) i, infos[i]);
    return infos;
}

// What the host learns from its text field: the normalised value, or nothing.
std::optional<double> valueForText (Plugin& plugin, Vst::ParamID id, const std::string& text)
{
    auto wide = utf16 (text);
    // Starts at -1, outside the normalised range, although only the result code decides whether a
    // value is returned.
    Vst::ParamValue value = -1.0;
    if (plugin.controller->getParamValueByString (id, const_cast<Vst::TChar*> (wide.c_str()), value) != kResultOk)
        return std::nullopt;
    return value;
}

// A plain chunk as the plug-in writes it: magic, length, XML text, a zero byte.
std::string chunkFor (const std::string& xml)
{
    // The four bytes after the magic hold the length, lowest byte first: 300 bytes of XML give
    // 0x2C, 0x01, 0x00, 0x00.
    std::string chunk = "VC2!";
    const auto length = (uint32_t) xml.size();
    for (int shift = 0; shift < 32; shift += 8)
        chunk += (char) ((length >> shift) & 0xff);
    // The zero byte comes after the XML and is not counted in the length.
    return chunk + xml + '\0';
}

// A signal with something in every region of the spectrum and a few clicks.
void fillSignal (Block& block, int numFrames, int offset = 0)
{
    for (int i = 0; i < numFrames; ++i)
    {
        // The offset lets pieces filled at their own start positions join into the same signal as
        // one block filled whole.
        const auto t = (double) (i + offset);
        // A 0.5 click lands on every absolute sample index that is a multiple of 4801.
        block.mainIn[0][i] = (float) (0.3 * std::sin (t * 0.031) + ((i + offset) % 4801 == 0 ? 0.5 : 0.0));
        block.mainIn[1][i] = (float) (0.3 * std::sin (t * 0.0113 + 1.0));
        // Both sidechain channels carry the same sine.
        block.sidechain[0][i] = block.sidechain[1][i] = (float) (0.2 * std::sin (t * 0.05));
    }
}

bool anyNonZero (const std::vector<float>& samples)
{
    return std::any_of (samples.begin(), samples.end(), [] (float s) { return s != 0.0f; });
}
} // namespace

//==============================================================================
TEST (RawHost, TitlesAreTheFullNamesAndShortTitlesFitEightCharacters)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    const auto infos = parameterInfos (plugin);
    ASSERT_EQ (infos.size(), std::size (fullNames));

    std::set<std::string> shortTitles;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        // Titles must equal fullNames, in order.
        EXPECT_EQ (utf8 (infos[i].title), fullNames[i]);
        const auto shortTitle = utf8 (infos[i].shortTitle);
        EXPECT_FALSE (shortTitle.empty()) << fullNames[i];
        EXPECT_LE (shortTitle.size(), 8u) << shortTitle;
        // insert returns false for a short title already seen, which catches two parameters
        // sharing one.
        EXPECT_TRUE (shortTitles.insert (shortTitle).second) << "two parameters share " << shortTitle;
        // A full name of eight characters or fewer must also be the short title, unchanged.
        if (std::strlen (fullNames[i]) <= 8)
            EXPECT_EQ (shortTitle, fullNames[i]);
    }
}

TEST (RawHost, HostTextIsReadLikeTheEditorsValueEntry)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    struct Case
    {
        const char* title;
        const char* typed;
        const char* shown; // nullptr: refused
    };
    // Units may be attached or spaced and are matched regardless of case. A k suffix multiplies by
    // 1000, and percent divides by 100. Numbers out of range are clamped: 9 s becomes 4000.0 ms
    // and 30 dB becomes 18.0. A unit that does not belong to the parameter is refused, as are
    // unknown choice names.
    const Case cases[] {
        { "Filter Freq", "2k", "2000.0" },       { "Filter Freq", "2 kHz", "2000.0" },
        { "Filter Freq", "440 HZ", "440.0" },    { "Filter Freq", "440", "440.0" },
        { "Filter Freq", "440 ms", nullptr },    { "Lock Ring Mod", "1.5k", "1500.0" },
        { "Mix", "30%", "0.300" },               { "Width", "150 %", "1.500" },
        { "Mix", "0.25", "0.250" },              { "Mix", "0.5x", nullptr },
        { "Delay Time", "0.25 s", "250.0" },     { "Delay Time", "250 ms", "250.0" },
        { "Delay Time", "250 hz", nullptr },     { "Delay Time", "9 s", "4000.0" },
        { "Output", "-3 dB", "-3.0" },           { "Output", "30", "18.0" },
        { "Filter Envelope", "+1.5 oct", "1.50" }, { "Locked Loop Time", "10%", "10.00" },
        { "Filter Type", "notch", "Notch" },     { "Filter Type", " lp ", "LP" },
        { "Filter Type", "bandpass", nullptr },  { "Division", "1/8t", "1/8T" },
        { "Division", "1/8.", "1/8." },          { "Division", "1/3", nullptr },
        { "Duck Source", "SIDECHAIN", "Sidechain" }, { "Tempo Sync", "off", "Off" },
        { "Bypass", "ON", "On" },                { "Bypass", "true", "On" },
        { "Bypass", "maybe", nullptr },          { "Feedback", "", nullptr },
        { "Feedback", "abc", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto id = plugin.parameterId (c.title);
        const auto value = valueForText (plugin, id, c.typed);
        // A refused text becomes the fixed string (refused), so accepted and refused cases share a
        // single comparison.
        const auto shown = value.has_value() ? plugin.valueText (id, *value) : std::string ("(refused)");
        EXPECT_EQ (shown, c.shown == nullptr ? "(refused)" : c.shown) << c.title << " \"" << c.typed << "\"";
    }
}

TEST (RawHost, NonFiniteTextIsRefusedForEveryParameter)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    for (const auto& info : parameterInfos (plugin))
        for (const auto* typed : { "nan", "NaN", "inf", "-inf", "infinity", "1e999", "-1e999 ms" })
            EXPECT_FALSE (valueForText (plugin, info.id, typed).has_value()) << utf8 (info.title) << " " << typed;
}

TEST (RawHost, TextToValueToTextIsExactForEveryParameter)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    for (const auto& info : parameterInfos (plugin))
    {
        const auto title = utf8 (info.title);
        const auto units = utf8 (info.units);
        // Stepped parameters are tried at every step, for example 11 points for a stepCount of 10.
        // Continuous ones are tried at 1001 evenly spaced points.
        const int points = info.stepCount > 0 ? info.stepCount + 1 : 1001;
        for (int i = 0; i < points; ++i)
        {
            const auto text = plugin.valueText (info.id, (double) i / (points - 1));
            // Each text is typed alone and again with its units after a space.
            for (const auto& typed : { text, units.empty() ? text : text + " " + units })
            {
                const auto value = valueForText (plugin, info.id, typed);
                ASSERT_TRUE (value.has_value()) << title << " \"" << typed << "\"";
                // The round trip must be exact: the value read back from the text must show the
                // same text again.
                EXPECT_EQ (plugin.valueText (info.id, *value), text) << title << " \"" << typed << "\"";
            }
        }
    }
}

TEST (RawHost, ParameterInfoOutOfRangeIsAnErrorNotAnException)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    const auto count = plugin.controller->getParameterCount();
    // Covers below zero, exactly one past the end, further past it, and both int32 extremes.
    for (const int32 index : { -1, count, count + 1, INT_MAX, INT_MIN })
    {
        Vst::ParameterInfo info {};
        Steinberg::tresult result = kResultOk;
        // The call must return a failing result and must not throw.
        EXPECT_NO_THROW (result = plugin.controller->getParameterInfo (index, info)) << index;
        EXPECT_NE (result, kResultOk) << index;
    }
}

//==============================================================================
// What the format's validator checks about programs: every program of every
// list has a name.
TEST (RawHost, EveryProgramOfEveryListHasAName)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    ASSERT_NE (plugin.units, nullptr);
    ASSERT_EQ (plugin.units->getProgramListCount(), 1);

    // Collects every program name across every list, expecting each query to succeed.
    const auto programNames = [&]
    {
        std::vector<std::string> names;
        for (int32 list = 0; list < plugin.units->getProgramListCount(); ++list)
        {
            Vst::ProgramListInfo info {};
            EXPECT_EQ (plugin.units->getProgramListInfo (list, info), kResultOk);
            for (int32 program = 0; program < info.programCount; ++program)
            {
                Vst::String128 name {};
                EXPECT_EQ (plugin.units->getProgramName (info.id, program, name), kResultOk);
                names.push_back (utf8 (name));
            }
        }
        return names;
    };
    const auto stateNamed = [] (const std::string& attribute)
    { return chunkFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS" + attribute + "/>"); };

    // "Default" until a preset is chosen; a state brings its preset's name.
    EXPECT_EQ (programNames(), std::vector<std::string> { "Default" });
    plugin.setState (stateNamed (" quendraPresetName=\"Warm Tape\""));
    EXPECT_EQ (programNames(), std::vector<std::string> { "Warm Tape" });
    // A name made only of a space counts as no name, so the list falls back to Default.
    plugin.setState (stateNamed (" quendraPresetName=\" \""));
    EXPECT_EQ (programNames(), std::vector<std::string> { "Default" });
}

//==============================================================================
// A host may send more frames than it announced. Each block must come out
// exactly as if the host had kept to the announced size.
TEST (RawHost, LongerBlocksThanAnnouncedComeOutAsAnnouncedBlocksWould)
{
    // 1300 is not a multiple of 512, so its last piece is 276 frames.
    for (const int frames : { 4096, 16384, 65536, 1300 })
    {
        // Two separate instances get the same signal: one as a single oversized block, the other
        // in announced 512-frame pieces.
        ReadyPlugin oversize, announced;
        ASSERT_TRUE (oversize.loaded() && announced.loaded());

        Block whole (frames);
        fillSignal (whole, frames);
        // This frame count is far above the 512 given to setup.
        ASSERT_EQ (oversize.process (whole, frames), kResultOk) << frames;

        Block piece (512);
        for (int start = 0; start < frames; start += 512)
        {
            const int n = std::min (512, frames - start);
            fillSignal (piece, n, start);
            ASSERT_EQ (announced.process (piece, n), kResultOk);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (piece.out[c], whole.out[c] + start, sizeof (float) * (size_t) n), 0)
                    << frames << " frames, channel " << c << ", piece at " << start;
        }
        // Makes sure the comparison did not pass merely because both outputs were silent.
        EXPECT_TRUE (anyNonZero (whole.channels[4])) << frames;
    }
}

TEST (RawHost, UnfilledSidechainChannelsLeaveTheMainSignal)
{
    constexpr int frames = 512;
    for (const bool nullArray : { false, true })
    {
        ReadyPlugin unfilled, silent;
        ASSERT_TRUE (unfilled.loaded() && silent.loaded());

        Block a (frames), b (frames);
        fillSignal (a, frames);
        fillSignal (b, frames);
        // Case a leaves the sidechain unfilled: first with null channel pointers, then, on the
        // second pass, with a null channel array.
        a.sidechain[0] = a.sidechain[1] = nullptr;
        // Zeroing channels 2 and 3 silences b's sidechain, so b serves as the reference for a
        // sidechain heard as silence.
        std::fill (b.channels[2].begin(), b.channels[2].end(), 0.0f);
        std::fill (b.channels[3].begin(), b.channels[3].end(), 0.0f);

        // The ProcessData is built by hand so the sidechain bus can carry null pointers.
        Vst::AudioBusBuffers inputs[2], output;
        inputs[0].numChannels = inputs[1].numChannels = output.numChannels = 2;
        inputs[0].channelBuffers32 = a.mainIn;
        inputs[1].channelBuffers32 = nullArray ? nullptr : a.sidechain;
        output.channelBuffers32 = a.out;
        Vst::ProcessData data {};
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputs;
        data.outputs = &output;
        ASSERT_EQ (unfilled.process (data), kResultOk);
        ASSERT_EQ (silent.process (b, frames), kResultOk);

        EXPECT_TRUE (anyNonZero (a.channels[4])) << "null array: " << nullArray;
        // An unfilled sidechain must sound exactly like a silent one, sample for sample.
        EXPECT_EQ (a.channels[4], b.channels[4]) << "null array: " << nullArray;
        EXPECT_EQ (a.channels[5], b.channels[5]) << "null array: " << nullArray;
    }
}

TEST (RawHost, SixtyFourBitAudioIsRefusedAfterSixtyFourBitWasRefused)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    // Both the query and setup must refuse 64-bit samples; activation then follows anyway.
    EXPECT_NE (plugin.processor->canProcessSampleSize (Vst::kSample64), kResultOk);
    EXPECT_NE (plugin.setup (48000.0, 512, Vst::kSample64), kResultOk);
    plugin.activate (false);

    constexpr int frames = 256;
    std::vector<double> channels[4];
    for (auto& c : channels)
        c.assign (frames, 0.25);
    double* in[] { channels[0].data(), channels[1].data() };
    double* out[] { channels[2].data(), channels[3].data() };
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers64 = in;
    output.channelBuffers64 = out;

    Vst::ProcessData data {};
    data.symbolicSampleSize = Vst::kSample64;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    // The process call itself must fail.
    EXPECT_NE (plugin.process (data), kResultOk);
    for (int c = 2; c < 4; ++c)
        EXPECT_TRUE (std::all_of (channels[c].begin(), channels[c].end(), [] (double s) { return s == 0.25; }))
            << "the plug-in wrote into 64-bit buffers as if they held floats";
}

//==============================================================================
// Values a host sends through automation, typed text or a state it hands back
// are never taken in non-finite: a NaN point leaves the track sounding, and an
// infinite one is out of range like any other, so it plays exactly as the end
// of the range it lies beyond.
TEST (RawHost, NonFiniteAutomationNeverSilencesTheTrack)
{
    constexpr int frames = 512, blocks = 60, hitBlock = 10;
    // Sums the energy of the two channels read as output over one block.
    const auto level = [] (const Block& block)
    {
        double sum = 0.0;
        for (int c = 4; c < 6; ++c)
            for (const float s : block.channels[c])
                sum += (double) s * s;
        return sum;
    };

    // Free time and all wet (except where the mix itself is hit), so echo
    // lines that were wiped fall silent for a delay time (375 ms, 35 blocks).
    for (const auto* title : { "Mix", "Resonance", "Width", "Duck", "Duck Attack", "Output", "Filter Envelope",
                               "Delay Time", "Feedback", "Filter Freq", "Input Gain", "Lock Ring Mod" })
        for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        {
            ReadyPlugin hit, untouched;
            ASSERT_TRUE (hit.loaded() && untouched.loaded());
            const auto id = hit.parameterId (title);
            const auto mix = hit.parameterId ("Mix");
            const auto sync = hit.parameterId ("Tempo Sync");
            Block a (frames), b (frames);
            double hitLevel = 0.0, untouchedLevel = 0.0;
            for (int i = 0; i < blocks; ++i)
            {
                fillSignal (a, frames, i * frames);
                fillSignal (b, frames, i * frames);
                ParameterChanges changes, same;
                // Both instances get identical settings in block 0: sync off, and full mix unless
                // Mix is the parameter under test.
                for (auto* setting : { &changes, &same })
                    if (i == 0)
                    {
                        setting->set (sync, 0.0);
                        if (id != mix)
                            setting->set (mix, 1.0);
                    }
                if (i == hitBlock)
                {
                    // An infinity is mirrored to the untouched instance as the range end it lies
                    // beyond, 1.0 or 0.0, so both should play alike. A NaN goes only to the hit
                    // instance.
                    changes.set (id, bad);
                    if (std::isinf (bad))
                        same.set (id, bad > 0 ? 1.0 : 0.0);
                }
                hit.process (a, frames, &changes);
                untouched.process (b, frames, &same);
                // Every output sample must be finite in every block, not only after the hit.
                for (int c = 4; c < 6; ++c)
                    ASSERT_TRUE (std::all_of (a.channels[c].begin(), a.channels[c].end(),
                                              [] (float s) { return std::isfinite (s); }))
                        << title << " " << bad << ", block " << i;
                // Levels are counted only after the hit, so the blocks before it cannot dilute a
                // difference.
                if (i > hitBlock)
                {
                    hitLevel += level (a);
                    untouchedLevel += level (b);
                }
            }
            if (std::isinf (bad))
                EXPECT_EQ (hitLevel, untouchedLevel) << title << " " << bad;
            else
                EXPECT_GT (hitLevel, 0.1 * untouchedLevel) << title << " " << bad;
        }
}

TEST (RawHost, NonFiniteStateValuesNeverReachTheHost)
{
    Plugin plugin;
    ASSERT_TRUE (plugin.loaded());
    // Four non-finite values in different spellings, written in the plain chunk form that chunkFor
    // builds.
    plugin.setState (chunkFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>"
                               "<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"feedback\" value=\"inf\"/>"
                               "<PARAM id=\"filterHz\" value=\"-inf\"/><PARAM id=\"outGain\" value=\"NaN\"/></PARAMS>"));
    for (const auto& info : parameterInfos (plugin))
    {
        const auto v = plugin.controller->getParamNormalized (info.id);
        // Written so that a NaN also fails, since every comparison with NaN is false.
        EXPECT_TRUE (v >= 0.0 && v <= 1.0) << utf8 (info.title) << " reads " << v;
        const auto text = juce::String (plugin.valueText (info.id, v));
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
    }
    const auto saved = juce::String (plugin.state());
    // Looks for quoted nan values and for any value ending in inf, which covers both inf and -inf.
    EXPECT_FALSE (saved.containsIgnoreCase ("\"nan\"") || saved.containsIgnoreCase ("inf\"")) << saved;
}

// Hosts that compare chunks take a difference for a change the user made.
TEST (RawHost, AReloadedStateSavesByteForByte)
{
    ReadyPlugin edited;
    ASSERT_TRUE (edited.loaded());
    ParameterChanges changes;
    // A mix of continuous, switch and choice settings, including the uneven normalised value
    // 0.123456.
    for (const auto& [title, value] : std::vector<std::pair<const char*, double>> {
             { "Mix", 0.3 }, { "Delay Time", 0.41 }, { "Tempo Sync", 0.0 }, { "Division", 0.7 },
             { "Output", 0.25 }, { "Filter Freq", 0.123456 }, { "Filter Type", 1.0 } })
        changes.set (edited.parameterId (title), value);
    Block block (512);
    // One processed block delivers the changes to the plug-in before its state is saved.
    edited.process (block, 512, &changes);

    // Both the untouched default state and the edited one must survive a reload unchanged.
    for (const auto& chunk : { Plugin().state(), edited.state() })
    {
        // A fresh instance for each chunk, so nothing carries over from an earlier load.
        Plugin reloaded;
        reloaded.setState (chunk);
        // Requires byte-for-byte equality, not just equal parameter values.
        EXPECT_EQ (reloaded.state(), chunk);
    }
}

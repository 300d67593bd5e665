/*
 * Checks how DelayProcessor saves and restores its host state: a chunk of a four-byte tag, a
 * little-endian byte length, UTF-8 XML text and a zero byte, whose PARAMS element holds one PARAM
 * child per parameter with id and value attributes. Small helpers set and read parameters through
 * presetState and wrap XML or raw text into chunks, so tests can feed the processor both what it
 * writes and text it never would. Each test restores into its own processor and compares values,
 * preset names, undo history or re-saved text. Cases span round trips, migration of older chunks,
 * rejection of malformed chunks with no change at all, normalising of bad values and cleaning of
 * preset names.
 */
#include "processor/DelayProcessor.h"
#include "presets/XmlText.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ids = kelvane::ids;

namespace
{
void setValue (DelayProcessor& p, const char* id, float value)
{
    // convertTo0to1 maps a real value into the parameter's normalised range, and
    // setValueNotifyingHost takes the same path as an edit from the host.
    auto* parameter = p.presetState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float valueOf (DelayProcessor& p, const char* id)
{
    // Reads the real, unnormalised value the state holds.
    return p.presetState.getRawParameterValue (id)->load();
}

juce::MemoryBlock saveState (DelayProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    // copyXmlToBinary gives the same framing that ChunkFormat checks on the processor's own
    // output.
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// The chunk wrapper around any text, well-formed or not.
juce::MemoryBlock chunkFromText (const juce::String& text)
{
    // The text is written unparsed, so malformed XML reaches the processor's reader intact, which
    // chunkFromXml cannot produce from a parsed element.
    juce::MemoryOutputStream chunk;
    chunk.writeInt ((int) kelvane::stateChunkMagic);
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk << text;
    chunk.writeByte (0);
    return chunk.getMemoryBlock();
}

void restore (DelayProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, so blocks are assumed to fit.
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
} // namespace

TEST (HostState, ChunkFormat)
{
    DelayProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // At least the eight header bytes plus the trailing zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The total is eight header bytes, the text length and one terminating zero.
    EXPECT_EQ (block.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    // A default state carries no preset name attribute.
    EXPECT_FALSE (xml->hasAttribute ("quendraPresetName"));
    // Children follow the processor's parameter order, checked one by one below.
    ASSERT_EQ (xml->getNumChildElements(), kelvane::numParameters);

    const auto& parameters = processor.getParameters();
    for (int i = 0; i < kelvane::numParameters; ++i)
    {
        auto* child = xml->getChildElement (i);
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_EQ (child->getStringAttribute ("id"),
                   dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID());
    }
    // Defaults: a 375 ms delay and division 5.
    EXPECT_EQ (xml->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 375.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "division")->getDoubleAttribute ("value"), 5.0);
}

TEST (HostState, RoundTripRestoresEveryValueButReleasesTheLock)
{
    DelayProcessor source;
    setValue (source, ids::delayMs, 812.3f);
    setValue (source, ids::sync, 0);
    setValue (source, ids::division, 9);
    setValue (source, ids::filterType, 2);
    setValue (source, ids::outGain, -7.5f);
    setValue (source, ids::lockTimeOffset, 12.5f);
    setValue (source, ids::lock, 1);
    source.presetState.setPresetName ("Glass Hall", nullptr);

    const auto block = saveState (source);
    // The lock is stored as engaged, yet restoring releases it: the loop expects 0 for lock and
    // the saved value for every other parameter.
    EXPECT_EQ (xmlOf (block)->getChildByAttribute ("id", "lock")->getDoubleAttribute ("value"), 1.0);

    DelayProcessor target;
    restore (target, block);

    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto expected = id == ids::lock ? 0.0f : valueOf (source, id.toRawUTF8());
        EXPECT_FLOAT_EQ (valueOf (target, id.toRawUTF8()), expected) << id;
    }
    EXPECT_EQ (target.presetState.getPresetName(), "Glass Hall");
}

TEST (HostState, OlderChunksAreRepaired)
{
    DelayProcessor source;
    setValue (source, ids::filterEnv, 2.5f);
    setValue (source, ids::inGain, 6);
    setValue (source, ids::lockJitter, 1);
    setValue (source, ids::lockTimeOffset, -10);
    // Removing four entries from a full save leaves 20, mimicking a chunk written before those
    // parameters existed.
    auto xml = xmlOf (saveState (source));
    for (const auto* id : { "filterEnv", "lockJitter", "lockTimeOffset", "inGain" })
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);
    ASSERT_EQ (xml->getNumChildElements(), 20);

    DelayProcessor target;
    // The target holds nonzero values first, so a restore that skipped missing entries would leave
    // them and fail; each missing one must come back as 0.
    setValue (target, ids::filterEnv, -3);
    setValue (target, ids::inGain, -12);
    setValue (target, ids::lockJitter, 1);
    setValue (target, ids::lockTimeOffset, 20);
    restore (target, chunkFromXml (*xml));

    for (const auto* id : { ids::filterEnv, ids::lockJitter, ids::lockTimeOffset, ids::inGain })
        EXPECT_FLOAT_EQ (valueOf (target, id), 0.0f) << id;

    // Saving after the repair writes all entries again, including the four that were missing.
    const auto saved = xmlOf (saveState (target));
    ASSERT_EQ (saved->getNumChildElements(), kelvane::numParameters);
    for (const auto* id : { "filterEnv", "lockJitter", "lockTimeOffset", "inGain" })
        EXPECT_NE (saved->getChildByAttribute ("id", id), nullptr) << id;
}

TEST (HostState, ParameterMissingFromChunkTakesItsDefault)
{
    DelayProcessor source;
    auto xml = xmlOf (saveState (source));
    xml->removeChildElement (xml->getChildByAttribute ("id", "feedback"), true);

    DelayProcessor target;
    // 0.9 first, so the expected 0.4 can only come from the restore filling in the default.
    setValue (target, ids::feedback, 0.9f);
    restore (target, chunkFromXml (*xml));
    EXPECT_FLOAT_EQ (valueOf (target, ids::feedback), 0.4f);
}

TEST (HostState, InvalidChunksChangeNothing)
{
    juce::XmlElement foreign ("OTHER_PLUGIN");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "delayMs");

    juce::MemoryBlock garbage;
    juce::Random random (42);
    // The loop grows the block to 300 bytes; fillBitsRandomly then overwrites them with a pattern
    // fixed by the seed, so the case repeats exactly.
    for (int i = 0; i < 300; ++i)
        garbage.append (&i, 1);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());

    // Text that is not UTF-8 once made the XML parser read past the chunk.
    const char badText[] = "VC2!\x2c\x00\x00\x00<PARAMS><PARAM id=\"fil\xf6\x14\" value=\"0\"/></PARAMS>";

    // A foreign root tag, text that is not UTF-8, random bytes, a truncated text with no
    // terminator, a bare tag with no length, and an empty block.
    const juce::MemoryBlock chunks[] = {
        chunkFromXml (foreign),
        juce::MemoryBlock (badText, sizeof (badText)),
        garbage,
        juce::MemoryBlock ("VC2!\x05\x00\x00\x00<PAR", 13),
        juce::MemoryBlock ("VC2!", 4),
        juce::MemoryBlock(),
    };

    for (const auto& chunk : chunks)
    {
        // A fresh processor per chunk, so no case can leak state into the next; each must keep
        // delayMs at 999 and the name "Kept".
        DelayProcessor target;
        setValue (target, ids::delayMs, 999);
        target.presetState.setPresetName ("Kept", nullptr);
        restore (target, chunk);
        EXPECT_FLOAT_EQ (valueOf (target, ids::delayMs), 999.0f);
        EXPECT_EQ (target.presetState.getPresetName(), "Kept");
    }
}

TEST (HostState, RestoreClearsUndoHistoryAndResetsTheName)
{
    DelayProcessor source;
    const auto fresh = saveState (source);

    DelayProcessor target;
    target.presetState.setPresetName ("Before", nullptr);
    auto* mix = target.presetState.getParameter (ids::mix);
    mix->beginChangeGesture(); // an edit of the user's, which the history records
    setValue (target, ids::mix, 0.9f);
    mix->endChangeGesture();
    // The edit must be in the history first, or the later check that undo is gone would prove
    // nothing.
    ASSERT_TRUE (target.undoManager.canUndo());

    restore (target, fresh);
    // A restore clears the undo history, takes the name INIT when the chunk has none, and resets
    // mix to its default of 0.5.
    EXPECT_FALSE (target.undoManager.canUndo());
    EXPECT_EQ (target.presetState.getPresetName(), "INIT");
    EXPECT_FLOAT_EQ (valueOf (target, ids::mix), 0.5f);
}

TEST (HostState, MigrateAddsInputGainOnlyWhenMissing)
{
    juce::ValueTree tree (kelvane::stateType);
    // An empty tree of the state type gains exactly one entry, inGain at 0; migrating again adds
    // nothing, and an invalid tree stays invalid.
    auto migrated = DelayProcessor::migrateStateTree (tree);
    ASSERT_EQ (migrated.getNumChildren(), 1);
    EXPECT_EQ (migrated.getChild (0).getProperty ("id").toString(), "inGain");
    EXPECT_EQ ((double) migrated.getChild (0).getProperty ("value"), 0.0);

    EXPECT_EQ (DelayProcessor::migrateStateTree (migrated).getNumChildren(), 1);
    EXPECT_FALSE (DelayProcessor::migrateStateTree (juce::ValueTree()).isValid());
}

TEST (HostState, ChunksTheXmlParserCannotHandleAreIgnoredQuickly)
{
    // Malformed text on which the framework's parser never returned, and nesting
    // deep enough to exhaust its recursion.
    const juce::String endless = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS><PARAM id=\"mix\" value=\"0.5\"/>"
                                 "<PARAM id=\"di\x3c? mersionvision\" value=\"5.0\"/><PARAM i<PARAM id=\"pin=\"1.0\" "
                                 "encoding=\"U\x01<?xml versiTF-8\"?>on=\"1.0\" encoding=\"UT <gPong\" value=\"0.0\"/>"
                                 "<PARAM id=zzzz\"?> <PARAMS><PARzzz\"width\" value=\"1.A0\"/><PARAM id=\"scDuc\"/></PARAM iMS >";
    const juce::String declarationInside = "<PARAMS><?xml version=\"1.0d?>=\"feedback\"/></PARAMS>";
    const juce::String instructionInText = "<PARAMS>a<?x?>b</PARAMS>";
    juce::String deep = "<PARAMS>";
    // 100000 nested, unclosed elements.
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";

    // Each text is framed by chunkFromText and must leave mix at 0.9.
    for (const auto& text : { endless, declarationInside, instructionInText, deep })
    {
        DelayProcessor target;
        setValue (target, ids::mix, 0.9f);
        restore (target, chunkFromText (text));
        EXPECT_FLOAT_EQ (valueOf (target, ids::mix), 0.9f);
    }
}

TEST (HostState, WellFormedChunksWithCommentsAndEntitiesStillLoad)
{
    DelayProcessor target;
    // A declaration without encoding, a comment, single quotes, an explicit closing tag, a named
    // entity and a numeric character reference, all of which must be decoded into the preset name.
    const auto text = juce::String ("<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n<PARAMS quendraPresetName=\"Tom &amp; Jerry &#x263A;\">\n"
                                    "  <PARAM id='mix' value=\"0.25\"/>\n  <PARAM id=\"delayMs\" value=\"512\"></PARAM>\n</PARAMS>\n");
    restore (target, chunkFromText (text));
    EXPECT_FLOAT_EQ (valueOf (target, ids::mix), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (target, ids::delayMs), 512.0f);
    EXPECT_EQ (target.presetState.getPresetName(), juce::String::fromUTF8 ("Tom & Jerry \xe2\x98\xba"));
}

TEST (HostState, OnlyStrictUtf8IsAcceptedAsText)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },           { "\xc3\xa9t\xc3\xa9", true },    { "\xe2\x98\xba", true },
        { "\xf0\x9f\x8e\xb5", true }, { "\xc0\x80", false },           { "\xe0\x80\xaf", false },
        { "\xed\xa8\xa8", false },    { "\xf4\x90\x80\x80", false },    { "\xc3", false },
        { "\x80", false },            { "\xf8\x88\x80\x80\x80", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kelvane::isStrictUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
}

//==============================================================================
namespace
{
juce::String chunkText (const juce::MemoryBlock& block)
{
    // The text sits between the eight header bytes and the trailing zero, so it is size minus 9
    // bytes long.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

std::map<juce::String, float> valuesOf (DelayProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        values[id] = valueOf (p, id.toRawUTF8());
    }
    return values;
}

// Exactly one finite, in-range entry per parameter, in a chunk that restores
// every value it holds and saves again byte for byte.
void expectNormalisedAndStable (DelayProcessor& restored, const juce::String& context)
{
    // Checks one saved chunk for one entry per known parameter with an in-range value, then that
    // restoring and saving it again changes neither the values nor the text: the normalised state
    // is a fixed point.
    const auto saved = saveState (restored);
    const auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr) << context;
    ASSERT_EQ (xml->getNumChildElements(), kelvane::numParameters) << context;
    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM")) << context;
        ids.insert (child->getStringAttribute ("id"));
        const auto* parameter = restored.presetState.getParameter (child->getStringAttribute ("id"));
        ASSERT_NE (parameter, nullptr) << context << " " << child->getStringAttribute ("id");
        // A missing value reads as NaN, which fails the range check because every comparison with
        // NaN is false.
        const auto value = child->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
        const auto& range = parameter->getNormalisableRange();
        EXPECT_TRUE (value >= range.start && value <= range.end) << context << " " << child->getStringAttribute ("id") << " " << value;
    }
    // One distinct id per parameter, so no entry is repeated.
    EXPECT_EQ ((int) ids.size(), kelvane::numParameters) << context;
    for (const auto& [id, value] : valuesOf (restored))
        EXPECT_TRUE (std::isfinite (value)) << context << " " << id;

    DelayProcessor again;
    restore (again, saved);
    EXPECT_EQ (valuesOf (again), valuesOf (restored)) << context;
    EXPECT_EQ (chunkText (saveState (again)), chunkText (saved)) << context;
}

juce::String paramsText (const juce::String& children)
{
    // A preset name on every case, so each also checks that the name survives normalising.
    return "<PARAMS quendraPresetName=\"Hand made\">" + children + "</PARAMS>";
}
} // namespace

TEST (HostState, EveryRestoredTreeIsNormalised)
{
    struct Case
    {
        const char* what;
        const char* children;
        std::vector<std::pair<const char*, float>> expected;
    };
    const Case cases[] = {
        { "not a number", R"(<PARAM id="feedback" value="abc"/><PARAM id="delayMs" value="12ms"/>)",
          { { ids::feedback, 0.4f }, { ids::delayMs, 375.0f } } },
        { "not finite", R"(<PARAM id="mix" value="nan"/><PARAM id="outGain" value="inf"/><PARAM id="width" value="-inf"/><PARAM id="filterHz" value="1e999"/>)",
          { { ids::mix, 0.5f }, { ids::outGain, 0.0f }, { ids::width, 1.0f }, { ids::filterHz, 20.0f } } },
        { "no value", R"(<PARAM id="feedback"/><PARAM id="mix" value=""/>)", { { ids::feedback, 0.4f }, { ids::mix, 0.5f } } },
        { "out of range", R"(<PARAM id="delayMs" value="99999"/><PARAM id="feedback" value="-3"/><PARAM id="division" value="40"/><PARAM id="filterType" value="-1"/>)",
          { { ids::delayMs, 4000.0f }, { ids::feedback, 0.0f }, { ids::division, 10.0f }, { ids::filterType, 0.0f } } },
        { "stray children", R"(<OTHER id="mix" value="0.9"/><PARAM id="bogus" value="3"/><PARAM value="0.1"/><PARAM id="mix" value="0.2"><PARAM id="feedback" value="0.9"/></PARAM>)",
          { { ids::mix, 0.2f }, { ids::feedback, 0.4f } } },
        { "duplicates: the first counts", R"(<PARAM id="mix" value="0.2"/><PARAM id="mix" value="0.9"/>)", { { ids::mix, 0.2f } } },
        { "duplicate lock entries", R"(<PARAM id="lock" value="0"/><PARAM id="lock" value="1"/><PARAM id="lock" value="1.0"/>)",
          { { ids::lock, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        DelayProcessor target;
        // lock starts engaged, so the duplicate lock case shows that a restore always releases it.
        setValue (target, ids::lock, 1);
        restore (target, chunkFromText (paramsText (c.children)));
        // Text that does not parse or is empty gives the default (feedback 0.4, mix 0.5, delayMs
        // 375); out-of-range values clamp to the range ends (delayMs 99999 to 4000, division 40 to
        // 10); among duplicates the first counts; only top-level PARAM entries with known ids are
        // read.
        for (const auto& [id, value] : c.expected)
            EXPECT_FLOAT_EQ (valueOf (target, id), value) << c.what << " " << id;
        EXPECT_EQ (target.presetState.getPresetName(), "Hand made") << c.what;
        expectNormalisedAndStable (target, c.what);
    }
}

TEST (HostState, PresetNamesAreCleaned)
{
    // Control characters, written directly or as character references, are removed and the ends
    // trimmed; a name left blank becomes INIT, and long names are cut to 128 characters.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  Tab\there&#10;new line  ", "Tabherenew line" },
        { " &#9; ", "INIT" },
        { juce::String::repeatedString ("x", 100000), juce::String::repeatedString ("x", 128) },
    };
    for (const auto& [stored, shown] : cases)
    {
        DelayProcessor target;
        restore (target, chunkFromText ("<PARAMS quendraPresetName=\"" + stored + "\"/>"));
        EXPECT_EQ (target.presetState.getPresetName(), shown);
        // The context is cut to 20 characters so the 100000-character name does not flood the
        // output.
        expectNormalisedAndStable (target, shown.substring (0, 20));
    }
}

TEST (HostState, NonFiniteValuesNeverSilenceTheTrack)
{
    DelayProcessor target;
    // The rate is set before prepareToPlay, as a host would, so the restore lands on a running
    // processor.
    target.setRateAndBufferSizeDetails (48000.0, 512);
    target.prepareToPlay (48000.0, 512);
    restore (target, chunkFromText (paramsText (R"(<PARAM id="mix" value="nan"/><PARAM id="outGain" value="nan"/><PARAM id="width" value="inf"/><PARAM id="inGain" value="-inf"/>)")));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        // The index runs on across blocks, so the sine stays continuous over all 20 blocks.
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin ((float) (block * 512 + i) * 0.05f));
        target.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }
    // Values written as NaN or infinity must still leave an audible, finite output.
    EXPECT_GT (peak, 0.1f);
    EXPECT_TRUE (std::isfinite (peak));
}

// Any tree at all: random entries, known and unknown, with values in and out
// of range, garbage, missing, repeated and in any order.
TEST (HostState, AnyTreeRestoresToAStateThatSavesAndRestoresIdentically)
{
    // Known ids come from a reference processor, so the trees exercise every real parameter.
    DelayProcessor reference;
    juce::StringArray knownIds;
    for (auto* parameter : reference.getParameters())
        knownIds.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    // A fixed seed makes any failing round reproducible.
    juce::Random random (20261213);
    const juce::StringArray garbage { "", "abc", "nan", "-inf", "1e999", "0x10", "1,5", "--1", "0.5dB", " 7 ", "1e-40", "-0" };
    for (int round = 0; round < 150; ++round)
    {
        juce::String children;
        // Up to 39 entries per round; one id in eight is unknown and one entry in ten has no
        // value.
        for (int n = random.nextInt (40); --n >= 0;)
        {
            const auto id = random.nextInt (8) == 0 ? juce::String ("unknown") + juce::String (random.nextInt (3)) : knownIds[random.nextInt (knownIds.size())];
            juce::String value;
            switch (random.nextInt (4))
            {
                case 0: value = garbage[random.nextInt (garbage.size())]; break;
                case 1: value = juce::String (random.nextInt (20)); break;
                case 2: value = juce::String ((random.nextDouble() - 0.5) * 20000.0, random.nextInt (8)); break;
                default: value = juce::String (random.nextDouble()); break;
            }
            children << (random.nextInt (10) == 0 ? "<PARAM id=\"" + id + "\"/>" : "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>");
        }

        DelayProcessor target;
        restore (target, chunkFromText (paramsText (children)));
        expectNormalisedAndStable (target, children);
        // Stops after the first failing round, since its long children string is the context of
        // every later failure.
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST (HostState, ChunksOfEarlierVersionsStillLoadAndThenSaveStably)
{
    // As the first versions wrote them: one decimal on every value, lock engaged.
    const auto text = paramsText (R"(<PARAM id="delayMs" value="340.0"/><PARAM id="feedback" value="0.62"/><PARAM id="mix" value="0.0"/>)"
                                  R"(<PARAM id="lock" value="1.0"/><PARAM id="filterType" value="1.0"/><PARAM id="width" value="0.7"/>)");
    DelayProcessor target;
    restore (target, chunkFromText (text));
    EXPECT_FLOAT_EQ (valueOf (target, ids::delayMs), 340.0f);
    EXPECT_NEAR (valueOf (target, ids::feedback), 0.62f, 1e-6f);
    EXPECT_FLOAT_EQ (valueOf (target, ids::filterType), 1.0f);
    // The lock stored as 1.0 comes back released, while the other decimal values load as written.
    EXPECT_FLOAT_EQ (valueOf (target, ids::lock), 0.0f);
    expectNormalisedAndStable (target, "earlier version");

}

TEST (HostState, AChunkSavedRightAfterARestoreIsTheChunkRestored)
{
    DelayProcessor fresh, edited;
    setValue (edited, ids::delayMs, 812.3f);
    setValue (edited, ids::feedback, 0.62f);
    setValue (edited, ids::outGain, -7.5f);
    setValue (edited, ids::division, 9);
    edited.presetState.setPresetName ("Glass Hall", nullptr);

    // For both a default and an edited state, save, restore into a fresh processor and save again
    // must give identical text.
    for (auto* source : { &fresh, &edited })
    {
        const auto saved = saveState (*source);
        DelayProcessor reloaded;
        restore (reloaded, saved);
        EXPECT_EQ (chunkText (saveState (reloaded)), chunkText (saved));
    }
}

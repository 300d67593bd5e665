// Preset files through the processor's own preset operations, with the user
// and factory folders pointed at a temporary folder.

#include "EditorHarness.h"
#include "ImageHelpers.h"
#include "presets/ParsedNumber.h"
#include "presets/PresetControls.h"
#include "presets/SafeFiles.h"
#include "presets/XmlText.h"
#include "ScratchFolder.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ids = kelvane::ids;

namespace
{
using Values = std::map<juce::String, float>;

// Sets eight parameters, with lock at 1, one unknown id and a name attribute. The load tests
// expect the unknown id to be skipped, the attribute to lose to the file name, and every parameter
// not listed here to fall back to its default.
const juce::String validPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMS quendraPresetName="Ignored">
  <PARAM id="delayMs" value="812.3"/>
  <PARAM id="feedback" value="0.7"/>
  <PARAM id="sync" value="0"/>
  <PARAM id="division" value="9"/>
  <PARAM id="lock" value="1"/>
  <PARAM id="filterType" value="2"/>
  <PARAM id="outGain" value="-7.5"/>
  <PARAM id="lockTimeOffset" value="12.5"/>
  <PARAM id="notAParameter" value="3"/>
</PARAMS>
)";

// Values come back through the parameters' own range conversions, so allow
// for the last bits of a float.
void expectSameValues (const Values& actual, const Values& expected, const juce::String& context = {})
{
    // In a void helper an ASSERT returns from the helper only, so a size mismatch ends this
    // comparison and the calling test carries on.
    ASSERT_EQ (actual.size(), expected.size());
    // The tolerance is relative for values above 1 and absolute below: 812.3 allows about 0.0081,
    // while 0.7 or 0 allows 1e-5.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-5f * std::max (1.0f, std::abs (value))) << id << " " << context;
}

// A preset whose only child is `child`, for the validation cases.
juce::String presetWithChild (const juce::String& child)
{
    // Mix is always the first entry and `child` the second, so a child that also names mix makes
    // the duplicate-id case.
    return "<PARAMS>\n  <PARAM id=\"mix\" value=\"0.25\"/>\n  " + child + "\n</PARAMS>\n";
}

// Root ignores permission bits, so permission cases only run for other users.
bool permissionsBind()
{
    // An effective user id of 0 is root.
    return geteuid() != 0;
}

// Each test gets a new processor whose user and factory preset folders are redirected into its own
// scratch folder.
class Presets : public ::testing::Test
{
protected:
    // Only the scratch folder is created here, so the user and factory folders start absent and
    // tests can check which ones the processor creates.
    void SetUp() override
    {
        folder.createDirectory();
        // This runs before any preset operation, so no test reads or writes the real preset
        // locations.
        processor.presetState.presetFolders = kelvane::PresetFolders (userFolder, factoryFolder);
    }

    void TearDown() override
    {
        // The read-only flag is cleared on every entry first, because one test makes the user
        // folder read-only and its contents would otherwise not be deleted.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setReadOnly (false);
        folder.deleteRecursively();
    }

    // The parent is created first, so a file can be written into the user folder before the
    // processor has made it. The file is returned so it can go straight to loadPresetFile.
    static juce::File write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Takes a value in the parameter's own units and converts it to the normalised 0..1 form
    // before passing it on as a host-notified change.
    void set (const char* id, float value)
    {
        auto* parameter = processor.presetState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Reads the atomic raw value, which is in the parameter's own units, so it compares directly
    // with the values written in preset files.
    float get (const juce::String& id) const { return processor.presetState.getRawParameterValue (id)->load(); }

    // Every parameter is expected to be a RangedAudioParameter. Keys are parameter ids, so the map
    // has one entry per parameter.
    Values allValues() const
    {
        Values values;
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            values[id] = get (id);
        }
        return values;
    }

    // The default is stored normalised, so it is converted back to real units to match what
    // allValues returns.
    Values defaults() const
    {
        Values values;
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getDefaultValue());
        }
        return values;
    }

    // Edits the user makes just before a preset operation, as their own undo
    // step; the framework's periodic flush has not written them into the tree yet.
    void editSomeValues()
    {
        // Opening a transaction gives these edits their own undo step, named "edit". Later tests
        // check that this step is still on top after a failed load or an undone load.
        processor.undoManager.beginNewTransaction ("edit");
        set (ids::feedback, 0.2f);
        set (ids::mix, 0.9f);
        set (ids::width, 1.7f);
        set (ids::lock, 1);
        // The name change goes through the undo manager in the same transaction, so one undo of a
        // later operation brings back "Before".
        processor.presetState.setPresetName ("Before", &processor.undoManager);
    }

    // Everything in the user folder, temporary files included.
    juce::String savedNames() const
    {
        // This lists files and folders alike, so any temporary file left by a failed save shows up
        // in the result.
        juce::StringArray names;
        for (const auto& file : userFolder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        // The sort is case-sensitive, so by character code "(" sorts before "." and upper case
        // before lower case: "My Preset(2)" comes before "My Preset.", and "WARM(3)" before "Warm"
        // before "warm(2)".
        names.sort (false);
        return names.joinIntoString (", ");
    }

    // Members are initialised in declaration order, so the folder exists as a value before the
    // user and factory paths are derived from it.
    juce::File folder = uniqueScratchFolder ("kelvane-presets");
    juce::File userFolder = folder.getChildFile ("user");
    juce::File factoryFolder = folder.getChildFile ("factory");
    DelayProcessor processor;
};
} // namespace

// The cases cover the parser's rules. Leading and trailing spaces and a leading sign are accepted.
// Suffixes come back lower-cased ("Hz" becomes "hz"). An exponent needs digits ("1e", "1e+" and
// "4ex" fail). A lone sign or point, "nan" and the empty string are invalid. Every invalid case
// reports 0 and an empty suffix.
TEST (ParseNumberWithSuffix, ReadsALeadingNumberAndItsUnit)
{
    struct Case
    {
        const char* text;
        double value;
        const char* suffix;
        bool valid;
    };
    const Case cases[] = {
        { "12.5 ms", 12.5, "ms", true },   { ".5", 0.5, "", true },          { "5.", 5.0, "", true },
        { "-3e2Hz", -300.0, "hz", true },  { "1e", 0.0, "", false },         { "abc", 0.0, "", false },
        { "  +7 dB ", 7.0, "db", true },   { "2.5E-1x", 0.25, "x", true },   { "1e+", 0.0, "", false },
        { "4ex", 0.0, "", false },         { "-", 0.0, "", false },          { ".", 0.0, "", false },
        { "nan", 0.0, "", false },         { "", 0.0, "", false },           { "0.5dB", 0.5, "db", true },
    };

    for (const auto& c : cases)
    {
        const auto parsed = kelvane::parseNumberWithSuffix (c.text);
        EXPECT_DOUBLE_EQ (parsed.value, c.value) << c.text;
        EXPECT_EQ (parsed.suffix, c.suffix) << c.text;
        EXPECT_EQ (parsed.valid, c.valid) << c.text;
    }

    // 1e999 does not fit in a double, so the parsed value is infinite and the result is marked
    // invalid.
    EXPECT_FALSE (kelvane::parseNumberWithSuffix ("1e999").valid); // overflows to infinity
}

// Only files with the preset extension at the top of each folder are listed. The .txt file and the
// nested file are left out, and so is the folder named like a preset. The user file "Warm" hides
// the factory "warm", since names match ignoring case. Both folders are then merged in one
// case-insensitive order.
TEST_F (Presets, ListsBothFoldersUserHidingFactoryInFileNameOrder)
{
    write (userFolder.getChildFile ("Warm.kelvanepreset"), validPreset);
    write (userFolder.getChildFile ("beta.kelvanepreset"), validPreset);
    write (userFolder.getChildFile ("_Scratch.kelvanepreset"), validPreset);
    write (userFolder.getChildFile ("notes.txt"), "not a preset");
    write (userFolder.getChildFile ("Sub.kelvanepreset").getChildFile ("Nested.kelvanepreset"), validPreset);
    write (factoryFolder.getChildFile ("warm.kelvanepreset"), validPreset);
    write (factoryFolder.getChildFile ("Alpha.kelvanepreset"), validPreset);
    write (factoryFolder.getChildFile ("Gamma.kelvanepreset"), validPreset);

    juce::StringArray listed;
    // Paths are made relative to the scratch folder, so the expected string shows which folder
    // each file came from.
    for (const auto& file : processor.getPresetFiles())
        listed.add (file.getFullPathName().fromFirstOccurrenceOf (folder.getFullPathName() + "/", false, false));

    // Upper-case comparison puts "_" (0x5F) after the letters.
    EXPECT_EQ (listed.joinIntoString (", "), "factory/Alpha.kelvanepreset, user/beta.kelvanepreset, "
                                             "factory/Gamma.kelvanepreset, user/Warm.kelvanepreset, "
                                             "user/_Scratch.kelvanepreset");
}

// Asking for the preset files creates the missing user folder. The factory folder is only read and
// stays absent.
TEST_F (Presets, UserFolderIsCreatedWhenAskedForAndTheFactoryFolderNever)
{
    EXPECT_TRUE (processor.getPresetFiles().isEmpty());
    EXPECT_TRUE (userFolder.isDirectory());
    EXPECT_FALSE (factoryFolder.exists());
    EXPECT_EQ (processor.getUserPresetFolder(), userFolder);
    EXPECT_EQ (processor.getFactoryPresetFolder(), factoryFolder);
}

// A default-constructed PresetFolders is used here, without the fixture's redirection.
TEST (PresetFolders, FactoryFolderIsUnderTheMachineWideApplicationData)
{
    const auto common = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    EXPECT_EQ (kelvane::PresetFolders().getFactoryFolder(), common.getChildFile ("Quendra/Kelvane/Factory Presets"));
}

// The edits come first, so the load must overwrite values that have not reached the tree yet. The
// lock is 1 both in the edits and in the file, yet it ends at its default: loading releases it.
// The name comes from the file name, not from the "Ignored" attribute.
TEST_F (Presets, LoadingSetsEveryParameterReleasesTheLockAndTakesTheFileName)
{
    editSomeValues();
    ASSERT_TRUE (processor.loadPresetFile (write (userFolder.getChildFile ("Glass Hall.kelvanepreset"), validPreset)));

    auto expected = defaults();
    expected[ids::delayMs] = 812.3f;
    expected[ids::feedback] = 0.7f;
    expected[ids::sync] = 0;
    expected[ids::division] = 9;
    expected[ids::filterType] = 2;
    expected[ids::outGain] = -7.5f;
    expected[ids::lockTimeOffset] = 12.5f;
    expectSameValues (allValues(), expected);

    EXPECT_EQ (processor.presetState.getPresetName(), "Glass Hall");
    // The name is checked both through the accessor and as a property of the state tree, which is
    // what host state carries.
    EXPECT_EQ (processor.presetState.state.getProperty (kelvane::presetNameProperty).toString(), "Glass Hall");
}

// The whole load, values and name together, is one undo step named "Load preset".
TEST_F (Presets, OneUndoRestoresEveryEarlierValueAndTheEarlierName)
{
    editSomeValues();
    const auto before = allValues();

    ASSERT_TRUE (processor.loadPresetFile (write (userFolder.getChildFile ("Glass Hall.kelvanepreset"), validPreset)));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load preset");
    ASSERT_TRUE (processor.undoManager.undo());

    expectSameValues (allValues(), before);
    EXPECT_EQ (processor.presetState.getPresetName(), "Before");

    // The edits before the preset are still their own step.
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "edit");
}

// INIT sets every parameter to its default and the name to "INIT" in one undo step. One undo
// brings back the edited values and "Before".
TEST_F (Presets, InitResetsEveryParameterAndIsOneUndoStep)
{
    editSomeValues();
    const auto before = allValues();

    processor.loadInitPreset();
    expectSameValues (allValues(), defaults());
    EXPECT_EQ (processor.presetState.getPresetName(), "INIT");
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Initialise preset");

    ASSERT_TRUE (processor.undoManager.undo());
    expectSameValues (allValues(), before);
    EXPECT_EQ (processor.presetState.getPresetName(), "Before");
}

// Input gain is set to -12 first, so the test shows that a file without that entry resets it to 0
// rather than leaving it alone.
TEST_F (Presets, OlderPresetsWithoutInputGainLoadWithItAtZero)
{
    set (ids::inGain, -12);
    ASSERT_TRUE (processor.loadPresetFile (write (userFolder.getChildFile ("Old.kelvanepreset"),
                                                  presetWithChild ("<PARAM id=\"feedback\" value=\"0.3\"/>"))));
    EXPECT_FLOAT_EQ (get (ids::inGain), 0.0f);
    EXPECT_FLOAT_EQ (get (ids::feedback), 0.3f);
}

// Every malformed or unreadable file must be refused without touching anything: values, name and
// the top of the undo stack all stay as they were, so a refused load adds no transaction.
TEST_F (Presets, RejectedFilesChangeNothing)
{
    juce::MemoryBlock garbage (4096);
    // The fixed seed makes the random bytes the same on every run.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());
    const auto garbageFile = userFolder.getChildFile ("Garbage.kelvanepreset");
    userFolder.createDirectory();
    garbageFile.replaceWithData (garbage.getData(), garbage.getSize());
    // A folder carrying the preset extension, to check that a directory is refused as a preset.
    userFolder.getChildFile ("Folder.kelvanepreset").createDirectory();
    // Bytes that are not UTF-8 inside an attribute once made the XML parser read past the text.
    const auto badTextFile = userFolder.getChildFile ("Bad text.kelvanepreset");
    const char badText[] = "<PARAMS><PARAM id=\"fil\xf6\x14\" value=\"0.0\"/></PARAMS>";
    badTextFile.replaceWithData (badText, sizeof (badText) - 1);
    // An overlong zero and an encoded surrogate pass the framework's own UTF-8 check,
    // and its strings then write past their buffers.
    const auto overlongFile = userFolder.getChildFile ("Overlong.kelvanepreset");
    const char overlong[] = "<PARAMS><PARAM id=\"mix\" value=\"2\xc0\x80\xed\xa8\xa8\"/></PARAMS>";
    overlongFile.replaceWithData (overlong, sizeof (overlong) - 1);

    const std::pair<const char*, juce::String> contents[] = {
        { "not XML", "just some words" },
        { "empty", "" },
        { "wrong root", "<OTHER><PARAM id=\"mix\" value=\"0.25\"/></OTHER>" },
        { "duplicate id", presetWithChild ("<PARAM id=\"mix\" value=\"0.3\"/>") },
        { "empty id", presetWithChild ("<PARAM id=\"\" value=\"0.3\"/>") },
        { "missing id", presetWithChild ("<PARAM value=\"0.3\"/>") },
        { "missing value", presetWithChild ("<PARAM id=\"feedback\"/>") },
        { "value with a unit", presetWithChild ("<PARAM id=\"outGain\" value=\"0.5dB\"/>") },
        { "empty value", presetWithChild ("<PARAM id=\"feedback\" value=\"\"/>") },
        { "infinite value", presetWithChild ("<PARAM id=\"feedback\" value=\"inf\"/>") },
        { "overflowing value", presetWithChild ("<PARAM id=\"feedback\" value=\"1e999\"/>") },
        { "not a number", presetWithChild ("<PARAM id=\"feedback\" value=\"nan\"/>") },
    };

    // "Gone" is never written, so it covers a file that does not exist.
    std::vector<std::pair<juce::String, juce::File>> files { { "binary garbage", garbageFile },
                                                              { "text that is not UTF-8", badTextFile },
                                                              { "overlong and surrogate UTF-8", overlongFile },
                                                              { "a folder", userFolder.getChildFile ("Folder.kelvanepreset") },
                                                              { "missing", userFolder.getChildFile ("Gone.kelvanepreset") } };
    // Each text case is written to a file named after its description, so failures name the case.
    for (const auto& [what, text] : contents)
        files.push_back ({ what, write (userFolder.getChildFile (juce::String (what) + ".kelvanepreset"), text) });

    editSomeValues();
    const auto before = allValues();
    for (const auto& [what, file] : files)
    {
        // Each case is checked against the same snapshot, so a case that changed something would
        // also be reported under every case after it.
        EXPECT_FALSE (processor.loadPresetFile (file)) << what;
        expectSameValues (allValues(), before, what);
        EXPECT_EQ (processor.presetState.getPresetName(), "Before") << what;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "edit") << what;
    }
}

// After chmod 0 the file cannot be read by its owner, unless that owner is root, which is why the
// test is skipped there.
TEST_F (Presets, UnreadableFileIsRejected)
{
    if (! permissionsBind())
        GTEST_SKIP() << "file permissions do not bind the root user";

    const auto file = write (userFolder.getChildFile ("Locked Away.kelvanepreset"), validPreset);
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    EXPECT_FALSE (processor.loadPresetFile (file));
    // A new processor starts with the name "INIT", so an unchanged name shows the refused load
    // left the state alone.
    EXPECT_EQ (processor.presetState.getPresetName(), "INIT");
}

// The name is trimmed before use. The saved file has a PARAMS root, the name as an attribute,
// exactly one entry per parameter and an XML declaration.
TEST_F (Presets, SavingWritesEveryParameterUnderTheFileName)
{
    set (ids::delayMs, 640.5f);
    set (ids::filterType, 1);
    set (ids::lock, 1);
    ASSERT_TRUE (processor.savePreset ("  Night Drive ").wasOk());

    const auto file = userFolder.getChildFile ("Night Drive.kelvanepreset");
    EXPECT_EQ (processor.presetState.getPresetName(), "Night Drive");
    EXPECT_EQ (processor.getPresetFiles(), juce::Array<juce::File> { file });

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getStringAttribute ("quendraPresetName"), "Night Drive");
    ASSERT_EQ (xml->getNumChildElements(), kelvane::numParameters);
    EXPECT_EQ (xml->getChildByAttribute ("id", "lock")->getDoubleAttribute ("value"), 1.0);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    DelayProcessor other;
    ASSERT_TRUE (other.loadPresetFile (file));
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        // The lock is saved as 1 but comes back as 0 in the second processor, because loading
        // releases it. Every other value must survive exactly.
        EXPECT_FLOAT_EQ (other.presetState.getRawParameterValue (id)->load(), id == ids::lock ? 0.0f : get (id)) << id;
    }
    EXPECT_EQ (other.presetState.getPresetName(), "Night Drive");
}

// Saving never replaces a file. A taken name gets "(2)", and saving "My Preset(2)" again gives
// "(3)", not "(2)(2)". The first file keeps its text.
TEST_F (Presets, SavingNeverOverwritesAndNumbersTheNewFile)
{
    ASSERT_TRUE (processor.savePreset ("My Preset").wasOk());
    const auto first = userFolder.getChildFile ("My Preset.kelvanepreset");
    const auto firstText = first.loadFileAsString();

    set (ids::feedback, 0.9f);
    ASSERT_TRUE (processor.savePreset ("My Preset").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "My Preset(2)");
    ASSERT_TRUE (processor.savePreset ("My Preset(2)").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "My Preset(3)");

    EXPECT_EQ (first.loadFileAsString(), firstText);
    EXPECT_EQ (savedNames(), "My Preset(2).kelvanepreset, My Preset(3).kelvanepreset, My Preset.kelvanepreset");
}

// Characters such as "/" and ":" are removed, so "../Escape" keeps its dots but loses the
// separator. Names are cut to at most 128 UTF-8 bytes: 200 "x" become 128, two-byte characters
// become 64 (128 bytes), and three-byte characters become 42 (126 bytes, since a 43rd would need
// 129).
TEST_F (Presets, SavedNamesAreCleanedOrRefused)
{
    const std::pair<juce::String, juce::String> cleaned[] = {
        { "  a/b:c  ", "abc" },
        { "../Escape", "..Escape" },
        { "v1.2 take", "v1.2 take" },
        { juce::String::repeatedString ("x", 200), juce::String::repeatedString ("x", 128) },
        // Two and three bytes a character: cut to what 128 bytes hold
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 64) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 200),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 42) },
    };
    for (const auto& [requested, saved] : cleaned)
    {
        EXPECT_TRUE (processor.savePreset (requested).wasOk()) << requested;
        EXPECT_EQ (processor.presetState.getPresetName(), saved) << requested;
        EXPECT_TRUE (userFolder.getChildFile (saved + ".kelvanepreset").existsAsFile()) << requested;
    }

    // These names are empty once trimmed and cleaned, so each is refused with the same message.
    for (const auto* refused : { "", "    ", "/:?*\\" })
        EXPECT_EQ (processor.savePreset (refused).getErrorMessage(), "Enter a preset name.") << refused;

    // One file per cleaned case shows that refused names wrote nothing and that every cleaned name
    // was different.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) std::size (cleaned));
}

// The parent of the user folder is a plain file, so the folder cannot be created. The file must
// stay as it was, and the name must stay "INIT".
TEST_F (Presets, SavingIntoAFolderThatCannotBeCreatedFails)
{
    const auto blocker = write (folder.getChildFile ("blocker"), "a file where a folder should be");
    // Replaces the folders set up by the fixture, so only this processor's saves aim at the
    // blocked path.
    processor.presetState.presetFolders = kelvane::PresetFolders (blocker.getChildFile ("Presets"), factoryFolder);

    EXPECT_EQ (processor.savePreset ("Anything").getErrorMessage(), "Could not open the preset folder.");
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
    EXPECT_EQ (processor.presetState.getPresetName(), "INIT");
}

// A read-only folder refuses both replacing an existing name and creating a new one. The name
// stays at the last successful save, and no temporary file is left behind.
TEST_F (Presets, SavingIntoAFolderThatCannotBeWrittenFailsAndKeepsWhatIsThere)
{
    ASSERT_TRUE (processor.savePreset ("Keeper").wasOk());
    const auto keeperText = userFolder.getChildFile ("Keeper.kelvanepreset").loadFileAsString();
    ASSERT_TRUE (userFolder.setReadOnly (true));

    // Root writes anywhere it has permission bits for; /proc/self refuses even root.
    const auto readOnly = permissionsBind() ? userFolder : juce::File ("/proc/self");
    for (const auto* name : { "Keeper", "Fresh" })
    {
        // This overload takes the folder directly, so the read-only folder is used whatever
        // presetFolders holds.
        EXPECT_EQ (processor.presetState.savePreset (readOnly, name, kelvane::presetExtension).getErrorMessage(),
                   "Could not save the preset. Check the folder and available disk space.")
            << name;
        EXPECT_EQ (processor.presetState.getPresetName(), "Keeper");
    }
    EXPECT_EQ (userFolder.getChildFile ("Keeper.kelvanepreset").loadFileAsString(), keeperText);
    EXPECT_EQ (savedNames(), "Keeper.kelvanepreset");
}

// The host state chunk carries the preset name, and a new processor restores it. After INIT the
// chunk's XML root carries "INIT".
TEST_F (Presets, HostStateCarriesThePresetName)
{
    ASSERT_TRUE (processor.loadPresetFile (write (userFolder.getChildFile ("Glass Hall.kelvanepreset"), validPreset)));
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    DelayProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.presetState.getPresetName(), "Glass Hall");

    restored.loadInitPreset();
    restored.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (xml->getStringAttribute ("quendraPresetName"), "INIT");
}

// The shipped presets are read from the source tree. There must be at least 8. Each must name
// itself after its file, hold exactly one entry per parameter, and load.
TEST_F (Presets, EveryFactoryPresetLoadsWithAllParameters)
{
    const auto files = juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets")
                           .findChildFiles (juce::File::findFiles, false, "*.kelvanepreset");
    EXPECT_GE (files.size(), 8);

    for (const auto& file : files)
    {
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << file.getFileName();
        EXPECT_EQ (xml->getStringAttribute ("quendraPresetName"), file.getFileNameWithoutExtension());
        EXPECT_EQ (xml->getNumChildElements(), kelvane::numParameters) << file.getFileName();
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << file.getFileName() << " " << id;
        }

        EXPECT_TRUE (processor.loadPresetFile (file)) << file.getFileName();
        EXPECT_EQ (processor.presetState.getPresetName(), file.getFileNameWithoutExtension());
    }
}

// Only regular files within the size limit are listed. The FIFO, the link to it, the dangling
// link, the link to a device and the oversized file are all left out, but a link to a regular file
// is kept. "Good link" sorts before "Good." because a space comes before ".".
TEST_F (Presets, OnlyRegularFilesWithinTheSizeLimitAreListedAndLoaded)
{
    const auto good = write (userFolder.getChildFile ("Good.kelvanepreset"), validPreset);
    const auto path = [this] (const char* name) { return userFolder.getChildFile (name).getFullPathName(); };
    ASSERT_EQ (mkfifo (path ("Pipe.kelvanepreset").toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink (path ("Pipe.kelvanepreset").toRawUTF8(), path ("Pipe link.kelvanepreset").toRawUTF8()), 0);
    ASSERT_EQ (symlink (good.getFullPathName().toRawUTF8(), path ("Good link.kelvanepreset").toRawUTF8()), 0);
    ASSERT_EQ (symlink (path ("nowhere").toRawUTF8(), path ("Dangling.kelvanepreset").toRawUTF8()), 0);
    // A device of our own, the way a link to one would show up in the folder.
    const auto device = folder.getChildFile ("zero").getFullPathName();
    // Creating a character device usually needs privileges, so without it the device case is
    // skipped below.
    const bool haveDevice = mknod (device.toRawUTF8(), S_IFCHR | 0600, makedev (1, 5)) == 0;
    if (haveDevice)
        ASSERT_EQ (symlink (device.toRawUTF8(), path ("Device.kelvanepreset").toRawUTF8()), 0);
    // Just over the limit: a preset padded with a comment, as a sparse file would be.
    const auto huge = write (userFolder.getChildFile ("Huge.kelvanepreset"), validPreset);
    // truncate pads the file with zero bytes to one byte past the limit.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), (off_t) kelvane::maxTextBytes + 1), 0);

    juce::StringArray listed;
    for (const auto& file : processor.getPresetFiles())
        listed.add (file.getFileName());
    EXPECT_EQ (listed.joinIntoString (", "), "Good link.kelvanepreset, Good.kelvanepreset");

    editSomeValues();
    const auto before = allValues();
    for (const auto* name : { "Pipe.kelvanepreset", "Pipe link.kelvanepreset", "Dangling.kelvanepreset",
                              "Device.kelvanepreset", "Huge.kelvanepreset" })
    {
        if (juce::String (name).startsWith ("Device") && ! haveDevice)
            continue;
        // Opening a FIFO for reading blocks until a writer appears, so the 5-second bound catches
        // a loader that would open such a file instead of refusing it.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE (processor.loadPresetFile (userFolder.getChildFile (name))) << name;
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << name;
        expectSameValues (allValues(), before, name);
    }
    // A link loads, and the preset takes the link's name, not its target's.
    EXPECT_TRUE (processor.loadPresetFile (userFolder.getChildFile ("Good link.kelvanepreset")));
    EXPECT_EQ (processor.presetState.getPresetName(), "Good link");
}

// A preset of the largest size read, almost all of it entries no parameter
// knows (allowed, and ignored): it loads, and quickly (see the benchmarks).
TEST_F (Presets, TheLargestLegalPresetLoads)
{
    // Filler lines are 28 bytes plus the digits of i. The loop stops once the text is within 64
    // bytes of the limit, so the last line and the 10-byte closing tag still fit under it.
    juce::MemoryOutputStream text;
    text << "<PARAMS>\n  <PARAM id=\"mix\" value=\"0.25\"/>\n";
    for (int i = 0; text.getDataSize() < kelvane::maxTextBytes - 64; ++i)
        text << "  <PARAM id=\"x" << i << "\" value=\"1\"/>\n";
    text << "</PARAMS>\n";
    ASSERT_LE (text.getDataSize(), kelvane::maxTextBytes);
    const auto file = userFolder.getChildFile ("Large.kelvanepreset");
    ASSERT_TRUE (userFolder.createDirectory() && file.replaceWithData (text.getData(), text.getDataSize()));
    EXPECT_TRUE (processor.loadPresetFile (file));
    EXPECT_FLOAT_EQ (get (ids::mix), 0.25f);
}

// Names clash ignoring case. "warm" after "Warm" becomes "warm(2)", and "WARM(2)" becomes
// "WARM(3)". All three files are listed as separate presets.
TEST_F (Presets, ANameTakenIgnoringCaseIsTheSamePresetAndGetsANumber)
{
    ASSERT_TRUE (processor.savePreset ("Warm").wasOk());
    ASSERT_TRUE (processor.savePreset ("warm").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "warm(2)");
    ASSERT_TRUE (processor.savePreset ("WARM(2)").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "WARM(3)");
    EXPECT_EQ (savedNames(), "WARM(3).kelvanepreset, Warm.kelvanepreset, warm(2).kelvanepreset");
    EXPECT_EQ (processor.getPresetFiles().size(), 3);
}

// Trimming happens after cleaning: "abc :" becomes "abc " and then "abc", and tabs and newlines
// are removed. INIT is reserved ignoring case and after cleaning, so "In:it" is refused while
// "Initial" is allowed.
TEST_F (Presets, NamesAreTrimmedAfterCleaningAndInitIsReserved)
{
    const std::pair<juce::String, juce::String> cleaned[] = {
        { "abc :", "abc" }, { ": x", "x" }, { "x\ty\nz", "xyz" }, { "/ Lead /", "Lead" }, { "Initial", "Initial" },
    };
    for (const auto& [requested, saved] : cleaned)
    {
        EXPECT_TRUE (processor.savePreset (requested).wasOk()) << requested;
        EXPECT_EQ (processor.presetState.getPresetName(), saved) << requested;
        EXPECT_TRUE (userFolder.getChildFile (saved + ".kelvanepreset").existsAsFile()) << requested;
    }

    const std::pair<const char*, const char*> refused[] = {
        { " : ", "Enter a preset name." },
        { "\t", "Enter a preset name." },
        { "INIT", "INIT is the built-in preset. Enter another name." },
        { " init ", "INIT is the built-in preset. Enter another name." },
        { "In:it", "INIT is the built-in preset. Enter another name." },
    };
    for (const auto& [requested, message] : refused)
        EXPECT_EQ (processor.savePreset (requested).getErrorMessage(), message) << requested;
    // One file per accepted name shows that none of the refused names wrote anything.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) std::size (cleaned));
}

// A file-size limit in the saving process, as a full disk would: the write
// comes up short, the save fails with its message, and nothing is left but the
// earlier preset, untouched.
TEST_F (Presets, ASaveThatCannotWriteEverythingFailsAndLeavesNoFile)
{
    // The child process gets HOME set to this scratch folder, so its user preset folder is the
    // .config path below, where the earlier preset is placed.
    const auto home = folder.getChildFile ("home");
    const auto presets = home.getChildFile (".config/Quendra/Kelvane/Presets");
    // The name alone takes the preset over the limit's 1024 bytes.
    const auto name = "Big" + juce::String::repeatedString ("g", 100);
    const auto earlier = write (presets.getChildFile ("Earlier.kelvanepreset"), validPreset);
    const auto earlierText = earlier.loadFileAsString();

    juce::ChildProcess tool;
    // In bash, ulimit -f 1 caps written files at one 1024-byte block. Ignoring SIGXFSZ turns an
    // oversized write into a failed write instead of killing the process. exec then runs the
    // render tool with the remaining arguments.
    ASSERT_TRUE (tool.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), "bash", "-c",
                                                 "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", KELVANE_RENDER_PATH,
                                                 "--plugin", KELVANE_VST3_BUNDLE, "--save-preset", name },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Output is read before waiting, so the child does not block on a full pipe.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (60000));
    EXPECT_EQ (tool.getExitCode(), 1u) << output;
    EXPECT_TRUE (output.contains ("cannot save preset '" + name + "': Could not save the preset. Check the folder and available disk space."))
        << output;

    EXPECT_EQ (earlier.loadFileAsString(), earlierText);
    juce::StringArray left;
    // Only the earlier preset may remain: no partial file and no temporary file.
    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());
    EXPECT_EQ (left.joinIntoString (", "), "Earlier.kelvanepreset");
}

// Whatever tree reaches the processor, as host state or as a preset file, a
// preset saved from it loads again with the same values, and saving it again
// writes the same bytes.
TEST_F (Presets, AnyTreeSavesAsAPresetThatLoadsAgainWithTheSameValues)
{
    // A seeded fuzz over 120 rounds. Each tree has up to 29 entries. About 1 id in 8 is "other",
    // values are either junk strings or numbers in [-1500, 3500) with 0 to 5 decimals, and about 1
    // entry in 12 is an OTHER element.
    juce::StringArray knownIds;
    for (auto* parameter : processor.getParameters())
        knownIds.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    juce::Random random (1512);
    const juce::StringArray garbage { "", "abc", "nan", "inf", "1e999", "0.5dB", " 7 ", "1e-40", "-0", "12.", ".5" };
    for (int round = 0; round < 120; ++round)
    {
        juce::String text ("<PARAMS quendraPresetName=\"x\">");
        // nextInt (30) gives 0 to 29, and `--n >= 0` runs the body exactly that many times.
        for (int n = random.nextInt (30); --n >= 0;)
        {
            const auto id = random.nextInt (8) == 0 ? juce::String ("other") : knownIds[random.nextInt (knownIds.size())];
            const auto value = random.nextBool() ? garbage[random.nextInt (garbage.size())]
                                                 : juce::String ((random.nextDouble() - 0.3) * 5000.0, random.nextInt (6));
            text << (random.nextInt (12) == 0 ? "<OTHER/>" : "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>");
        }
        text << "</PARAMS>";

        DelayProcessor source;
        source.presetState.presetFolders = kelvane::PresetFolders (userFolder, factoryFolder);
        const auto file = write (folder.getChildFile ("in/Random.kelvanepreset"), text);
        // A tree the loader refuses is given to the processor as host state instead: the magic
        // number, the text's byte length, the text and a terminating zero.
        if (! source.loadPresetFile (file))
        {
            juce::MemoryOutputStream chunk;
            chunk.writeInt ((int) kelvane::stateChunkMagic);
            chunk.writeInt ((int) text.getNumBytesAsUTF8());
            chunk << text;
            chunk.writeByte (0);
            source.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
        }

        const auto saved = source.savePreset ("Round " + juce::String (round));
        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        const auto savedFile = userFolder.getChildFile (source.presetState.getPresetName() + ".kelvanepreset");
        DelayProcessor loaded;
        // A separate user folder keeps this processor's save from clashing with the first one, so
        // both files get the same name and can be compared byte for byte.
        loaded.presetState.presetFolders = kelvane::PresetFolders (folder.getChildFile ("again"), factoryFolder);
        ASSERT_TRUE (loaded.loadPresetFile (savedFile)) << text;
        for (auto* parameter : source.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            // Exact equality, not a tolerance: the saved text must carry the values bit for bit.
            EXPECT_EQ (loaded.presetState.getRawParameterValue (id)->load(), source.presetState.getRawParameterValue (id)->load())
                << id << " " << text;
        }
        ASSERT_TRUE (loaded.savePreset (source.presetState.getPresetName()).wasOk());
        EXPECT_EQ (folder.getChildFile ("again").getChildFile (savedFile.getFileName()).loadFileAsString(),
                   savedFile.loadFileAsString());
        // Stops at the first failing round, so one fault is not reported 120 times.
        if (HasFailure())
            break;
    }
}

//==============================================================================
using SaveWindow = EditorTest;

// Opening the save window moves keyboard focus to the name field, which is checked by running the
// message loop until any component has focus. The outline colour is then compared with focus on
// and off.
TEST_F (SaveWindow, OpensWithTheNameFieldFocusedAndOutlinedInItsColours)
{
    requireWindows();
    content().showSavePresetWindow();
    auto* window = dynamic_cast<kelvane::PresetSaveWindow*> (content().getSaveWindow());
    ASSERT_NE (window, nullptr);
    auto& field = window->getNameField();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() != nullptr; }));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &field);

    // The outline's top edge, in the middle of the field.
    const auto outline = [&field]
    {
        // Row 0 at half the width is a pixel on the top edge of the outline.
        return field.createComponentSnapshot (field.getLocalBounds()).getPixelAt (field.getWidth() / 2, 0);
    };
    EXPECT_EQ (outline().getARGB(), 0xff9a7740u);
    field.giveAwayKeyboardFocus();
    EXPECT_EQ (outline().getARGB(), 0xff4a5053u);
    // Closing the modal window and running the loop lets it go away before the fixture is torn
    // down.
    window->exitModalState (0);
    runMessageLoop();
}

TEST_F (SaveWindow, ARefusedNameIsReportedAndNothingIsSaved)
{
    requireWindows();
    content().showSavePresetWindow();
    auto* window = dynamic_cast<kelvane::PresetSaveWindow*> (content().getSaveWindow());
    ASSERT_NE (window, nullptr);
    // " Init " is refused after trimming, because INIT is matched ignoring case.
    window->getNameField().setText (" Init ", true);
    // The text-change handler is called directly, as if the user had typed.
    window->getNameField().onTextChange();
    window->getSaveButton().triggerClick();
    runMessageLoop (60);

    // The refusal appears as the topmost modal component, an AlertWindow named "Preset". Its
    // message is read from its last Label child.
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Preset");
    juce::String shown;
    for (auto* child : box->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            shown = label->getText();
    EXPECT_TRUE (shown.contains ("INIT is the built-in preset. Enter another name.")) << shown;
    // The user folder must be empty: the refused name wrote nothing.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    box->exitModalState (0);
    runMessageLoop();
}

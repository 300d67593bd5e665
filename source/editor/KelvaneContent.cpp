/*
 * Builds and runs the whole plugin panel at its fixed design size. The constructor makes every
 * control in a set order and binds each to a parameter of the processor's presetState through
 * slider and button attachments. It also tags controls with the parameter the buffer display's
 * readout shows when they are hovered or moved. A 30 Hz timer then polls the processor for the
 * readout, lock state, preset name, activity, envelope glow, live cutoff and meter peaks. It
 * queues repaints that go out when the buffer display reports a frame. Painting copies a panel
 * picture drawn once per device pixel scale and draws the meter lights over it, while a
 * typed-value field, choice menus and the preset bar with its dialogs handle editing.
 */
#include "editor/KelvaneContent.h"

#include "controls/Lamps.h"
#include "controls/TimeKnobPainters.h"
#include "editor/Tooltips.h"
#include "editor/ValueText.h"
#include "look/KnobRenderer.h"
#include "look/Palette.h"
#include "look/PixelText.h"
#include "look/ResourceLoading.h"
#include "look/SculptedTimeKnob.h"
#include "look/VectorIcons.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <AssetData.h>

#include <cmath>
#include <tuple>

using namespace kelvane;

namespace
{
const juce::Colour outputBlue { 0xff42b9ff };
// Component property naming the parameter that a control's hover and edits put on the readout;
// mouseEnter looks for it up the parent chain.
const juce::Identifier screenParameterProperty { "kelvaneScreenParameter" };

// A caption whose text the panel draws into its layer on the device's pixel
// grid; the label itself stays for its text, bounds and font.
class PanelCaption : public juce::Label
{
public:
    using juce::Label::Label;
    // Paints nothing: redrawPanelLayer reads the label's text, font, bounds, justification and
    // colour and draws the text into the panel layer instead.
    void paint (juce::Graphics&) override {}
};

// The smallest part of the picture that holds every pixel more than faintly opaque.
juce::Image cropToOpaque (const juce::Image& image)
{
    // Starts empty; the first pixel above the threshold seeds it, and every later one widens it by
    // union.
    juce::Rectangle<int> opaque;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Alpha above 96 of 255 counts as opaque, so soft edges and faint haze are cut away.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 96)
                opaque = opaque.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : opaque.getUnion ({ x, y, 1, 1 });
    return image.getClippedImage (opaque).convertedToFormat (juce::Image::ARGB);
}

std::unique_ptr<juce::Drawable> switchThumb()
{
    // Each call makes a new drawable, handed to the switch built with it.
    return darkenedSwitchDrawable (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize);
}

// The lock picture cropped to what is more than faintly opaque; the same for every editor.
const juce::Image& lockPicture()
{
    // Decoded and cropped on the first call, then shared by every editor in the process.
    static const auto picture = cropToOpaque (imageFromPng (AssetData::lock_natural_amber_png, (size_t) AssetData::lock_natural_amber_pngSize));
    return picture;
}

// The dark well around the lock button; image copies share its pixels.
constexpr int lockRimRadius = 68;

const juce::Image& lockRim()
{
    // Rendered once for the process; lockRimRadius is also the half side at which redrawPanelLayer
    // draws it.
    static const auto rim = makeKnobWellRing (43.8f, (float) lockRimRadius);
    return rim;
}

const juce::Image& unlitLockPicture()
{
    // The unlit state of the lock button, built from the same cropped picture as the lit state.
    static const auto picture = skin::NaturalAmberLockButton::coolGrey (lockPicture());
    return picture;
}

// The logo and the name plate carved into the panel texture. Their inputs
// never change, so every editor shares one carving; without a banner there is
// no logo, but the name plate is carved regardless.
struct PanelCarving
{
    std::unique_ptr<CarvedLogo> logo;
    CarvedLayer namePlate;
};

const PanelCarving& panelCarving (const juce::Image& texture)
{
    // The lambda runs only on the first call, so the texture passed then is the one carved for
    // every later editor.
    static const auto carving = [&texture]
    {
        PanelCarving made;
        // If the banner text does not parse, logo stays null and buildCarving makes no logo.
        if (const auto banner = juce::XmlDocument::parse (svgText (AssetData::Logo_banner_svg, (size_t) AssetData::Logo_banner_svgSize)))
            made.logo = std::make_unique<CarvedLogo> (*banner, imageFromPng (AssetData::carved_gemstones_png, (size_t) AssetData::carved_gemstones_pngSize),
                                                      texture, juce::Rectangle<float> (0, 0, 495, 457), juce::Rectangle<float> (12, 5, 205, 35),
                                                      imageFromPng (AssetData::logo_carved_amber_png, (size_t) AssetData::logo_carved_amber_pngSize),
                                                      juce::Rectangle<float> (34.978241f, 6.557507f, 21.392616f, 22.422955f), 3);
        carvePath (made.namePlate, panel::namePlatePath(), texture, { 0.0f, 0.0f, 495.0f, 457.0f }, 3, true);
        return made;
    }();
    return carving;
}

void setBoundsAndShift (juce::Component& c, juce::Rectangle<int> bounds, juce::Point<float> shift = {})
{
    // Bounds stay in whole design units and any fractional offset rides on the transform. Passing
    // no shift resets an earlier one to identity.
    c.setBounds (bounds);
    c.setTransform (juce::AffineTransform::translation (shift));
}
} // namespace

// lastMeterTime starts at construction, so the first meter step measures from then.
KelvaneContent::KelvaneContent (DelayProcessor& processorIn)
    : processor (processorIn),
      amberKnobLook (palette::accent),
      blueKnobLook (outputBlue),
      envelopeSlider (juce::Font (baseLook.regularTypeface)),
      bufferDisplay (processorIn, baseLook),
      filterCurve (processorIn),
      lastMeterTime (juce::Time::getMillisecondCounterHiRes())
{
    setLookAndFeel (&baseLook);
    // Listens to the mouse events of every child too, so mouseEnter and mouseDown see hovers and
    // presses anywhere on the panel.
    addMouseListener (this, true);

    // The order matters. buildLock loads the panelTexture that buildCarving carves, and the
    // controls held by unique_ptr must exist before assignTooltips, setupKeyboardFocus and
    // describeForScreenReaders reach them.
    buildKnobs();
    buildTrimAndEnvelopeSlider();
    buildLock();
    buildToggles();
    buildSwitchesAndDisplays();
    buildTimeKnob();
    buildCarving();
    buildPresetBar();
    buildLabels();
    assignTooltips();
    setupKeyboardFocus();
    describeForScreenReaders();

    // setSize comes after every control exists, because resized dereferences timeKnob, syncSwitch
    // and the other created controls.
    setSize (designWidth, designHeight);
    startTimerHz (30);
}

KelvaneContent::~KelvaneContent()
{
    // Cleared first, so a focus loss reported while the panel is being torn down has nothing to
    // call.
    valueEditor.onFocusLost = nullptr;
    // Whatever closes the editor, a drag or wheel run still open ends its host
    // gesture while the attachment that began it is there to end it.
    for (auto* slider : { &feedbackKnob, &mixKnob, &widthKnob, &lockSatKnob, &lockRingKnob, &duckKnob, &duckAttackKnob,
                          &duckReleaseKnob, &filterFreqKnob, &filterResKnob, &outputKnob, static_cast<UserSlider*> (&envelopeSlider) })
        slider->endGestures();
    // A menu does not close with the control it was opened for. Only one menu can be open at a
    // time, so when one of ours is, closing every menu closes just that one.
    if (choiceMenuOpen || presetCombo.isPopupActive())
        juce::PopupMenu::dismissAllActiveMenus();
    // Dialogs and the save window still open are shut while their owner still exists.
    closeAllDialogs();
    if (saveWindow != nullptr)
        saveWindow->exitModalState (0);
    // Looks are detached before the look-and-feel members they point to are destroyed.
    presetCombo.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The attachments go last and explicitly, after the gestures above have been ended through
    // them.
    sliderAttachments.clear();
    buttonAttachments.clear();
}

//==============================================================================
juce::RangedAudioParameter& KelvaneContent::parameter (const char* id) const
{
    // The id must name a parameter of presetState, since the pointer returned for it is
    // dereferenced.
    return *processor.presetState.getParameter (id);
}

float KelvaneContent::rawValue (const char* id) const
{
    return processor.currentValue (id);
}

juce::Font KelvaneContent::regularFont (float height) const
{
    return juce::Font (baseLook.regularTypeface).withHeight (height);
}

void KelvaneContent::setScreenParameter (const juce::String& id)
{
    screenParameter = id;
    // Refreshes the readout at once instead of waiting for the next timer tick.
    updateScreenReadout();
}

void KelvaneContent::setupKnob (UserSlider& slider, const char* id, juce::Colour fill)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    slider.setWantsKeyboardFocus (true);
    slider.handTravelScale = defaultScale;
    // Binding comes last, after the rotary style and the absent text box are set.
    bindSlider (slider, id);
}

// Shows the slider, attaches it to its parameter (after its style is set) and
// lets it drive the readout and value entry.
void KelvaneContent::bindSlider (UserSlider& slider, const char* id)
{
    slider.setName (id);
    slider.getProperties().set (screenParameterProperty, id);
    // The lambdas keep the id pointer itself, so the string it points to must outlive the slider.
    slider.onUserChange = [this, id] (double) { setScreenParameter (id); };
    slider.onValueEdit = [this, id, &slider] { showValueEntry (parameter (id), slider); };
    // The parameter's name, cut to 80 characters, serves as the accessible title.
    slider.setTitle (parameter (id).getName (80));
    slider.spokenValue = [this, id] (double) { return spokenValueText (parameter (id)); };
    addAndMakeVisible (slider);
    // The attachment keeps slider and parameter in step in both directions for as long as it
    // lives.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.presetState, id, slider));
}

void KelvaneContent::attachButton (juce::Button& button, const char* id, juce::Colour colour)
{
    // The component ID is the parameter id, as for sliders' names.
    button.setComponentID (id);
    button.setColour (juce::ToggleButton::tickColourId, colour);
    addAndMakeVisible (button);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.presetState, id, button));
}

void KelvaneContent::addLabel (juce::Rectangle<int> bounds, const juce::String& text, float height)
{
    // Captions are owned by labels; each has an empty name and the given text.
    auto* label = labels.add (std::make_unique<PanelCaption> (juce::String(), text));
    label->setFont (regularFont (height));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    label->setBounds (bounds);
    addAndMakeVisible (label);
}

//==============================================================================
void KelvaneContent::buildKnobs()
{
    struct KnobSetup
    {
        UserSlider& slider;
        const char* id;
        juce::Colour fill;
        int compactDecimals; // -1: the parameter's own text
    };
    const KnobSetup knobs[] {
        { feedbackKnob, ids::feedback, palette::accent, -1 },     { mixKnob, ids::mix, palette::accent, -1 },
        { widthKnob, ids::width, palette::accent, -1 },           { lockSatKnob, ids::lockSat, palette::accentDeep, -1 },
        { lockRingKnob, ids::lockRing, palette::accentDeep, -1 }, { duckKnob, ids::scDuck, palette::accentDeep, 3 },
        { duckAttackKnob, ids::scAttack, palette::accentDeep, 1 }, { duckReleaseKnob, ids::scRelease, palette::accentDeep, 0 },
        { filterFreqKnob, ids::filterHz, palette::accent, 1 },    { filterResKnob, ids::filterRes, palette::accent, 3 },
        { outputKnob, ids::outGain, outputBlue, -1 },
    };
    // Every knob is bound the same way. Only the output knob gets the blue look, and knobs with
    // compactDecimals of 0 or more show compactValueText with that many decimals instead of the
    // parameter's own text.
    for (const auto& knob : knobs)
    {
        setupKnob (knob.slider, knob.id, knob.fill);
        knob.slider.setLookAndFeel (&knob.slider == &outputKnob ? &blueKnobLook : &amberKnobLook);
        if (knob.compactDecimals >= 0)
            knob.slider.textFromValueFunction = [decimals = knob.compactDecimals] (double v) { return compactValueText (v, decimals); };
    }
}

void KelvaneContent::buildTrimAndEnvelopeSlider()
{
    inputTrim = std::make_unique<quendra::InputTrimControl> (processor.presetState, regularFont (10.0f));
    addAndMakeVisible (*inputTrim);
    // resized never places the trim, so its bounds are set here once.
    inputTrim->setBounds (316, 349, 25, 84);
    inputTrim->onValueEdit = [this] { showValueEntry (parameter (ids::inGain), *inputTrim); };

    // The envelope slider is told which knobs lie beneath it and to use the compact look; resized
    // and repaint follow so it lays out and draws that way before it is bound.
    envelopeSlider.knobsBeneath = { &filterResKnob, &filterFreqKnob };
    envelopeSlider.appearance.compact = true;
    envelopeSlider.resized();
    envelopeSlider.repaint();
    bindSlider (envelopeSlider, ids::filterEnv);
}

void KelvaneContent::buildLock()
{
    for (auto* toggle : { &pingPongToggle, &muteSourceToggle, &jitterToggle.button })
        toggle->font = regularFont (10.0f);
    lockButton.font = regularFont (10.0f);

    // The texture loaded here is the one buildCarving carves and redrawPanelLayer paints, so this
    // must run before both.
    panelTexture = juce::ImageCache::getFromMemory (AssetData::panel_charcoal_texture_png, AssetData::panel_charcoal_texture_pngSize);
    lockButton.setImages (lockPicture(), unlitLockPicture());
    attachButton (lockButton, ids::lock, palette::accentBright);

    lockRimImage = lockRim();

    lockTimeHandle = std::make_unique<KelvaneLockTimeHandle> (parameter (ids::lockTimeOffset), &processor.undoManager);
    lockTimeHandle->setTooltip (kelvane_ui::tooltipText ("lockTimeOffset"));
    lockTimeHandle->getProperties().set (screenParameterProperty, ids::lockTimeOffset);
    lockTimeHandle->onUserChange = [this] (float) { setScreenParameter (ids::lockTimeOffset); };
    // Starts in step with the lock parameter; timerCallback keeps it there.
    lockTimeHandle->setLocked (rawValue (ids::lock) > 0.5f);
    lockTimeHandle->handTravelScale = defaultScale;
    addAndMakeVisible (*lockTimeHandle);
}

void KelvaneContent::buildToggles()
{
    for (auto* toggle : { &muteSourceToggle, &pingPongToggle, &jitterToggle.button })
        toggle->showCurrentState();
    // One LED renderer serves all three toggles.
    jitterToggle.button.ledRenderer = amberLedRenderer();
    muteSourceToggle.ledRenderer = pingPongToggle.ledRenderer = jitterToggle.button.ledRenderer;
    attachButton (muteSourceToggle, ids::srcMute, palette::accent);
    attachButton (pingPongToggle, ids::pingPong, palette::accent);

    // The jitter toggle's container is what is shown, while its inner button carries the id and
    // the attachment. attachButton would add the button itself, so it is not used here.
    addAndMakeVisible (jitterToggle);
    jitterToggle.button.setComponentID (ids::lockJitter);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.presetState, ids::lockJitter, jitterToggle.button));

    bypassChip = std::make_unique<BypassChip> (parameter (ids::bypass), &processor.undoManager);
    bypassChip->setLookAndFeel (&baseLook);
    addAndMakeVisible (*bypassChip);
}

void KelvaneContent::buildSwitchesAndDisplays()
{
    sidechainSwitch = std::make_unique<ToggleSwitch> (parameter (ids::scSource), "INT", "EXT", switchThumb(), &processor.undoManager, false);
    sidechainSwitch->font = regularFont (10.0f);
    addAndMakeVisible (*sidechainSwitch);

    // Both displays are for looking only; their clicks pass through to the panel.
    for (auto* display : { static_cast<juce::Component*> (&bufferDisplay), static_cast<juce::Component*> (&filterCurve) })
    {
        display->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (display);
    }
    // Queued repaints go out when the buffer display reports a frame, in step with its own redraw.
    bufferDisplay.onFrame = [this] { repaintForFrame(); };

    filterTypeSwitch = makeFilterTypeSwitch (parameter (ids::filterType), regularFont (10.0f), &processor.undoManager);
    filterTypeSwitch->setTitle ("Filter mode");
    filterTypeSwitch->setDescription ("High-pass, notch or low-pass. Use up and down arrows to select.");
    addAndMakeVisible (*filterTypeSwitch);
}

void KelvaneContent::buildTimeKnob()
{
    timeKnob = std::make_unique<DualModeKnob> (parameter (ids::delayMs), parameter (ids::division), parameter (ids::sync),
                                               &processor.undoManager);
    // Its result is discarded; only the call itself is needed here.
    sculptedTimeKnob();
    knobShadowImage (false); // both shadows, rendered once per process
    timeKnob->stillRenderer = drawTimeKnobGems;
    timeKnob->knobRenderer = drawTimeKnob;
    timeKnob->detentRenderer = drawTimeKnobDetent;
    // "time" rather than a single id, since the knob edits either delay in ms or division.
    // commitValueEntry maps both back to "time".
    timeKnob->getProperties().set (screenParameterProperty, "time");
    timeKnob->onUserChange = [this] { setScreenParameter ("time"); };
    // The knob passes whichever parameter it currently edits.
    timeKnob->onValueEdit = [this] (juce::RangedAudioParameter& active) { showValueEntry (active, *timeKnob); };
    timeKnob->handTravelScale = defaultScale;
    addAndMakeVisible (*timeKnob);

    syncSwitch = std::make_unique<ToggleSwitch> (parameter (ids::sync), "SYNC", "MS", switchThumb(), &processor.undoManager, true);
    syncSwitch->font = regularFont (10.0f);
    addAndMakeVisible (*syncSwitch);
}

void KelvaneContent::buildCarving()
{
    // The carving is shared; each editor takes its own copies of the logo and the name plate
    // layer.
    const auto& carving = panelCarving (panelTexture);
    if (carving.logo != nullptr)
        logoCompositor = std::make_unique<CarvedLogo> (*carving.logo);
    namePlateImage = std::make_unique<CarvedLayer> (carving.namePlate);
    repaint();
}

void KelvaneContent::buildPresetBar()
{
    undoButton.icon = iconPathFromSvg (AssetData::undo_arrow_svg, (size_t) AssetData::undo_arrow_svgSize);
    saveButton.icon = iconPathFromSvg (AssetData::Save_svg, (size_t) AssetData::Save_svgSize);
    undoButton.roundLeft = true;
    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { showSavePresetWindow(); };
    for (auto* button : { &undoButton, &saveButton })
    {
        // No tooltip for the preset bar buttons.
        button->setTooltip ({});
        addAndMakeVisible (*button);
    }

    // "INIT" shows when nothing is selected, matching the INIT item with id 1 that
    // refreshPresetList adds.
    presetCombo.setTextWhenNothingSelected ("INIT");
    presetCombo.setLookAndFeel (&comboLook);
    presetCombo.onChange = [this] { loadSelectedPreset(); };
    // The list is rebuilt each time the menu opens, so preset files added in the meantime appear.
    presetCombo.onMenuOpening = [this] { refreshPresetList (processor.presetState.getPresetName()); };
    addAndMakeVisible (presetCombo);
    refreshPresetList (processor.presetState.getPresetName());
}

void KelvaneContent::buildLabels()
{
    // Bounds in design units; the texts themselves are drawn into the panel layer, not by the
    // labels.
    const std::pair<const char*, juce::Rectangle<int>> captions[] {
        { "TIME", { 20, 292, 124, 10 } },   { "SYNC", { 24, 326, 117, 10 } },     { "SIDECHAIN", { 278, 326, 88, 10 } },
        { "FEEDBACK", { 155, 238, 47, 10 } }, { "WIDTH", { 215, 273, 43, 10 } },  { "MIX", { 157, 326, 43, 10 } },
        { "SAT", { 392, 238, 47, 10 } },    { "RING", { 437, 273, 43, 10 } },     { "DUCK", { 365, 326, 37, 10 } },
        { "ATT", { 404, 326, 37, 10 } },    { "REL", { 443, 326, 37, 10 } },      { "RES", { 188, 423, 43, 10 } },
        { "FREQ", { 245, 423, 43, 10 } },
    };
    for (const auto& [text, bounds] : captions)
        addLabel (bounds, text, 10.0f);
}

void KelvaneContent::assignTooltips()
{
    lockButton.setTooltip (kelvane_ui::tooltipText ("freeze"));
    lockSatKnob.setTooltip (kelvane_ui::tooltipText ("sat"));
    lockRingKnob.setTooltip (kelvane_ui::tooltipText ("ring"));
    duckKnob.setTooltip (kelvane_ui::tooltipText ("duck"));
    envelopeSlider.setTooltip (kelvane_ui::tooltipText ("filterEnv"));
    muteSourceToggle.setTooltip (kelvane_ui::tooltipText ("muteSource"));
    jitterToggle.button.setTooltip (kelvane_ui::tooltipText ("jitter"));
    pingPongToggle.setTooltip ({});
    // The sidechain switch takes its tooltip through a component property rather than setTooltip.
    sidechainSwitch->getProperties().set (kelvane_ui::tooltipProperty, kelvane_ui::tooltipText ("scSource"));
}

//==============================================================================
void KelvaneContent::resized()
{
    // All bounds are in design units; DelayEditor scales the whole panel. lockTimeHandle shares
    // lockButton's bounds and, added later, lies over it.
    setBoundsAndShift (bufferDisplay, { 10, 48, 475, 110 });
    setBoundsAndShift (*timeKnob, { 20, 184, 124, 124 });
    setBoundsAndShift (*syncSwitch, { 24, 304, 117, 22 });
    setBoundsAndShift (feedbackKnob, { 155, 189, 47, 47 });
    setBoundsAndShift (widthKnob, { 215, 228, 43, 43 });
    setBoundsAndShift (pingPongToggle, { 200, 285, 69, 34 });
    setBoundsAndShift (jitterToggle, { 439, 185, 41, 37 });
    setBoundsAndShift (mixKnob, { 157, 279, 43, 43 });
    setBoundsAndShift (lockButton, { 278, 190, 112, 112 });
    setBoundsAndShift (lockSatKnob, { 392, 189, 47, 47 }, { -0.5f, 0.0f });
    setBoundsAndShift (*lockTimeHandle, { 278, 190, 112, 112 });
    setBoundsAndShift (lockRingKnob, { 437, 228, 43, 43 });
    setBoundsAndShift (duckKnob, { 366, 289, 36, 36 });
    setBoundsAndShift (duckAttackKnob, { 405, 289, 36, 36 });
    setBoundsAndShift (duckReleaseKnob, { 444, 289, 36, 36 });
    setBoundsAndShift (muteSourceToggle, { 375, 248, 69, 34 }, { 0.0f, 0.5f });
    setBoundsAndShift (*sidechainSwitch, { 278, 304, 88, 22 });
    setBoundsAndShift (filterCurve, { 18, 369, 111, 49 });
    setBoundsAndShift (*filterTypeSwitch, { 140, 368, 40, 65 });
    setBoundsAndShift (envelopeSlider, { 188, 348, 100, 38 }, { 0.25f, 0.0f });
    setBoundsAndShift (filterResKnob, { 188, 378, 43, 43 }, { 0.5f, 0.5f });
    setBoundsAndShift (filterFreqKnob, { 245, 378, 43, 43 }, { 0.0f, 0.5f });
    // The output knob is moved 17 units down by its transform, not by its bounds.
    setBoundsAndShift (outputKnob, { 389, 361, 43, 43 }, { 0.0f, 17.0f });
    setBoundsAndShift (undoButton, { 228, 9, 30, 27 });
    setBoundsAndShift (saveButton, { 258, 9, 30, 27 });
    setBoundsAndShift (presetCombo, { 288, 9, 158, 27 });
    setBoundsAndShift (*bypassChip, { 446, 9, 39, 27 });
}

void KelvaneContent::mouseEnter (const juce::MouseEvent& e)
{
    // Walks from the hovered component up to the panel and stops at the first that names a
    // parameter. A hover over plain panel leaves the readout as it is.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
    {
        if (const auto* id = c->getProperties().getVarPointer (screenParameterProperty))
        {
            setScreenParameter (id->toString());
            return;
        }
        if (c == this)
            return;
    }
}

// Any press outside the value field closes it without writing (a right click
// on the control it belongs to opens it again), and a press on anything that
// takes no keyboard leaves the keyboard with the panel, where keys do nothing.
void KelvaneContent::mouseDown (const juce::MouseEvent& e)
{
    auto* pressed = e.eventComponent;
    if (pressed == &valueEditor || valueEditor.isParentOf (pressed))
        return;
    if (valueEditor.isVisible() && e.mods.isRightButtonDown() && pressed == valueEntryTarget.getComponent())
        return;
    closeValueEntry (false);
    // hasKeyboardFocus (true) counts focus held by a child, so a press on a control that already
    // has the keyboard keeps it there.
    if (! pressed->hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void KelvaneContent::setupKeyboardFocus()
{
    setWantsKeyboardFocus (true);
    // Clicking these buttons, switches and the combo does not move the keyboard to them. mouseDown
    // then hands the keyboard to the panel if the pressed one lacks it.
    for (juce::Component* c : { static_cast<juce::Component*> (&lockButton), static_cast<juce::Component*> (&muteSourceToggle),
                                static_cast<juce::Component*> (&pingPongToggle), static_cast<juce::Component*> (&jitterToggle.button),
                                static_cast<juce::Component*> (bypassChip.get()), static_cast<juce::Component*> (syncSwitch.get()),
                                static_cast<juce::Component*> (sidechainSwitch.get()), static_cast<juce::Component*> (&undoButton),
                                static_cast<juce::Component*> (&saveButton), static_cast<juce::Component*> (&presetCombo) })
        c->setMouseClickGrabsKeyboardFocus (false);
}

void KelvaneContent::describeForScreenReaders()
{
    timeKnob->setTitle (parameter (ids::delayMs).getName (80));
    // Speaks whichever parameter the time knob currently edits.
    timeKnob->spokenValue = [this] { return spokenValueText (timeKnob->getActiveParameter()); };
    inputTrim->spokenValue = [this] (double) { return spokenValueText (parameter (ids::inGain)); };
    lockTimeHandle->spokenValue = [this] { return spokenValueText (parameter (ids::lockTimeOffset)); };
    for (auto& [toggle, id] : { std::pair<ToggleSwitch*, const char*> { syncSwitch.get(), ids::sync }, { sidechainSwitch.get(), ids::scSource } })
    {
        toggle->setTitle (parameter (id).getName (80));
        // id = id copies the pointer out of the structured binding, which a lambda cannot capture
        // directly before C++20.
        toggle->spokenValue = [this, id = id] { return spokenValueText (parameter (id)); };
    }
    filterTypeSwitch->spokenValue = [this] { return spokenValueText (parameter (ids::filterType)); };
    for (auto& [button, id] : { std::pair<juce::Button*, const char*> { &lockButton, ids::lock }, { &muteSourceToggle, ids::srcMute },
                                { &pingPongToggle, ids::pingPong }, { &jitterToggle.button, ids::lockJitter } })
        button->setTitle (parameter (id).getName (80));
    undoButton.setTitle ("Undo");
    saveButton.setTitle ("Save preset");
}

juce::Component* KelvaneContent::focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus in the value field, or outside the panel, draws no ring.
    if (focused == nullptr || focused == &valueEditor || ! isParentOf (focused))
        return nullptr;
    return focused;
}

juce::Rectangle<int> KelvaneContent::focusRingArea (juce::Component& control) const
{
    // Three units past the control cover the ring drawn 1.5 out with its 1-unit stroke, plus a
    // margin for rounding to whole units.
    return getLocalArea (&control, control.getLocalBounds()).expanded (3);
}

// The control that has the keyboard shows it with a thin amber ring.
void KelvaneContent::paintOverChildren (juce::Graphics& g)
{
    auto* control = focusedControl();
    if (control == nullptr)
        return;
    const auto area = getLocalArea (control, control->getLocalBounds().toFloat()).expanded (1.5f);
    auto* slider = dynamic_cast<juce::Slider*> (control);
    // Rotary sliders and the time knob get a circle with a radius of half the shorter side;
    // everything else gets a rectangle with 3-unit corners.
    const bool round = (slider != nullptr && slider->isRotary()) || control == timeKnob.get();
    g.setColour (palette::accent.withAlpha (0.85f));
    g.drawRoundedRectangle (area, round ? juce::jmin (area.getWidth(), area.getHeight()) / 2.0f : 3.0f, 1.0f);
}

void KelvaneContent::undo()
{
    // The undo runs under presetState's stateLock, so it does not interleave with anything else
    // holding that lock.
    const juce::ScopedLock lock (processor.presetState.stateLock);
    processor.undoManager.undo();
}

//==============================================================================
void KelvaneContent::updateScreenReadout()
{
    if (screenParameter.isEmpty())
        return;
    // An empty readout text leaves the last one showing.
    if (const auto text = readoutText (processor, screenParameter); text.isNotEmpty())
        bufferDisplay.setReadoutText (text);
}

void KelvaneContent::timerCallback()
{
    updateScreenReadout();

    // The lock can change from the host or from undo, so the handle's state is polled rather than
    // set only on clicks.
    if (const bool locked = rawValue (ids::lock) > 0.5f; locked != lockTimeHandle->locked)
        lockTimeHandle->setLocked (locked);
    // When the ring's area changes, both the old and the new area are repainted, so the old ring
    // is erased.
    if (auto* control = focusedControl(); (control != nullptr ? focusRingArea (*control) : juce::Rectangle<int>()) != shownFocusRing)
    {
        repaint (shownFocusRing);
        shownFocusRing = control != nullptr ? focusRingArea (*control) : juce::Rectangle<int>();
        repaint (shownFocusRing);
    }

    // Set without notification, so onChange does not load the preset a second time.
    if (const auto name = processor.presetState.getPresetName(); presetCombo.getText() != name)
        presetCombo.setText (name, juce::dontSendNotification);

    const double now = juce::Time::getMillisecondCounterHiRes();
    updateActivity (now);
    // Audio counts as running only if the processed-sample count moved within the last 150 ms and
    // is not 0. When the host stops, the glow and the live cutoff fall back.
    const bool active = now - lastSampleCountTime < 150.0 && lastSampleCount > 0;
    updateEnvelopeGlow (active);
    updateFilterCurve (active);
    // Only the meter lights are queued for repainting, and only when something they show has
    // changed.
    if (updateMeters (now))
        for (const auto& area : meterLightsArea())
            repaintWithNextFrame (area);
}

juce::RectangleList<int> KelvaneContent::meterLightsArea()
{
    juce::RectangleList<int> area;
    for (const auto& meter : { panel::inputMeterArea(), panel::outputMeterArea() })
        area.add (levelMeterLightsArea (meter).getSmallestIntegerContainer());
    return area;
}

void KelvaneContent::repaintWithNextFrame (juce::Rectangle<int> area)
{
    // Collected rather than painted now; repaintForFrame flushes them together.
    repaintsForNextFrame.add (area);
}

void KelvaneContent::repaintForFrame()
{
    for (const auto& area : repaintsForNextFrame)
        repaint (area);
    // Cleared after the pass, so each queued area is repainted once per frame.
    repaintsForNextFrame.clear();
}

void KelvaneContent::updateActivity (double now)
{
    // Only the time of the last change is kept, so a stalled count ages out against the 150 ms
    // window in timerCallback.
    if (const auto count = processor.samplesProcessed.load(); count != lastSampleCount)
    {
        lastSampleCount = count;
        lastSampleCountTime = now;
    }
}

void KelvaneContent::updateEnvelopeGlow (bool active)
{
    const float target = active ? processor.envelopeActivity.load() : 0.0f;
    // Rises by 0.7 of the gap per tick and falls by 0.18. From 0 toward 1 it goes 0.7, 0.91,
    // 0.973; from 1 toward 0 it goes 0.82, 0.67, 0.55.
    envelopeLevel += (target - envelopeLevel) * (target > envelopeLevel ? 0.7f : 0.18f);
    // Snapped to 0 so the decay ends instead of creeping on.
    if (envelopeLevel < 0.002f)
        envelopeLevel = 0.0f;
    // Repaints only when the shown highlight would move by more than 0.002.
    if (std::abs (envelopeLevel - envelopeSlider.appearance.highlight) > 0.002f)
    {
        envelopeSlider.appearance.highlight = envelopeLevel;
        repaintWithNextFrame (envelopeSlider.getBoundsInParent());
    }
}

void KelvaneContent::updateFilterCurve (bool active)
{
    // The live cutoff is used only while audio runs and the glow is lit; otherwise the cutoff
    // parameter is used.
    const float cutoff = active && envelopeLevel > 0.002f ? processor.displayCutoffHz.load() : rawValue (ids::filterHz);
    // Written on every tick; FilterCurve reads it at its next paint.
    filterCurve.displayCutoff = cutoff;
    const float resonance = rawValue (ids::filterRes);
    const int type = (int) rawValue (ids::filterType);
    // An exact comparison: any change repaints, and values that stand still cost nothing.
    if (cutoff != shownCutoff || resonance != shownResonance || type != shownFilterType)
    {
        repaintWithNextFrame (filterCurve.getBoundsInParent());
        shownCutoff = cutoff;
        shownResonance = resonance;
        shownFilterType = type;
    }
}

// Whether the meters now show something else: a silent meter at rest asks for no repaint.
bool KelvaneContent::updateMeters (double now)
{
    // Only what a meter shows is compared: level, peak hold and whether the clip light is on.
    const auto shown = [] (const MeterChannel& m) { return std::make_tuple (m.level, m.peakHold, m.clipTime > 0.0f); };
    // Seconds since the last tick, about 0.033 at 30 Hz.
    const double dt = (now - lastMeterTime) / 1000.0;
    lastMeterTime = now;
    bool changed = false;
    for (size_t c = 0; c < 2; ++c)
        for (auto* meters : { &inputMeters, &outputMeters })
        {
            auto& channel = (*meters)[c];
            const auto before = shown (channel);
            // exchange (0) takes the peak gathered since the last tick and resets it for the next
            // one.
            advanceMeter (channel, (meters == &inputMeters ? processor.inputPeak : processor.outputPeak)[c].exchange (0.0f), dt);
            changed = changed || shown (channel) != before;
        }
    return changed;
}

//==============================================================================
void KelvaneContent::paint (juce::Graphics& g)
{
    drawPixelScaledLayer (g, panelLayer, panelLayerScale, [this] (float scale) { redrawPanelLayer (scale); });
    // The renderer sizes the coverage table of every shape to the clip's bounds, which in one screen
    // update can reach from the buffer display to the meters: each meter draws inside its own area.
    for (const auto& [area, meters] : { std::pair { panel::inputMeterArea(), &inputMeters }, std::pair { panel::outputMeterArea(), &outputMeters } })
    {
        const auto lights = levelMeterLightsArea (area).getSmallestIntegerContainer();
        // Meters outside the clip are skipped entirely.
        if (! g.clipRegionIntersects (lights))
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (lights);
        drawLevelMeterLights (g, area, *meters, outputBlue);
    }
}

int KelvaneContent::layerSize (int designUnits, float scale)
{
    // Rounded up so the layer covers the whole panel: 495 units at scale 1.5 give 743 pixels.
    return (int) std::ceil ((float) designUnits * scale);
}

// Everything on the panel that only changes with the pixel scale, the meters'
// faces included, drawn once per scale: a meter tick then redraws the meters'
// lights over this picture.
void KelvaneContent::redrawPanelLayer (float scale)
{
    // Opaque, so that showing it is a copy: the corners outside the rounded panel get the window's colour.
    panelLayer = juce::Image (juce::Image::RGB, layerSize (designWidth, scale), layerSize (designHeight, scale), false);
    // Drawn bottom to top: background, surface, lock rim, knob shadows, logo, titles, name plate,
    // frequency scale, dividers and meter faces, then the text.
    juce::Graphics g (panelLayer);
    g.fillAll (palette::background);
    g.addTransform (juce::AffineTransform::scale (scale));

    panel::paintSurface (g, getLocalBounds().toFloat(), panelTexture);
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float side = 2.0f * (float) lockRimRadius;
        // Centred on (334, 246), the centre of lockButton's 278, 190, 112, 112 bounds; the side of
        // 136 is twice lockRimRadius.
        g.drawImage (lockRimImage, juce::Rectangle<float> (side, side).withCentre ({ 334.0f, 246.0f }));
    }
    paintKnobShadows (g);
    if (logoCompositor != nullptr)
        logoCompositor->draw (g);

    const auto font = regularFont (10.0f);
    panel::paintSectionTitles (g);
    // Without a valid carved name plate, the name plate path is engraved instead.
    if (namePlateImage != nullptr && namePlateImage->image.isValid())
        drawCarvedLayer (*namePlateImage, g);
    else
        drawEngravedPath (g, panel::namePlatePath(), juce::Colour (0xff858d91), 0.45f, 0.48f, 1.0f);
    panel::paintFrequencyScale (g, font);
    panel::paintDividers (g);
    drawLevelMeterFace (g, panel::inputMeterArea(), true);
    drawLevelMeterFace (g, panel::outputMeterArea(), false);

    auto lines = panel::pixelTextLines();
    for (const auto* label : labels)
        lines.push_back ({ label->getText(), label->getFont().getHeight(), 0.0f, label->getBounds().toFloat(),
                           label->getJustificationType(), label->findColour (juce::Label::textColourId) });
    // Text goes straight into the image at device pixels, after the vector drawing, so it lands on
    // the pixel grid.
    for (const auto& line : lines)
        drawPixelText (panelLayer, scale, line);
    // Recorded last; drawPixelScaledLayer compares against it to decide on a redraw.
    panelLayerScale = scale;
}

void KelvaneContent::paintKnobShadows (juce::Graphics& g)
{
    // Uses the scale that the panel layer's context reports, and keeps the shadow layer until that
    // scale changes.
    drawPixelScaledLayer (g, knobShadowLayer, knobShadowScale, [this] (float scale) { redrawKnobShadowLayer (scale); });
}

template <typename Redraw>
void KelvaneContent::drawPixelScaledLayer (juce::Graphics& g, const juce::Image& layer, float layerScale, Redraw&& redraw)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Redrawn when the scale has changed or the image no longer has the size layerSize gives for
    // it.
    if (scale != layerScale || layer.getWidth() != layerSize (designWidth, scale) || layer.getHeight() != layerSize (designHeight, scale))
        redraw (scale);

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // Drawn back at 1/scale, so each layer pixel lands on one device pixel.
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
}

void KelvaneContent::redrawKnobShadowLayer (float scale)
{
    // Transparent ARGB, so the shadows composite over the panel surface.
    knobShadowLayer = juce::Image (juce::Image::ARGB, layerSize (designWidth, scale), layerSize (designHeight, scale), true);
    juce::Graphics g (knobShadowLayer);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto drawShadow = [&g] (const juce::Image& shadow, juce::Point<float> centre, float radius)
    {
        // Each shadow image is drawn 4.5 radii across, centred on its knob.
        const float side = 4.5f * radius;
        g.drawImage (shadow, juce::Rectangle<float> (side, side).withCentre (centre));
    };
    for (auto* knob : { &feedbackKnob, &widthKnob, &mixKnob, &lockSatKnob, &lockRingKnob, &duckKnob, &duckAttackKnob,
                        &duckReleaseKnob, &filterResKnob, &filterFreqKnob, &outputKnob })
    {
        const auto bounds = knob->getBounds().toFloat();
        // The centre includes the knob's shift transform. The radius is half the shorter side less
        // 3.8, so a 47-unit knob gives 19.7 and a shadow 88.65 across.
        drawShadow (knobShadowImage (false), bounds.getCentre().transformedBy (knob->getTransform()),
                    juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f - 3.8f);
    }
    // The time knob's own shadow sits at (82, 246), the centre of its 20, 184, 124, 124 bounds.
    drawShadow (knobShadowImage (true), { 82.0f, 246.0f }, 124.0f * 0.354089f);
    knobShadowScale = scale;
}

//==============================================================================
void KelvaneContent::showValueEntry (juce::RangedAudioParameter& target, juce::Component& requester)
{
    // A field left open for another control is hidden before it is reused.
    if (valueEditor.isVisible())
        valueEditor.setVisible (false);

    // Choice parameters get a menu of their choices instead of a text field.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&target))
    {
        showChoiceMenu (*choice, requester);
        return;
    }

    valueEntryTarget = &requester;
    configureValueEditor (target, requester);
    // The text is set without a change callback, then checked once by hand so the outline matches
    // it.
    valueEditor.setText (target.getCurrentValueAsText(), false);
    checkValueEntryText (target);
    valueEditor.toFront (true);
    valueEditor.grabKeyboardFocus();
    // Everything is selected so the first keystroke replaces the value.
    valueEditor.selectAll();
}

void KelvaneContent::showChoiceMenu (juce::AudioParameterChoice& choice, juce::Component& requester)
{
    choiceMenuOpen = true;
    makeChoiceMenu (choice).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&requester),
                                           [safeThis = juce::Component::SafePointer<KelvaneContent> (this), &choice] (int result)
    {
        if (safeThis == nullptr)
            return;
        safeThis->choiceMenuOpen = false;
        // 0 means the menu was dismissed. Items are numbered from 1, so result - 1 is the choice
        // index.
        if (result != 0)
            safeThis->chooseValue (choice, result - 1);
    });
}

juce::PopupMenu KelvaneContent::makeChoiceMenu (juce::AudioParameterChoice& choice)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&comboLook);
    // The current choice is shown ticked.
    const int current = juce::roundToInt (choice.getIndex());
    for (int i = 0; i < choice.choices.size(); ++i)
        menu.addItem (i + 1, choice.choices[i], true, i == current);
    return menu;
}

void KelvaneContent::chooseValue (juce::AudioParameterChoice& choice, int index)
{
    // Each choice is its own undo step, with a gesture around the single change for the host.
    processor.undoManager.beginNewTransaction ("Choose value");
    choice.beginChangeGesture();
    choice.setValueNotifyingHost (choice.convertTo0to1 ((float) index));
    choice.endChangeGesture();
}

void KelvaneContent::configureValueEditor (juce::RangedAudioParameter& target, juce::Component& requester)
{
    valueEditor.setComponentID ("value-entry-" + target.paramID);
    valueEditor.setTitle (target.getName (80) + " value");
    valueEditor.setMultiLine (false);
    valueEditor.setFont (regularFont (10.5f));
    valueEditor.setJustification (juce::Justification::centred);
    valueEditor.setBorder (juce::BorderSize<int> (1));
    valueEditor.setIndents (3, 1);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1c2022));
    valueEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffeddfca));
    valueEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff554026));
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xfffff3df));
    valueEditor.setColour (juce::CaretComponent::caretColourId, palette::accent);

    const auto safeThis = juce::Component::SafePointer<KelvaneContent> (this);
    // The field's callbacks guard with SafePointer, since they can arrive after the panel is gone.
    valueEditor.onTextChange = [safeThis, &target] { if (safeThis != nullptr) safeThis->checkValueEntryText (target); };
    valueEditor.onReturnKey = [safeThis, &target] { if (safeThis != nullptr) safeThis->commitValueEntry (target); };
    valueEditor.onEscapeKey = [safeThis] { if (safeThis != nullptr) safeThis->closeValueEntry (true); };
    // The field reports a lost focus later, from the message queue: by then a
    // right click on another control may have opened it again with the focus.
    valueEditor.onFocusLost = [safeThis]
    {
        if (safeThis != nullptr && ! safeThis->valueEditor.hasKeyboardFocus (true))
            safeThis->closeValueEntry (false);
    };
    addAndMakeVisible (valueEditor);

    // The requester's bounds are mapped through its parent, which also covers the jitter button
    // inside its container.
    const auto area = getLocalArea (requester.getParentComponent(), requester.getBounds());
    // A 64 x 18 field is centred on the control and clamped inside the design. The feedback knob
    // at 155, 189, 47, 47 has its centre at 178, 212, giving left 146 and top 203.
    const int left = juce::jlimit (0, designWidth - 64, area.getX() + area.getWidth() / 2 - 32);
    const int top = juce::jlimit (0, designHeight - 18, area.getY() + area.getHeight() / 2 - 9);
    valueEditor.setBounds (keptOffTheMeterScales ({ left, top, 64, 18 }));
    configureValueEntryHint();
}

// A field over a meter's scale would hide the levels it is read against,
// and there is no room for one between the two scales: it moves below them.
juce::Rectangle<int> KelvaneContent::keptOffTheMeterScales (juce::Rectangle<int> field)
{
    for (const auto& [meter, scaleOnRight] : { std::pair { panel::inputMeterArea(), true }, std::pair { panel::outputMeterArea(), false } })
    {
        const auto scale = meterScaleArea (meter, scaleOnRight).getSmallestIntegerContainer();
        // The field is moved down until its top is one unit below that scale.
        if (field.intersects (scale))
            field.setY (scale.getBottom() + 1);
    }
    return field;
}

void KelvaneContent::configureValueEntryHint()
{
    valueEntryHint.setComponentID ("value-entry-hint");
    valueEntryHint.setText ("Use a point: 0.5, not 0,5", juce::dontSendNotification);
    valueEntryHint.setFont (regularFont (8.0f));
    valueEntryHint.setJustificationType (juce::Justification::centred);
    valueEntryHint.setBorderSize ({});
    valueEntryHint.setColour (juce::Label::backgroundColourId, juce::Colour (0xff1c2022));
    valueEntryHint.setColour (juce::Label::textColourId, juce::Colour (0xffdf8888));
    valueEntryHint.setInterceptsMouseClicks (false, false);
    addChildComponent (valueEntryHint);
    const auto field = valueEditor.getBounds();
    // The hint is 124 x 13, centred under the field with a one-unit gap. If it would pass the
    // bottom, it goes above the field instead, and x is clamped inside the design.
    auto hint = juce::Rectangle<int> (124, 13).withCentre (field.getCentre()).withY (field.getBottom() + 1);
    if (hint.getBottom() > designHeight)
        hint.setY (field.getY() - 1 - hint.getHeight());
    valueEntryHint.setBounds (hint.withX (juce::jlimit (0, designWidth - hint.getWidth(), hint.getX())));
    valueEntryHint.setVisible (false);
}

void KelvaneContent::checkValueEntryText (juce::RangedAudioParameter& target)
{
    // NaN from textToNormalisedValue means the text could not be read as a value.
    const bool acceptable = ! std::isnan (textToNormalisedValue (target, valueEditor.getText()));
    // The hint shows only when the rejected text contains a decimal comma.
    valueEntryHint.setVisible (! acceptable && hasDecimalComma (valueEditor.getText()));
    if (valueEntryHint.isVisible())
        valueEntryHint.toFront (false);
    const auto outline = acceptable ? palette::accent : juce::Colour (0xffdf8888);
    valueEditor.setColour (juce::TextEditor::outlineColourId, outline);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, outline);
}

void KelvaneContent::commitValueEntry (juce::RangedAudioParameter& target)
{
    const float v = textToNormalisedValue (target, valueEditor.getText());
    // Unreadable text leaves the field open for correction.
    if (std::isnan (v))
        return;
    processor.undoManager.beginNewTransaction ("Enter value");
    target.beginChangeGesture();
    target.setValueNotifyingHost (v);
    target.endChangeGesture();
    // Both time parameters map to "time", the readout key the time knob carries.
    const bool isTime = target.paramID == ids::delayMs || target.paramID == ids::division;
    setScreenParameter (isTime ? juce::String ("time") : target.paramID);
    closeValueEntry (true);
}

void KelvaneContent::closeValueEntry (bool refocusTarget)
{
    valueEntryHint.setVisible (false);
    if (valueEditor.isVisible())
        valueEditor.setVisible (false);
    // Focus goes back only to a control that is still showing.
    if (refocusTarget && valueEntryTarget != nullptr && valueEntryTarget->isShowing())
        valueEntryTarget->grabKeyboardFocus();
}

//==============================================================================
void KelvaneContent::refreshPresetList (const juce::String& name)
{
    // Cleared without notification, so rebuilding the list loads nothing.
    presetCombo.clear (juce::dontSendNotification);
    presetCombo.addItem ("INIT", 1);
    presetCombo.addSeparator();
    presetFiles = processor.getPresetFiles();
    juce::StringArray names;
    for (const auto& file : presetFiles)
        names.add (file.getFileNameWithoutExtension());
    // loadSelectedPreset reads id - 10 as an index into presetFiles, so this numbering must follow
    // presetFiles' order.
    presetCombo.addPresetItems (names, 10);
    presetCombo.setText (name, juce::dontSendNotification);
}

void KelvaneContent::loadSelectedPreset()
{
    const int id = presetCombo.getSelectedId();
    // Id 1 loads INIT. Ids 2 to 9 and ids past the file list do nothing.
    if (id == 1)
        processor.loadInitPreset();
    else if (id >= 10 && id - 10 < presetFiles.size() && ! processor.loadPresetFile (presetFiles[id - 10]))
        showPresetMessage ("Could not load this preset. The file is invalid or unreadable.");
}

void KelvaneContent::showSavePresetWindow()
{
    // Only one save window at a time; a second request raises the open one.
    if (saveWindow != nullptr)
    {
        saveWindow->toFront (true);
        return;
    }
    // The window is deleted when dismissed, because enterModalState is called below with its last
    // argument true; closeAllDialogs can delete it earlier.
    auto* window = new PresetSaveWindow (getTopLevelComponent(), juce::Colour (0xffe8b35e), juce::Colour (0xffa1814b),
                                         juce::Colour (0xff9a7740), juce::Colour (0xffe6b461), juce::Colour (0xff594a32));
    saveWindow = window;
    registerDialog (window);
    const auto safeThis = juce::Component::SafePointer<KelvaneContent> (this);
    const auto safeWindow = juce::Component::SafePointer<PresetSaveWindow> (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeWindow] (int result)
    {
        // Only result 1 saves, and only while both the panel and the window still exist.
        if (result != 1 || safeThis == nullptr || safeWindow == nullptr)
            return;
        const auto saved = safeThis->processor.savePreset (safeWindow->getNameField().getText().trim());
        if (saved.wasOk())
            safeThis->refreshPresetList (safeThis->processor.presetState.getPresetName());
        else
            safeThis->showPresetMessage (saved.getErrorMessage());
    }), true);
}

void KelvaneContent::showPresetMessage (const juce::String& message)
{
    auto* box = new juce::AlertWindow ("Preset", message, juce::MessageBoxIconType::WarningIcon, getTopLevelComponent());
    // The OK button returns 0, and the Return key presses it.
    box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    registerDialog (box);
    box->enterModalState (true, nullptr, true);
}

void KelvaneContent::registerDialog (juce::Component* dialog)
{
    // Entries whose dialogs are already deleted read as null and are dropped first, so the list
    // does not grow.
    openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(), [] (const auto& d) { return d == nullptr; }),
                       openDialogs.end());
    openDialogs.emplace_back (dialog);
}

void KelvaneContent::closeAllDialogs()
{
    for (auto& dialog : openDialogs)
    {
        if (dialog == nullptr)
            continue;
        // Each dialog still alive leaves its modal state and is deleted at once.
        dialog->exitModalState (0);
        delete dialog.getComponent();
    }
    openDialogs.clear();
}

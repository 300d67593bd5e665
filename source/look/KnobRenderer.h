#pragma once

#include "look/KnobFrames.h"
#include "look/RenderMath.h"
#include "look/RenderThreads.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace kelvane
{
// What one offline rendering of the graphite knob (or of a knob's shadow)
// looks like. Knob units: base radius 1, z out of the panel, +y up, angle 0
// up and positive clockwise.
struct KnobRenderSettings
{
    int surfaceModel = 1;       // 1 shades graphite; 0 is for shadow images, whose colours are discarded
    int profile = 0;            // 0 the graphite knob, 2 the domed time knob
    double extent = 1.29;       // half-width of the rendered square
    bool groundShadow = false;
    bool flutes = true;
    double angle = 0.0;
    double markColour[3] { 0.87, 0.89, 0.83 };
};

// One sub-pixel sample of the knob.
struct KnobSample
{
    double t = 1.0e9;           // 1e9: the ray missed
    render::Vec3 position, normal;
    bool topCap = false;
    double colour[4] {};        // r, g, b, alpha
    double ground = 0.0;
    double visibility = 1.0;
};

struct KnobHit
{
    double t = 1.0e9;
    render::Vec3 position, normal;
    bool topCap = false;
};

// The nearest hit of a ray on the solid; with `firstHitIsEnough` any hit
// (for shadow rays, which only ask whether the knob is in the way).
KnobHit intersectKnob (int profile, const render::Vec3& origin, const render::Vec3& direction, bool firstHitIsEnough = false);

double fluteBand (const KnobSample&, const KnobRenderSettings&);

// Grey level of the graphite surface at a hit, for the settings' angle.
double shadeKnobSurface (const KnobSample&, const KnobRenderSettings&, double visibility);

// The sample's colour once the knob is turned to the settings' angle (whose
// sine and cosine the caller computes once per frame): flutes follow the turn,
// and the pointer inlay and flange mark are laid over.
void shadeKnobFrame (const KnobSample&, const KnobRenderSettings&, double sine, double cosine, double colourOut[3]);

double knobGroundShadow (int profile, double u, double v);

// The (2N)^2 samples of one rendering, row by row.
std::vector<KnobSample> renderKnobSamples (const KnobRenderSettings&, int size, int threads = renderThreadCount());

// One soft drop-shadow image: black, with the ground shadow as alpha.
juce::Image makeKnobShadowImage (int profile, int size = 384, int threads = renderThreadCount());

// The frame a frame-based knob shows at a given angle: 1.5 degree steps from
// -180 (frame 0) to +180 degrees (frame 240), with no wrap-around.
int frameIndexForAngle (double angle);

// The frame whose pointer shows a turn of `angle`, whichever turn of the
// circle the angle is given in: a slider's rotary range lies between 0 and
// 4 pi, where the lower half of the travel would clamp to the end frame.
int frameIndexForPointer (double angle);

// The turn shown by a frame, in radians.
double knobFrameAngle (int frame);
} // namespace kelvane

namespace altered::knob
{
class GraphiteFrameRenderer;

// The graphite knob at every 1.5 degrees of rotation. The ray casting (on
// `threads` threads) is done when this is constructed; each frame is shaded
// when first asked for.
class FrameBank : public kelvane::KnobFrames
{
public:
    explicit FrameBank (int pixelSize, int threads = kelvane::renderThreadCount());

    size_t memoryBytes() const;

private:
    explicit FrameBank (std::shared_ptr<const GraphiteFrameRenderer>);
    const size_t rendererBytes;
};
} // namespace altered::knob

namespace kelvane
{
std::shared_ptr<altered::knob::FrameBank> graphiteFrameBank();

// Both shadows are built by the first call; `domed` picks the time knob's.
const juce::Image& knobShadowImage (bool domed);

// The lighting ring around the large knob's well: lighter at the upper left,
// darker at the lower right, 4 pixels per unit.
juce::Image makeKnobWellRing (float innerRadius, float outerRadius);
} // namespace kelvane

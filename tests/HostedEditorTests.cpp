// The editor through the plug-in's own VST3 view: kelvane-render hosts the
// built module, opens its editor in a real window and reads the screen back.

#include "EditorHarness.h"

namespace
{
// Mean difference per channel over the area, 0 to 255.
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}
} // namespace

TEST_F (EditorTest, HostedEditorShowsThePanelInItsOwnWindow)
{
    requireWindows();
    const auto picture = folder.getChildFile ("hosted.png");
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { KELVANE_RENDER_PATH, "--plugin", KELVANE_VST3_BUNDLE, "--demo", "--out",
                                                   folder.getChildFile ("demo.wav").getFullPathName(), "--editor-snapshot",
                                                   picture.getFullPathName() }));
    const auto output = render.readAllProcessOutput();
    ASSERT_EQ (render.getExitCode(), 0u) << output;

    const auto hosted = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (hosted.isValid());
    EXPECT_GE (hosted.getWidth(), 594);
    EXPECT_GE (hosted.getHeight(), 548);

    // The still parts of the panel (logo, preset bar, section titles) look as they do in-process.
    const auto inProcess = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_LT (meanDifference (hosted, inProcess, { 0, 0, 594, 48 }), 3.0);
    EXPECT_LT (meanDifference (hosted, inProcess, { 0, 200, 594, 40 }), 3.0);
}

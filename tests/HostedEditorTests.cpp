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

TEST_F (EditorTest, HostedEditorShowsThePanelInItsOwnWindowAtEitherEndOfItsSizes)
{
    requireWindows();
    for (const auto& [width, height] : { std::pair { 594, 548 }, std::pair { 1188, 1097 } })
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (screen == nullptr || ! screen->totalArea.contains (juce::Rectangle<int> (width, height)))
        {
            std::cout << "[   NOTE   ] the screen is too small for a " << size << " window; scripts/test.sh gives it 1600 x 1200\n";
            continue;
        }
        const auto picture = folder.getChildFile ("hosted-" + size + ".png");
        // A display of its own, so that windows of tests running beside it neither
        // cover the editor nor vanish under the tool's feet.
        juce::ChildProcess render;
        ASSERT_TRUE (render.start (juce::StringArray { "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24",
                                                       KELVANE_RENDER_PATH, "--plugin", KELVANE_VST3_BUNDLE, "--demo", "--out",
                                                       folder.getChildFile ("demo.wav").getFullPathName(), "--editor-snapshot",
                                                       picture.getFullPathName(), "--editor-size", size }));
        const auto output = render.readAllProcessOutput();
        // The output pipe can close before the process has exited and written its picture.
        ASSERT_TRUE (render.waitForProcessToFinish (120000)) << output;
        ASSERT_EQ (render.getExitCode(), 0u) << output;

        const auto hosted = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (hosted.isValid()) << size;
        EXPECT_EQ (hosted.getWidth(), width);
        EXPECT_EQ (hosted.getHeight(), height);

        // The still parts of the panel (logo, preset bar, section titles) look as they do in-process.
        editor->setSize (width, height);
        const auto inProcess = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const float scale = (float) width / 594.0f;
        EXPECT_LT (meanDifference (hosted, inProcess, juce::Rectangle<int> (0, 0, 594, 48) * scale), 3.0) << size;
        EXPECT_LT (meanDifference (hosted, inProcess, juce::Rectangle<int> (0, 200, 594, 40) * scale), 3.0) << size;
    }
}

#include "EditorWindowCapture.h"

#include "WindowManagerAtoms.h"

#include "RenderOptions.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};

DisplayHandle openDisplay()
{
    DisplayHandle display (XOpenDisplay (nullptr));
    if (display == nullptr)
        throw RenderError ("--editor-snapshot needs a display (try xvfb-run)");
    return display;
}

// The screen's pixels inside the area, read from the root window, where
// every mapped window (the plug-in's own included) has been drawn.
juce::Image readScreen (juce::Rectangle<int> area)
{
    const auto display = openDisplay();
    const auto root = DefaultRootWindow (display.get());
    XWindowAttributes screen {};
    XGetWindowAttributes (display.get(), root, &screen);
    if (! juce::Rectangle<int> (screen.width, screen.height).contains (area))
        throw RenderError ("the editor window (" + area.toString().toStdString() + ") does not fit on the "
                           + std::to_string (screen.width) + " x " + std::to_string (screen.height)
                           + " screen; give the display a larger screen (xvfb-run -s \"-screen 0 1600x1200x24\")");
    if (screen.depth < 24)
        throw RenderError ("the screen has " + std::to_string (screen.depth) + "-bit colour; 24 bits are needed");
    const std::unique_ptr<XImage, ImageDestroyer> pixels (
        XGetImage (display.get(), root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap));
    if (pixels == nullptr)
        throw RenderError ("could not read the screen");

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (pixels.get(), x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    return image;
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

// A window that goes away between a query and its answer is not a reason to
// end the process, which is what the default handler does.
static int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void prepareDisplayForWindows()
{
    XSetErrorHandler (ignoreXError);

    // Held to the end, so the atoms stay.
    static const auto display = openDisplay();
    internWindowManagerAtoms (display.get());
}

juce::Image captureEditorWindow (juce::AudioPluginInstance& plugin, std::optional<WindowSize> size)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        throw RenderError ("the plug-in did not create an editor");

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (false);
    if (size.has_value())
    {
        runFor (300);
        editor->setSize (size->width, size->height);
    }
    // Long enough for the plug-in view to attach, lay out, run its timer and paint.
    runFor (1500);

    const auto picture = readScreen (editor->getScreenBounds());
    // Closed while still on the desktop: the embedded view lets go of its window first.
    editor.reset();
    runFor (50);
    return picture;
}

juce::MemoryBlock pngData (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    if (! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw RenderError ("cannot encode the editor's picture as PNG");
    return stream.getMemoryBlock();
}

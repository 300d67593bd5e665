/*
 * Holds a knob's frames packed, renders each frame on its first request, and hands out unpacked
 * pictures through two most-recently-drawn lists behind one mutex. getFrame and frameAtPixels
 * clamp the index and take the lock. unpacked then finds a cached picture, or renders, packs and
 * unpacks the frame. frameAtPixels also keeps resized copies and drops the oldest once their bytes
 * pass a budget. tintedGreyCodec packs a tinted grey picture as green and alpha alone.
 */
#include "look/KnobFrames.h"

#include "look/FilteredImage.h"

namespace kelvane
{
namespace
{
// Enough unpacked frames for every knob on the panel and a knob being turned.
constexpr size_t recentFrames = 16;
// Room for every graphite knob of two editors at their largest scale, a knob
// being turned, and the time knob of each.
constexpr size_t copyBudget = 2 << 20;

size_t pictureBytes (const juce::Image& image)
{
    // Counts four bytes a pixel unless the image is single-channel; an invalid image counts zero.
    return image.isValid() ? (size_t) (image.getWidth() * image.getHeight() * (image.getFormat() == juce::Image::SingleChannel ? 1 : 4)) : 0;
}
} // namespace

KnobFrames::KnobFrames (int frameSize, Render renderIn, FrameCodec codecIn)
    : size (frameSize),
      render (std::move (renderIn)),
      codec (std::move (codecIn)),
      packed ((size_t) knobFrameCount),
      rendered ((size_t) knobFrameCount, false)
{
}

juce::Image KnobFrames::getFrame (int index) const
{
    index = std::clamp (index, 0, knobFrameCount - 1);
    const std::lock_guard<std::mutex> guard (lock);
    return unpacked (index);
}

juce::Image KnobFrames::unpacked (int index) const
{
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->first == index)
        {
            // Moving the hit to the front keeps the back of the list the least recently drawn,
            // which is the one pop_back drops.
            recent.splice (recent.begin(), recent, it);
            return it->second;
        }

    if (! rendered[(size_t) index])
    {
        // Rendering runs under the lock, so other threads asking for any frame wait for it.
        packed[(size_t) index] = codec.pack (render (index));
        rendered[(size_t) index] = true;
        // The last frame lets go of what the renderer holds (samples, relief).
        if (++renderedCount == knobFrameCount)
            render = nullptr;
    }

    // Always the unpacked frame, even just after rendering, so that a frame
    // shows the same pixels every time it is drawn.
    auto image = codec.unpack (packed[(size_t) index]);

    recent.emplace_front (index, image);
    if (recent.size() > recentFrames)
        recent.pop_back();
    return image;
}

void KnobFrames::waitForAllFrames() const
{
    for (int i = 0; i < knobFrameCount; ++i)
        getFrame (i);
}

juce::Image KnobFrames::frameAtPixels (int index, int pixels) const
{
    index = std::clamp (index, 0, knobFrameCount - 1);
    // Sizes below one become one. At the bank's own size the unpacked frame is used and no copy is
    // kept.
    pixels = std::max (pixels, 1);
    const std::lock_guard<std::mutex> guard (lock);
    if (pixels == size)
        return unpacked (index);

    for (auto it = copies.begin(); it != copies.end(); ++it)
        if (it->index == index && it->pixels == pixels)
        {
            copies.splice (copies.begin(), copies, it);
            return it->image;
        }

    auto copy = resizedTo (unpacked (index), pixels, pixels);
    copies.push_front ({ index, pixels, copy });
    copyBytes += pictureBytes (copy);
    // The size test keeps the newest copy even when it alone passes the budget.
    while (copyBytes > copyBudget && copies.size() > 1)
    {
        copyBytes -= pictureBytes (copies.back().image);
        copies.pop_back();
    }
    return copy;
}

size_t KnobFrames::memoryBytes (size_t rendererBytes) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // The renderer is counted only while it is held, that is, until every frame has been rendered
    // once.
    size_t bytes = render != nullptr ? rendererBytes : 0;
    for (const auto& frame : packed)
        bytes += frame.size();
    for (const auto& [index, image] : recent)
        bytes += pictureBytes (image);
    return bytes + copyBytes;
}

FrameCodec tintedGreyCodec (float redOfGreen, float blueOfGreen)
{
    FrameCodec codec;
    codec.pack = [] (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        std::vector<juce::uint8> bytes;
        bytes.reserve ((size_t) (2 * image.getWidth() * image.getHeight() + 2));
        // The side goes first as two little-endian bytes, from which unpack rebuilds a square
        // image.
        bytes.push_back ((juce::uint8) image.getWidth());
        bytes.push_back ((juce::uint8) (image.getWidth() >> 8));
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
                bytes.push_back (pixel->getGreen());
                bytes.push_back (pixel->getAlpha());
            }
        return bytes;
    };
    codec.unpack = [redOfGreen, blueOfGreen] (const std::vector<juce::uint8>& bytes)
    {
        // Only square pictures round-trip, because the height is never stored.
        const int side = bytes[0] | (bytes[1] << 8);
        juce::Image image (juce::Image::ARGB, side, side, false, juce::SoftwareImageType());
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        const auto* in = bytes.data() + 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x, in += 2)
            {
                // Premultiplied, like the green it comes from.
                const float green = in[0];
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
                // Red and blue come back as fixed fractions of green: green 200 with redOfGreen
                // 0.94 gives red lround (188.0) = 188.
                pixel->setARGB (in[1], (juce::uint8) std::lround (green * redOfGreen), in[0], (juce::uint8) std::lround (green * blueOfGreen));
            }
        return image;
    };
    return codec;
}
} // namespace kelvane

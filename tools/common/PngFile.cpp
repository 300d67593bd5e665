/*
 * Deletes the old file first, since JUCE's FileOutputStream appends to an existing file; returns
 * false when the stream cannot open or encoding fails.
 */
#include "PngFile.h"

bool writePngFile (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

#include "GalleryPage.h"

GalleryPage::GalleryPage (const char* nameIn, Render renderIn)
    : name (nameIn), render (std::move (renderIn))
{
    all().push_back (this);
}

std::vector<GalleryPage*>& GalleryPage::all()
{
    static std::vector<GalleryPage*> pages;
    return pages;
}

void GalleryPage::writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

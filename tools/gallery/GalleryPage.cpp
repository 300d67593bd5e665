/*
 * Pages register by constructing themselves: each constructor appends to a function-local static
 * list, which exists on first use and so is ready even when other files' global pages are built
 * before main; writePng throws on failure.
 */
#include "GalleryPage.h"

#include "PngFile.h"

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
    if (! writePngFile (image, file))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

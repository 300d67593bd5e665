#include "presets/SafeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvane
{
namespace
{
bool isRegularWithinLimit (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && (size_t) info.st_size <= maxTextBytes;
}

// Closes the descriptor when it goes out of scope, unless it was closed (and checked) already.
struct Descriptor
{
    explicit Descriptor (int fdIn) : fd (fdIn) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    bool close()
    {
        const auto result = ::close (std::exchange (fd, -1));
        return result == 0;
    }
    int fd;
};
} // namespace

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool isRegularFileWithinLimit (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && isRegularWithinLimit (info);
}

bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    // Checked before opening, since opening a device can itself have effects,
    // and again on the open file, which may have been swapped in between. A
    // FIFO opened without blocking reports itself instead of waiting for a writer.
    if (! isRegularFileWithinLimit (file))
        return false;

    Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! isRegularWithinLimit (info))
        return false;

    // One byte more than the limit shows a file that grew since.
    bytes.setSize (maxTextBytes + 1);
    size_t total = 0;
    while (total < bytes.getSize())
    {
        const auto got = ::read (in.fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += (size_t) got;
    }
    if (total > maxTextBytes)
        return false;
    bytes.setSize (total);
    return true;
}

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto bytes = text.toUTF8();
    const auto size = text.getNumBytesAsUTF8();
    if (size > maxTextBytes)
        return false;

    auto pattern = target.getParentDirectory().getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    Descriptor out (::mkstemp (pattern.data()));
    if (out.fd < 0)
        return false;

    const bool written = writeAll (out.fd, bytes.getAddress(), size) && ::fsync (out.fd) == 0
                         && ::fchmod (out.fd, 0644) == 0;
    if (! out.close() || ! written || ::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (pattern.c_str());
        return false;
    }
    return true;
}
} // namespace kelvane

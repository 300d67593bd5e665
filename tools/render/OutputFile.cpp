/*
 * Writes outputs so that a destination only ever receives a finished result. A regular file is
 * written to a hidden temporary beside it, then synced and renamed over it, keeping an existing
 * file's mode and owner. A non-regular destination, such as a pipe or device, or standard output,
 * is spooled to an unnamed temporary and copied out at commit. Named temporaries are recorded in
 * fixed slots so the signal handler can unlink them. The calls go openTemporary, writes to the
 * descriptor, then commit; an output that is not committed has its temporary discarded by the
 * destructor.
 */
#include "OutputFile.h"

#include "presets/SafeFiles.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Paths of the temporary files that exist right now, for the signal handler,
// which may only use what is async-signal-safe: fixed slots and unlink.
constexpr size_t maxTemporaries = 8;
// Fixed storage and atomic flags, so the handler reads no allocated memory.
std::array<std::array<char, PATH_MAX>, maxTemporaries> temporaryPaths {};
std::array<std::atomic<bool>, maxTemporaries> temporaryInUse {};

// Takes the first free slot. When all 8 slots are taken or the path is too long it returns -1, and
// that file is then not removed on a signal.
int registerTemporary (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    for (size_t i = 0; i < maxTemporaries; ++i)
        if (! temporaryInUse[i].load() && path.size() < PATH_MAX)
        {
            std::memcpy (temporaryPaths[i].data(), path.c_str(), path.size() + 1);
            temporaryInUse[i].store (true);
            return (int) i;
        }
    return -1;
}

void forgetTemporary (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    for (size_t i = 0; i < maxTemporaries; ++i)
        if (temporaryInUse[i].load() && path == temporaryPaths[i].data())
            temporaryInUse[i].store (false);
}

// After removing the temporaries it restores the default action and raises the signal again, so
// the process still ends the way that signal normally ends it.
extern "C" void removeTemporariesAndDie (int signalNumber)
{
    for (size_t i = 0; i < maxTemporaries; ++i)
        if (temporaryInUse[i].load())
            unlink (temporaryPaths[i].data());
    std::signal (signalNumber, SIG_DFL);
    raise (signalNumber);
}

std::string quoted (const juce::File& file)
{
    return "'" + file.getFullPathName().toStdString() + "'";
}

std::string systemError()
{
    return std::strerror (errno);
}

// Follows symbolic links to the file they lead to, which need not exist yet.
juce::File followLinks (juce::File file)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};
        // A path that does not exist or is not a link is where the walk stops, so a dangling link
        // yields the file it names.
        if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return file;
        std::array<char, PATH_MAX> link {};
        // readlink adds no terminating zero, so the returned length bounds the text. A relative
        // target is resolved against the link's own folder.
        const auto length = readlink (file.getFullPathName().toRawUTF8(), link.data(), link.size() - 1);
        if (length <= 0)
            return file;
        file = file.getParentDirectory().getChildFile (juce::String::fromUTF8 (link.data(), (int) length));
    }
    throw UsageError ("too many levels of symbolic links at " + quoted (file));
}

mode_t modeForNewFiles()
{
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 new
    // files get 0644.
    const auto mask = umask (0);
    umask (mask);
    return 0666 & ~mask;
}
} // namespace

void OutputFile::removeTemporariesOnSignals()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        std::signal (signalNumber, removeTemporariesAndDie);
    // A reader that goes away shows as a failed write, which is reported.
    std::signal (SIGPIPE, SIG_IGN);
}

OutputFile::OutputFile (const AudioPath& path, const char* roleIn) : role (roleIn)
{
    if (path.standardStream)
    {
        stream = standardOutput = true;
        return;
    }

    // The extension comes from the path as given, before links are followed.
    givenExtension = path.file.getFileExtension().toLowerCase();
    destination = followLinks (path.file);
    const auto name = quoted (destination);

    struct stat info {};
    exists = stat (destination.getFullPathName().toRawUTF8(), &info) == 0;
    if (exists)
    {
        // Device and inode identify the file, so sameFileAs can tell when two paths reach the same
        // file.
        identity = std::pair (info.st_dev, info.st_ino);
        if (S_ISDIR (info.st_mode))
            throw UsageError (std::string ("cannot write ") + role + " " + name + ": it is a folder");
        // An existing non-regular destination is written to directly at commit, so its folder need
        // not allow creating or renaming.
        stream = ! S_ISREG (info.st_mode);
        if (access (destination.getFullPathName().toRawUTF8(), W_OK) != 0)
            throw UsageError (std::string ("cannot write ") + role + " " + name + ": " + systemError());
        if (stream)
            return;
    }

    const auto folder = destination.getParentDirectory();
    if (! folder.isDirectory())
        throw UsageError (std::string ("cannot write ") + role + " " + name + ": its folder does not exist");
    // Creating the temporary and renaming it need write and search access to the folder.
    if (access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        throw UsageError (std::string ("cannot write ") + role + " " + name + ": its folder cannot be written ("
                          + systemError() + ")");
}

OutputFile::~OutputFile()
{
    discardTemporary();
}

juce::String OutputFile::describe() const
{
    return standardOutput ? juce::String ("standard output") : destination.getFullPathName();
}

bool OutputFile::sameFileAs (const OutputFile& other) const
{
    // Standard output matches only standard output.
    if (standardOutput || other.standardOutput)
        return standardOutput && other.standardOutput;
    if (identity.has_value() && other.identity.has_value())
        return identity == other.identity;
    // When either file did not exist at construction, the resolved paths are compared.
    return destination == other.destination;
}

bool OutputFile::sameFileAs (const juce::File& existing) const
{
    struct stat info {};
    // Gives false for standard output, for a destination that did not exist, and when the other
    // file cannot be examined.
    if (standardOutput || ! identity.has_value() || stat (existing.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return identity == std::pair (info.st_dev, info.st_ino);
}

int OutputFile::openTemporary()
{
    // A second call drops the first temporary, so writing starts again from an empty file.
    discardTemporary();

    // A stream is filled only when the result is complete, so the result is
    // first spooled into a file that has no name and cannot be left behind.
    const auto folder = stream ? juce::File::getSpecialLocation (juce::File::tempDirectory) : destination.getParentDirectory();
    const auto pattern = folder.getChildFile ("." + (stream ? juce::String ("kelvane-render") : destination.getFileName())
                                              + ".XXXXXX").getFullPathName().toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back (0);

    // mkstemp replaces the six X characters and creates the file for this process alone. The
    // leading dot hides it in listings.
    descriptor = mkstemp (path.data());
    if (descriptor < 0)
        throw RenderError (std::string ("cannot create a temporary file for ") + role + " " + quoted (destination) + ": "
                           + systemError());
    const auto file = juce::File (juce::String::fromUTF8 (path.data()));
    if (stream)
        unlink (path.data());
    else
    {
        temporary = file;
        registerTemporary (temporary);
    }
    return descriptor;
}

void OutputFile::commit()
{
    jassert (descriptor >= 0);
    if (stream)
    {
        copyTemporaryToStream();
        discardTemporary();
        return;
    }

    struct stat info {};
    // An existing destination keeps its mode; a new one gets the default that the umask allows.
    const auto keep = exists && stat (destination.getFullPathName().toRawUTF8(), &info) == 0;
    if (fchmod (descriptor, keep ? info.st_mode & 07777 : modeForNewFiles()) != 0)
        throw RenderError (std::string ("cannot set the mode of ") + role + " " + quoted (destination) + ": " + systemError());
    if (keep && (info.st_uid != geteuid() || info.st_gid != getegid()))
        [[maybe_unused]] const auto ignored = fchown (descriptor, info.st_uid, info.st_gid); // allowed for root only

    // The sync comes before the rename, so the name never points at a file whose data is not yet
    // on disk.
    if (fsync (descriptor) != 0 || rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        throw RenderError (std::string ("cannot write ") + role + " " + quoted (destination) + ": " + systemError());

    // The temporary is cleared before discardTemporary, so the renamed result is not unlinked;
    // only the descriptor is closed.
    forgetTemporary (temporary);
    temporary = juce::File();
    discardTemporary();
}

void OutputFile::copyTemporaryToStream()
{
    // The stream is opened without creating or truncating it.
    const auto target = standardOutput ? STDOUT_FILENO : open (destination.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    if (target < 0)
        throw RenderError (std::string ("cannot open ") + role + " " + describe().toStdString() + ": " + systemError());

    std::vector<char> buffer (1 << 16);
    // Writing left the offset at the end, so the spool is rewound before it is read back.
    bool ok = lseek (descriptor, 0, SEEK_SET) == 0;
    while (ok)
    {
        const auto got = read (descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        ok = kelvane::writeAll (target, buffer.data(), (size_t) got);
    }
    // errno is read before close can change it.
    const auto error = systemError();
    if (! standardOutput)
        close (target);
    if (! ok)
        throw RenderError (std::string ("cannot write ") + role + " " + describe().toStdString() + ": " + error);
}

void OutputFile::discardTemporary()
{
    if (temporary != juce::File())
    {
        unlink (temporary.getFullPathName().toRawUTF8());
        forgetTemporary (temporary);
        temporary = juce::File();
    }
    if (descriptor >= 0)
        close (descriptor);
    descriptor = -1;
}

// Writes the whole block through a temporary and commits it, so the destination only ever sees the
// complete data.
void writeWholeFile (OutputFile& output, const juce::MemoryBlock& data)
{
    const auto descriptor = output.openTemporary();
    if (! kelvane::writeAll (descriptor, static_cast<const char*> (data.getData()), data.getSize()))
        throw RenderError ("cannot write " + output.describe().toStdString() + ": " + systemError());
    output.commit();
}

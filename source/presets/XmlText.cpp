/*
 * Turns bytes from outside into an XML element, but only after they pass two checks: strict UTF-8,
 * then one linear scan for well-formedness with nesting limited to a fixed depth. Only text that
 * passes both reaches juce::parseXML. parseXmlFile reads the file with readRegularFile and drops a
 * byte-order mark. parseXmlChunk strips an 8-byte header (magic, then the little-endian text
 * length). Both then go through parseXmlText, which returns null when any check fails. Inside the
 * checker, helpers move the shared cursor `p`; `fail()` sets a flag that stops every loop.
 */
#include "presets/XmlText.h"
#include "presets/SafeFiles.h"

#include <array>
#include <cstring>
#include <string_view>

namespace kelvane
{
namespace
{
// Text from outside is vetted in one linear pass before the framework's parser
// sees it: that parser loops forever, or recurses without bound, on some
// malformed or deeply nested text. Anything well-formed (without a document
// type declaration, which neither chunks nor presets use) passes unchanged.
class WellFormedXml
{
public:
    // This also fixes the size of `open`. The 33rd nested open tag fails.
    static constexpr int maxDepth = 32;

    explicit WellFormedXml (const char* textIn, size_t lengthIn) : text (textIn), end (textIn + lengthIn) {}

    bool check()
    {
        if ((size_t) (end - text) > maxTextBytes)
            return false;

        // The prolog may hold white space, comments and instructions. After it, the root must be
        // an element, so stray text fails in openTag.
        skipMisc();
        if (! openTag())
            return false;

        // Depth returns to 0 only when the root's close tag is read.
        while (depth > 0 && ! failed)
        {
            if (p >= end)
                return false;
            if (*p == '&')
                reference();
            else if (*p != '<')
                character();
            else if (startsWith ("</"))
                closeTag();
            else if (startsWith ("<?"))
                fail(); // allowed by XML, but the framework's parser may never return from one inside an element
            else if (startsWith ("<!--") || startsWith ("<![CDATA["))
                markup();
            else
                openTag();
        }

        skipMisc();
        // Anything after the root other than white space, comments or instructions leaves `p`
        // short of `end`.
        return ! failed && p == end;
    }

private:
    // "<name attributes" then "/>", or ">" which opens the element.
    bool openTag()
    {
        // Taken before `take ('<')` so that it points at the first character of the name.
        const auto nameStart = p + 1;
        if (! take ('<') || ! name())
            return fail();
        const std::string_view tagName (nameStart, (size_t) (p - nameStart));

        // Each attribute needs white space before it. In `<a x="1"y="2">` the `y` fails at `take
        // ('>')`.
        while (whitespace())
            if (isNameStart() && ! (name() && equals() && quoted()))
                return false;

        // A self-closing tag leaves the depth unchanged.
        if (take ('/'))
            return take ('>') || fail();

        if (! take ('>') || depth == maxDepth)
            return fail();

        // These views point into the input text, which outlives the checker because the checker is
        // used only inside `check()`.
        open[(size_t) depth++] = tagName;
        return true;
    }

    bool closeTag()
    {
        // The caller has already matched "</".
        p += 2;
        const auto nameStart = p;
        if (! name())
            return false;
        const std::string_view tagName (nameStart, (size_t) (p - nameStart));
        whitespace();
        // The depth is at least 1 here because of the loop condition. `<a></b>` fails on the name
        // comparison.
        if (! take ('>') || tagName != open[(size_t) --depth])
            return fail();
        return true;
    }

    bool markup()
    {
        if (startsWith ("<!--"))
            return skipPast (4, "-->");
        if (startsWith ("<?"))
        {
            // The declaration may only open the text; the framework's parser
            // never returns from one anywhere else.
            const bool declaration = (size_t) (end - p) >= 5 && juce::String (p + 2, 3).equalsIgnoreCase ("xml");
            // `<?xml` is accepted only at the very first byte. After leading white space or a
            // comment it fails.
            if (declaration && p != text)
                return fail();
            return skipPast (2, "?>");
        }
        // This is a CDATA section: skip the 9-byte opener, then search for "]]>".
        return skipPast (9, "]]>");
    }

    void skipMisc()
    {
        while (! failed)
        {
            whitespace();
            if (startsWith ("<!--") || startsWith ("<?"))
                markup();
            else
                return;
        }
    }

    bool quoted()
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return fail();

        const auto quote = *p++;
        // A '<' inside a value fails, and references are checked as in text.
        while (p < end && *p != quote)
        {
            if (*p == '<')
                return fail();
            if (*p != '&')
                character();
            else if (! reference())
                return false;
        }
        return take (quote) || fail();
    }

    bool reference()
    {
        ++p; // '&'
        if (take ('#'))
        {
            const bool hex = take ('x');
            const auto first = p;
            while (p < end && (std::isdigit ((unsigned char) *p) || (hex && std::isxdigit ((unsigned char) *p))))
                ++p;
            // A numeric reference needs 1 to 8 digits and ';'. Hex needs a lowercase 'x', so
            // "&#X41;" fails. The value's range is not tested.
            return p > first && p - first <= 8 && take (';') ? true : fail();
        }
        // Any syntactically valid name passes as an entity, for example "&amp;" or "&foo;".
        return name() && (take (';') || fail());
    }

    // Control characters other than white space are not allowed in XML text.
    void character()
    {
        // Bytes of 0x80 and above pass here because isStrictUtf8 has already vetted them.
        const auto c = (unsigned char) *p++;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            fail();
    }

    bool equals()
    {
        whitespace();
        if (! take ('='))
            return fail();
        whitespace();
        return true;
    }

    bool name()
    {
        if (! isNameStart())
            return fail();
        while (p < end && (isNameStart() || std::isdigit ((unsigned char) *p) || *p == '-' || *p == '.'))
            ++p;
        return true;
    }

    bool isNameStart() const
    {
        if (p >= end)
            return false;
        const auto c = (unsigned char) *p;
        return std::isalpha (c) || c == '_' || c == ':' || c >= 0x80;
    }

    bool whitespace()
    {
        const auto start = p;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p > start;
    }

    bool skipPast (size_t openerLength, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        // Scans forward one byte at a time. "<!--x-->" skips 4 bytes, then finds "-->" at the 'x'
        // plus one.
        for (p += openerLength; p + length <= end; ++p)
            if (std::memcmp (p, terminator, length) == 0)
            {
                p += length;
                return true;
            }
        return fail();
    }

    bool startsWith (const char* prefix) const
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    // Does not set `failed`, which is why callers add `|| fail()` when a missing character is an
    // error.
    bool take (char c)
    {
        if (p < end && *p == c)
        {
            ++p;
            return true;
        }
        return false;
    }

    bool fail()
    {
        failed = true;
        return false;
    }

    const char* text;
    const char* end;
    const char* p = text;
    bool failed = false;
    int depth = 0;
    std::array<std::string_view, maxDepth> open;
};
} // namespace

// Examples: C0 80 decodes to 0, below the minimum of 0x80, so it fails. ED A0 80 gives 0xD800, a
// surrogate. F4 90 80 80 gives 0x110000. Lead bytes 80–BF and F8–FF fall to the final else and
// fail.
bool isStrictUtf8 (const char* text, size_t numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text);
    const auto* end = p + numBytes;
    while (p < end)
    {
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        int extra = 0;
        juce::uint32 code = 0, minimum = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, code = lead & 0x1fu, minimum = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, code = lead & 0x0fu, minimum = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, code = lead & 0x07u, minimum = 0x10000;
        else
            return false;

        // A sequence cut short by the end of the text fails.
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3fu);
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);
    if (text == nullptr)
        return {};

    // A chunk's text may end at its zero terminator rather than at its length.
    const auto length = std::find (text, text + numBytes, '\0') - text;
    // The UTF-8 check runs first, so the scanner only sees decodable text. The scanner rejects
    // lengths over maxTextBytes, which keeps the int cast below in range.
    if (! isStrictUtf8 (text, (size_t) length) || ! WellFormedXml (text, (size_t) length).check())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, bytes))
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    // Without this, the scanner would fail on the three mark bytes, which are neither white space
    // nor '<'.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
        text += 3, size -= 3;

    return parseXmlText (text, size);
}

std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, int sizeInBytes)
{
    // More than 8 bytes are needed: 4 for the magic, 4 for the length, and at least one byte of
    // text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateChunkMagic)
        return {};

    // A stored length above INT_MAX turns negative here and is refused.
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    // A declared length longer than the chunk is cut to what is there. For example, a 100-byte
    // chunk claiming 200 bytes gives 92.
    return parseXmlText (juce::addBytesToPointer (data, 8), (size_t) std::min (sizeInBytes - 8, textLength));
}
} // namespace kelvane

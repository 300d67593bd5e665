#include "presets/XmlText.h"

namespace kelvane
{
std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);
    const auto length = (int) std::min (numBytes, (size_t) std::numeric_limits<int>::max());
    if (text == nullptr || ! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, length));
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
        text += 3, size -= 3;

    return parseXmlText (text, size);
}

std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    return parseXmlText (juce::addBytesToPointer (data, 8), (size_t) std::min (sizeInBytes - 8, textLength));
}
} // namespace kelvane

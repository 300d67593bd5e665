#pragma once

#include <juce_graphics/juce_graphics.h>

// The skin's named colours. Painters use these by name or spell out literal
// ARGB values where a colour belongs to one picture only.
namespace kelvane::palette
{
inline const juce::Colour background    { 0xff0f1011 };
inline const juce::Colour well          { 0xff0a0b0c };
inline const juce::Colour surface       { 0xff141517 };
inline const juce::Colour surfaceMid    { 0xff191b1d };
inline const juce::Colour surfaceRaised { 0xff202225 };
inline const juce::Colour panel         { 0xff1b1e20 };
inline const juce::Colour outline       { 0xff2a2d30 };
inline const juce::Colour pressedTop    { 0xff0c0d0e };
inline const juce::Colour pressedBottom { 0xff101112 };
inline const juce::Colour divider       { 0xff070808 };
inline const juce::Colour textPrimary   { 0xffe8eaec };
inline const juce::Colour textMuted     { 0xff979d9f };
inline const juce::Colour textDim       { 0xff6b7176 };
inline const juce::Colour accent        { 0xffe9a13b };
inline const juce::Colour accentDeep    { 0xffb98a38 };
inline const juce::Colour accentBright  { 0xffffc96a };
inline const juce::Colour signalGreen   { 0xff4cbb6c };
} // namespace kelvane::palette

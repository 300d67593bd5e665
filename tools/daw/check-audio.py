#!/usr/bin/env python3
"""Checks what Kelvane's DAW check got back from the host.

  check-audio.py echo WAV MIX FEEDBACK DELAY_MS
      The file starts with the check impulse (0.5 on both channels) through Kelvane
      at that mix and feedback with that delay: the dry impulse at the first sample,
      scaled by the equal-power mix, the first echo one delay later at the wet gain,
      the second two delays later, scaled again by the feedback.

  check-audio.py lv2-state STATE_TTL PARAMETER
      Prints the value of a parameter in the plug-in state a host saved for the LV2
      plug-in (the wrapper stores Kelvane's state chunk as text in the framework's
      base-64 form).
"""
import math
import re
import sys
import wave
import xml.etree.ElementTree as ElementTree

IMPULSE = 0.5
TOLERANCE_DB = 0.5  # the filter's 20 Hz high-pass and 16-bit samples
SILENT = 0.002


def channels(path):
    with wave.open(path) as w:
        width, count, frames = w.getsampwidth(), w.getnchannels(), w.getnframes()
        raw = w.readframes(frames)
        rate = w.getframerate()
    scale = float(2 ** (8 * width - 1))
    samples = [int.from_bytes(raw[i:i + width], 'little', signed=True) / scale for i in range(0, len(raw), width)]
    return rate, [samples[c::count] for c in range(count)]


def check_echo(path, mix, feedback, delay_ms):
    rate, signal = channels(path)
    delay = round(delay_ms * rate / 1000)
    dry, wet = math.cos(mix * math.pi / 2), math.sin(mix * math.pi / 2)
    expected = {0: IMPULSE * dry, delay: IMPULSE * wet, 2 * delay: IMPULSE * wet * feedback}
    failures = []
    for number, samples in enumerate(signal, 1):
        for at, level in expected.items():
            got = abs(samples[at])
            if level < SILENT:
                ok = got < SILENT
            else:
                ok = got > 0 and abs(20 * math.log10(got / level)) <= TOLERANCE_DB
            print(f"channel {number} at {1000 * at / rate:7.1f} ms: {got:.4f} (expected {level:.4f})" + ("" if ok else "  WRONG"))
            if not ok:
                failures.append(at)
        # Nothing else before the second echo: the echoes are where they belong.
        strays = [i for i in range(2 * delay + 1) if i not in expected and abs(samples[i]) > 0.01]
        if strays:
            print(f"channel {number}: unexpected signal at {1000 * strays[0] / rate:.1f} ms: {samples[strays[0]]:.4f}")
            failures.append(strays[0])
    return not failures


def juce_base64(text):
    size, _, body = text.partition('.')
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    data = bytearray(int(size))
    for index, char in enumerate(body):
        value = alphabet.index(char)
        for bit in range(6):
            position = index * 6 + bit
            if value >> bit & 1 and position < len(data) * 8:
                data[position // 8] |= 1 << (position % 8)
    return bytes(data)


def lv2_state_value(path, parameter):
    text = open(path, encoding='utf-8').read()
    encoded = re.search(r':StateString>\s+"([^"]+)"', text).group(1)
    chunk = juce_base64(encoded)
    length = int.from_bytes(chunk[4:8], 'little')
    tree = ElementTree.fromstring(chunk[8:8 + length].decode('utf-8'))
    return next(p.get('value') for p in tree.iter('PARAM') if p.get('id') == parameter)


if __name__ == '__main__':
    if len(sys.argv) == 6 and sys.argv[1] == 'echo':
        sys.exit(0 if check_echo(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])) else 1)
    if len(sys.argv) == 4 and sys.argv[1] == 'lv2-state':
        print(lv2_state_value(sys.argv[2], sys.argv[3]))
        sys.exit(0)
    sys.exit(__doc__)

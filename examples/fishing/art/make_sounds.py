#!/usr/bin/env python3
"""Writes the fishing demo's sounds: the lobby's looping music and the buttons' click.

    python3 examples/fishing/art/make_sounds.py [CONTENT_DIR]

CONTENT_DIR defaults to the demo's content folder. The same run gives the same bytes.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def write_wav(path, samples):
    """Mono 16-bit PCM from floats in -1..1."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples))


def note_hz(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


def lobby_music():
    """Four bars of a calm arpeggio over soft chords; 4 s, so the loop point falls on a bar line."""
    beat = 0.25
    # A minor, F, C, G: the arpeggio's notes in semitones from A4.
    bars = [(-12, -5, 0, 3), (-16, -9, -4, 0), (-21, -14, -9, -5), (-14, -7, -2, 2)]
    length = int(RATE * beat * 16)
    out = [0.0] * length
    for bar, chord in enumerate(bars):
        for step in range(4):
            start = int(RATE * beat * (bar * 4 + step))
            hz = note_hz(chord[step] + 12)
            for i in range(int(RATE * beat * 1.5)):
                if start + i >= length:
                    break
                t = i / RATE
                envelope = math.exp(-t * 5.0) * min(1.0, t * 200.0)
                out[start + i] += 0.22 * envelope * math.sin(2 * math.pi * hz * t)
        pad_start = int(RATE * beat * bar * 4)
        for i in range(int(RATE * beat * 4)):
            t = i / RATE
            # Fades in and out within the bar, so bars (and the loop) join without a click.
            swell = math.sin(math.pi * i / (RATE * beat * 4))
            out[pad_start + i] += 0.06 * swell * sum(math.sin(2 * math.pi * note_hz(n) * t) for n in chord[:3])
    return out


def click():
    """A short bright tick, 60 ms."""
    n = int(RATE * 0.06)
    return [0.6 * math.exp(-i / RATE * 90.0) * math.sin(2 * math.pi * 1800.0 * i / RATE) for i in range(n)]


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    write_wav(os.path.join(content, "Music", "bgm_lobby", "bgm_lobby.wav"), lobby_music())
    write_wav(os.path.join(content, "Music", "sfx_ui_button_in", "sfx_ui_button_in.wav"), click())


if __name__ == "__main__":
    main()

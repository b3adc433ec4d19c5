#!/usr/bin/env python3
"""Writes the room scene's content of the fishing demo into examples/fishing/content/ (Scene, Creatures, Fx, Dragon).

Run from anywhere: python3 examples/fishing/art/scene_art.py, then pack the content. Nothing here is drawn anew:
the sea, the sand, the gun, the shot and the lightning are the fish scene example's (drawn by its art script's
functions), the creature and the dragon are the animation example's (drawn by its art scripts), and the meshes,
materials, clips, controller and skeletons those examples keep beside their art are read from their content
folders. Only the two sounds (a shot and a catch) are made here, as 16-bit mono WAV files.
"""
import math
import os
import shutil
import struct
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
EXAMPLES = os.path.join(HERE, "..", "..")
FISHSCENE = os.path.join(EXAMPLES, "fishscene")
ANIMATION = os.path.join(EXAMPLES, "animation")
sys.path.insert(0, os.path.join(ANIMATION, "art"))
from script_loader import load_script  # noqa: E402  (other examples' art scripts, loaded by path)
RATE = 22050


def copy(src_folder, names, dst_folder):
    os.makedirs(dst_folder, exist_ok=True)
    for name in names:
        shutil.copyfile(os.path.join(src_folder, name), os.path.join(dst_folder, name))


def sea_and_gun(fish_art):
    scene = os.path.join(CONTENT, "Scene")
    for name, w, h, pixel in (("Water", 240, 400, fish_art.sea), ("Sand", 64, 64, fish_art.sand),
                              ("Turret", 100, 60, fish_art.turret), ("Barrel", 20, 70, fish_art.barrel),
                              ("Cog", 40, 40, fish_art.cog), ("Shot", 24, 24, fish_art.shot)):
        fish_art.save(os.path.join(scene, name + ".png"), w, h, pixel)
    copy(os.path.join(FISHSCENE, "content", "Sea"),
         ["Water.mat.json", "Sand.mat.json", "Panel.mesh.json", "Seabed.terrain.json", "Barrel.sprites.json"], scene)


def lightning(fish_art):
    fx = os.path.join(CONTENT, "Fx", "Lightning")
    fish_art.save(os.path.join(fx, "Bolt.png"), 32, 80, fish_art.bolt)
    fish_art.save(os.path.join(fx, "Glow.png"), 32, 32, fish_art.glow)
    copy(os.path.join(FISHSCENE, "content", "Fx", "Lightning"),
         ["Ball.mesh.json", "Strip.mesh.json", "Bolt.mat.json", "Glow.mat.json", "Lightning.template.json"], fx)


def creature():
    art = load_script(os.path.join(ANIMATION, "art", "make_art.py"), "fishing_animation_art")
    art.CREATURE = os.path.join(CONTENT, "Creatures")
    art.main()
    src = os.path.join(ANIMATION, "content", "Creature")
    copy(src, sorted(n for n in os.listdir(src) if n.endswith((".anim.json", ".controller.json", ".sprites.json",
                                                               ".mesh.json", ".mat.json"))), art.CREATURE)


def dragon():
    figure_art = load_script(os.path.join(ANIMATION, "art", "make_figure_art.py"), "fishing_figure_art")
    with tempfile.TemporaryDirectory() as scratch:
        figure_art.CONTENT = scratch
        figure_art.main()
        copy(os.path.join(scratch, "Dragon"), ["Dragon.png"], os.path.join(CONTENT, "Dragon"))
    copy(os.path.join(ANIMATION, "content", "Dragon"),
         ["Dragon.sprites.json", "Dragon.skeleton.json", "GunPlate.skeleton.json", "Dragon.template.json"],
         os.path.join(CONTENT, "Dragon"))


def write_wav(path, seconds, sample):
    """sample(t) -> -1..1 at t seconds."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, sample(i / RATE))) * 32000))
                      for i in range(int(seconds * RATE)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def sounds():
    # The shot: a falling chirp that dies away in a tenth of a second.
    write_wav(os.path.join(CONTENT, "Fx", "SfxShot", "SfxShot.wav"), 0.12,
              lambda t: 0.6 * math.exp(-30 * t) * math.sin(2 * math.pi * (900 - 2500 * t) * t))
    # The catch: three rising notes, a coin's ring.
    notes = (880.0, 1108.7, 1318.5)

    def ring(t):
        n = min(int(t / 0.09), len(notes) - 1)
        local = t - n * 0.09
        return 0.5 * math.exp(-8 * local) * math.sin(2 * math.pi * notes[n] * local)
    write_wav(os.path.join(CONTENT, "Fx", "SfxCatch", "SfxCatch.wav"), 0.45, ring)


def main():
    fish_art = load_script(os.path.join(FISHSCENE, "art", "make_art.py"), "fishing_fishscene_art")
    sea_and_gun(fish_art)
    lightning(fish_art)
    creature()
    dragon()
    sounds()


if __name__ == "__main__":
    sys.exit(main())

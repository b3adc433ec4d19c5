#!/usr/bin/env python3
"""Writes the fish scene's model creature, an eel, as a glTF 2.0 file (Eel.gltf and its buffer Eel.bin) into
examples/fishscene/content/Eel/, the way an artist's tool exports a skinned, animated model.

Run from anywhere: python3 examples/fishscene/art/make_model.py (make_art.py draws its skin, EelSkin.png), then
pack the content. The output is byte-stable: the same script writes the same bytes. A folder given as the one
argument is written instead (to compare with the committed files).

The eel lies along x with its nose at +x and faces -z (towards the fish scene's camera; the importer mirrors x,
so in the engine the nose points to -x like the other creatures). Its body is a strip of 14 columns by 3 rows
(top edge, middle line, bottom edge) bent by a chain of three joints, Spine0 (behind the head) -> Spine1 ->
Spine2, each vertex weighted between the two joints around it. One animation, "Sway", turns the joints about
z in a travelling wave, a loop of 1.2 s.
"""
import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "Eel")

COLUMNS = 14
NOSE, TAIL = 1.3, -1.3
JOINT_X = (1.1, 0.2, -0.7)  # world x of Spine0, Spine1, Spine2
SWAY_SECONDS = 1.2
SWAY_KEYS = 13  # 0, 0.1, ... 1.2 s; the last key repeats the first so the loop is seamless
SWAY_DEGREES = (6.0, 12.0, 16.0)  # per joint; each lags the one before by SWAY_LAG radians
SWAY_LAG = 0.9

# glTF constants.
FLOAT, UNSIGNED_BYTE, UNSIGNED_SHORT = 5126, 5121, 5123
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
TRIANGLES, LINEAR, LINEAR_MIPMAP_LINEAR, CLAMP_TO_EDGE = 4, 9729, 9987, 33071


def half_height(s):
    """Half the body's height at s (0 at the nose, 1 at the tail tip): a rounded head, tapering to the tail."""
    return 0.27 * min(1.0, (s + 0.04) / 0.16) ** 0.5 * (1.0 - 0.85 * s)


def weights_at(x):
    """The two joints (indices into the skin's joints) bending a vertex at x, and their weights."""
    if x >= JOINT_X[0]:
        return (0, 1), (1.0, 0.0)
    for j in range(len(JOINT_X) - 1):
        a, b = JOINT_X[j], JOINT_X[j + 1]
        if x >= b:
            t = (a - x) / (a - b)
            return (j, j + 1), (1.0 - t, t)
    last = len(JOINT_X) - 1
    return (last, 0), (1.0, 0.0)


def body():
    positions, uvs, joints, weights = [], [], [], []
    for c in range(COLUMNS):
        s = c / (COLUMNS - 1)
        x = NOSE + (TAIL - NOSE) * s
        h = half_height(s)
        (j0, j1), (w0, w1) = weights_at(x)
        for row, y in enumerate((h, 0.0, -h)):
            positions.append((x, y, 0.0))
            uvs.append((s, row / 2))  # glTF's v runs down the image: the back is the image's top row
            joints.append((j0, j1, 0, 0))
            weights.append((w0, w1, 0.0, 0.0))
    indices = []
    for c in range(COLUMNS - 1):
        for r in range(2):
            a, b = c * 3 + r, (c + 1) * 3 + r  # a quad a, b, b + 1, a + 1
            for tri in ((a, b, b + 1), (a, b + 1, a + 1)):
                indices.extend(facing_minus_z(positions, tri))
    return positions, uvs, joints, weights, indices


def facing_minus_z(positions, tri):
    """The triangle wound counter-clockwise as seen from -z."""
    (ax, ay, _), (bx, by, _), (cx, cy, _) = (positions[i] for i in tri)
    z = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    return tri if z < 0 else (tri[0], tri[2], tri[1])


def sway():
    times = [SWAY_SECONDS * k / (SWAY_KEYS - 1) for k in range(SWAY_KEYS)]
    rotations = []
    for j, degrees in enumerate(SWAY_DEGREES):
        keys = []
        for t in times:
            angle = math.radians(degrees) * math.sin(2 * math.pi * t / SWAY_SECONDS - j * SWAY_LAG)
            keys.append((0.0, 0.0, math.sin(angle / 2), math.cos(angle / 2)))
        rotations.append(keys)
    return times, rotations


class Buffer:
    """The binary buffer with its bufferViews and accessors, one view per accessor, each 4-byte aligned."""

    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def add(self, fmt, rows, component, kind, target=None, bounds=False):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt, *(row if isinstance(row, tuple) else (row,)))
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(rows), "type": kind}
        if bounds:
            columns = list(zip(*(row if isinstance(row, tuple) else (row,) for row in rows)))
            # Rounded to what a float holds, so the bounds match the stored values.
            accessor["min"] = [struct.unpack("<f", struct.pack("<f", min(c)))[0] for c in columns]
            accessor["max"] = [struct.unpack("<f", struct.pack("<f", max(c)))[0] for c in columns]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def inverse_bind(x):
    """The inverse of a joint's bind placement, a move by (x, 0, 0): column-major."""
    return (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, -x, 0.0, 0.0, 1.0)


def main(out):
    positions, uvs, joints, weights, indices = body()
    times, rotations = sway()
    buf = Buffer()
    position = buf.add("3f", positions, FLOAT, "VEC3", ARRAY_BUFFER, bounds=True)
    normal = buf.add("3f", [(0.0, 0.0, -1.0)] * len(positions), FLOAT, "VEC3", ARRAY_BUFFER)
    uv = buf.add("2f", uvs, FLOAT, "VEC2", ARRAY_BUFFER)
    joint = buf.add("4B", joints, UNSIGNED_BYTE, "VEC4", ARRAY_BUFFER)
    weight = buf.add("4f", weights, FLOAT, "VEC4", ARRAY_BUFFER)
    index = buf.add("H", indices, UNSIGNED_SHORT, "SCALAR", ELEMENT_ARRAY_BUFFER, bounds=True)
    binds = buf.add("16f", [inverse_bind(x) for x in JOINT_X], FLOAT, "MAT4")
    time = buf.add("f", times, FLOAT, "SCALAR", bounds=True)
    turns = [buf.add("4f", keys, FLOAT, "VEC4") for keys in rotations]
    while len(buf.data) % 4:
        buf.data.append(0)

    # Joint nodes 2, 3, 4 in a chain, each placed relative to its parent.
    spine = []
    for j, x in enumerate(JOINT_X):
        node = {"name": "Spine%d" % j, "translation": [round(x - (JOINT_X[j - 1] if j else 0.0), 6), 0.0, 0.0]}
        if j + 1 < len(JOINT_X):
            node["children"] = [3 + j]
        spine.append(node)

    doc = {
        "asset": {"version": "2.0", "generator": "Lumbera fish scene make_model.py"},
        "scene": 0,
        "scenes": [{"name": "Scene", "nodes": [0]}],
        "nodes": [{"name": "Eel", "children": [1, 2]}, {"name": "Body", "mesh": 0, "skin": 0}] + spine,
        "skins": [{"name": "EelRig", "joints": [2, 3, 4], "skeleton": 2, "inverseBindMatrices": binds}],
        "meshes": [{"name": "Body", "primitives": [{
            "attributes": {"POSITION": position, "NORMAL": normal, "TEXCOORD_0": uv, "JOINTS_0": joint,
                           "WEIGHTS_0": weight},
            "indices": index, "material": 0, "mode": TRIANGLES}]}],
        "materials": [{"name": "EelSkin", "doubleSided": True, "pbrMetallicRoughness": {
            "baseColorFactor": [1.0, 1.0, 1.0, 1.0], "baseColorTexture": {"index": 0},
            "metallicFactor": 0.0, "roughnessFactor": 1.0}}],
        "textures": [{"sampler": 0, "source": 0}],
        "images": [{"name": "EelSkin", "uri": "EelSkin.png"}],
        "samplers": [{"magFilter": LINEAR, "minFilter": LINEAR_MIPMAP_LINEAR, "wrapS": CLAMP_TO_EDGE,
                      "wrapT": CLAMP_TO_EDGE}],
        "animations": [{"name": "Sway",
                        "channels": [{"sampler": j, "target": {"node": 2 + j, "path": "rotation"}}
                                     for j in range(len(JOINT_X))],
                        "samplers": [{"input": time, "output": turns[j], "interpolation": "LINEAR"}
                                     for j in range(len(JOINT_X))]}],
        "buffers": [{"uri": "Eel.bin", "byteLength": len(buf.data)}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "Eel.bin"), "wb") as f:
        f.write(bytes(buf.data))
    with open(os.path.join(out, "Eel.gltf"), "w", newline="\n") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else OUT)

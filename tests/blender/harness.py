"""What the add-on's Blender tests share: the add-on installed from its zip
into the test's own Blender user folder, a copy of the demo game folder, a
clean scene per test and a unittest run whose result is Blender's exit code."""

import os
import shutil
import sys
import unittest

import bpy
import numpy as np

WORK = os.environ["VESTREL_TEST_WORK"]
DEMO = os.environ["VESTREL_DEMO_DIR"]
ADDON = "vestrel_kor"


def install_addon():
    bpy.ops.preferences.addon_install(filepath=os.environ["VESTREL_ADDON_ZIP"], overwrite=True)
    bpy.ops.preferences.addon_enable(module=ADDON)


def vestrel():
    """The module the installed add-on uses."""
    from vestrel_kor.module import vestrel as find

    return find()


def game_copy(name="game"):
    """A fresh copy of the demo game folder, which a test may change."""
    target = os.path.join(WORK, name)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(DEMO, target)
    return target


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)
    return path


def read(path):
    with open(path, "rb") as file:
        return file.read()


def corners(model, surface):
    """A surface's triangles as rows of their corners' position, normal and
    uv (T x 3 x 8), in the file's order."""
    tris = np.asarray(model.surfaces[surface].triangles, np.int64).reshape(-1, 3)
    vertex = np.column_stack([
        np.asarray(model.positions, np.float32).reshape(-1, 3),
        np.asarray(model.normals, np.float32).reshape(-1, 3),
        np.asarray(model.uvs, np.float32).reshape(-1, 2),
    ])
    return vertex[tris]


def corner_extras(model, surface):
    """A surface's triangles as their corners' vertex bytes past the first
    32 (the game's own data), T x 3 x (vertex_size - 32)."""
    tris = np.asarray(model.surfaces[surface].triangles, np.int64).reshape(-1, 3)
    return np.asarray(model.vertex_data)[:, 32:][tris]


class SceneTest(unittest.TestCase):
    def setUp(self):
        for obj in list(bpy.data.objects):
            bpy.data.objects.remove(obj)
        for blocks in (bpy.data.meshes, bpy.data.materials, bpy.data.images):
            for block in list(blocks):
                blocks.remove(block)


def run():
    install_addon()
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    sys.stdout.flush()
    sys.exit(0 if result.wasSuccessful() else 1)

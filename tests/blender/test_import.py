"""File > Import > KOR model (.tri), from disk and from the game's archives."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import harness  # noqa: E402

HULL = "models/ship/hull.tri"


class ImportTest(harness.SceneTest):
    @classmethod
    def setUpClass(cls):
        cls.game = harness.game_copy()
        folder = harness.vestrel().GameFolder(cls.game)
        cls.hull_bytes = folder.read(HULL)
        cls.hull = harness.vestrel().load_tri(cls.hull_bytes)
        cls.texture = folder.read("models/ship/hull_d.dds")
        cls.width, cls.height, cls.rgba = harness.vestrel().read_dds(cls.texture)

    def check_hull(self, obj, scale=1.0):
        mesh = obj.data
        model = self.hull
        triangles = sum(len(s.triangles) for s in model.surfaces)
        self.assertEqual(len(mesh.polygons), triangles)
        self.assertEqual(len(mesh.materials), len(model.surfaces))
        # Faces come surface after surface, each on its surface's material,
        # corners in the file's order: positions in Blender's axes (z up)
        # and uvs with v from the bottom.
        first = 0
        layer = mesh.uv_layers.active.data
        for number, surface in enumerate(model.surfaces):
            tris = np.asarray(surface.triangles).reshape(-1, 3)
            for t in (0, len(tris) - 1):
                face = mesh.polygons[first + t]
                self.assertEqual(face.material_index, number)
                self.assertEqual(list(face.vertices), list(tris[t]))
                for k, loop in enumerate(face.loop_indices):
                    x, y, z = model.positions[tris[t][k]]
                    np.testing.assert_allclose(mesh.vertices[tris[t][k]].co, np.float32([x, -z, y]) * scale, rtol=1e-6)
                    u, v = model.uvs[tris[t][k]]
                    np.testing.assert_allclose(layer[loop].uv, [u, 1 - v], atol=1e-6)
            first += len(tris)

    def check_texture(self, material):
        images = [n.image for n in material.node_tree.nodes if n.type == "TEX_IMAGE"]
        self.assertEqual(len(images), 1)
        image = images[0]
        self.assertEqual(image.name, "hull_d.dds")
        self.assertIsNotNone(image.packed_file)
        self.assertEqual(tuple(image.size), (self.width, self.height))
        # Blender's rows run bottom up: its first pixel is the texture's
        # first pixel of the last row.
        rgba = np.asarray(self.rgba, np.uint8).reshape(self.height, self.width, 4)
        pixels = np.empty(self.width * self.height * 4, np.float32)
        image.pixels.foreach_get(pixels)
        pixels = np.round(pixels.reshape(self.height, self.width, 4) * 255)
        np.testing.assert_array_equal(pixels[0, 0], rgba[-1, 0])
        np.testing.assert_array_equal(pixels[-1, 3], rgba[0, 3])

    def test_from_disk_with_the_texture_beside_it(self):
        folder = os.path.join(harness.WORK, "disk")
        os.makedirs(folder, exist_ok=True)
        path = harness.write(os.path.join(folder, "hull.tri"), self.hull_bytes)
        harness.write(os.path.join(folder, "hull_d.dds"), self.texture)
        self.assertEqual(bpy.ops.import_scene.kor_tri(filepath=path), {"FINISHED"})
        obj = bpy.context.active_object
        self.assertEqual(obj.name, "hull")
        self.check_hull(obj)
        self.check_texture(obj.data.materials[0])
        self.assertEqual(obj["kor_source"], path)
        self.assertEqual(obj["kor_game"], "")

    def test_from_the_game_folder(self):
        result = bpy.ops.import_scene.kor_tri_game(game_folder=self.game, model=HULL, scale=0.5)
        self.assertEqual(result, {"FINISHED"})
        obj = bpy.context.active_object
        self.check_hull(obj, scale=0.5)
        self.check_texture(obj.data.materials[0])
        self.assertEqual((obj["kor_source"], obj["kor_game"]), (HULL, self.game))

    def test_textures_named_by_hand_one_per_surface(self):
        result = bpy.ops.import_scene.kor_tri_game(
            game_folder=self.game, model="models/crate.tri", textures="textures/crate_d.dds, no/such.dds"
        )
        self.assertEqual(result, {"FINISHED"})
        materials = bpy.context.active_object.data.materials
        self.assertEqual(materials[0]["kor_texture"], "textures/crate_d.dds")
        self.assertTrue(any(n.type == "TEX_IMAGE" for n in materials[0].node_tree.nodes))

    def test_refusals_leave_the_scene_alone(self):
        damaged = harness.write(os.path.join(harness.WORK, "cut.tri"), self.hull_bytes[:200])
        cases = [
            (lambda: bpy.ops.import_scene.kor_tri(filepath=damaged), "cut.tri"),
            (lambda: bpy.ops.import_scene.kor_tri(filepath=os.path.join(harness.WORK, "none.tri")), "none.tri"),
            (lambda: bpy.ops.import_scene.kor_tri_game(game_folder=self.game, model="models/none.tri"), "none.tri"),
            # The folder's problem is not the model's: the model is not named.
            (lambda: bpy.ops.import_scene.kor_tri_game(game_folder=os.path.join(harness.WORK, "nowhere"), model=HULL),
             r"^Error: (?!models/ship/hull\.tri).*not a folder"),
            # A list with nothing picked imports nothing (not its first model).
            (lambda: bpy.ops.import_scene.kor_tri_game(game_folder=self.game), "No model chosen"),
        ]
        for run, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(RuntimeError, message):
                    run()
                self.assertEqual(len(bpy.data.objects), 0)
                self.assertEqual(len(bpy.data.meshes), 0)

    def test_triangles_blender_cannot_hold_are_left_out(self):
        v = harness.vestrel()
        positions = np.float32([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]])
        surfaces = [np.array([[0, 1, 2], [0, 0, 1], [1, 3, 2], [2, 1, 3]])]  # a repeat, a duplicate
        path = harness.write(os.path.join(harness.WORK, "odd.tri"), v.save_tri(v.Model(positions, surfaces)))
        self.assertEqual(bpy.ops.import_scene.kor_tri(filepath=path), {"FINISHED"})
        self.assertEqual(len(bpy.context.active_object.data.polygons), 2)

    def test_a_missing_module_is_named(self):
        from vestrel_kor import module

        # The zip's module renamed as one built for another Python: this
        # Blender cannot load it and there is no installed one to fall to.
        here = os.path.dirname(module.__file__)
        bundled = [n for n in os.listdir(here) if n.startswith("vestrel.") and n.endswith(".so")]
        self.assertEqual(len(bundled), 1, "the zip carries the module")
        other = os.path.join(here, "vestrel.cpython-39-x86_64-linux-gnu.so")
        saved = module._module, module._failure, sys.modules.pop("vestrel_kor.vestrel")
        os.rename(os.path.join(here, bundled[0]), other)
        module._module = module._failure = None
        try:
            with self.assertRaisesRegex(
                RuntimeError,
                r"vestrel module was not found.*vestrel.cpython-39-x86_64-linux-gnu.so is built for another Python",
            ):
                bpy.ops.import_scene.kor_tri_game(game_folder=self.game, model=HULL)
        finally:
            os.rename(other, os.path.join(here, bundled[0]))
            module._module, module._failure, sys.modules["vestrel_kor.vestrel"] = saved


harness.run()

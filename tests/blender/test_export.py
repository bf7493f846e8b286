"""File > Export > KOR model (.tri), and the round trip through Blender."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import harness  # noqa: E402


def out(name):
    return os.path.join(harness.WORK, name)


class ExportTest(harness.SceneTest):
    @classmethod
    def setUpClass(cls):
        cls.game = harness.game_copy()
        cls.folder = harness.vestrel().GameFolder(cls.game)

    def original(self, path):
        return harness.vestrel().load_tri(self.folder.read(path))

    def test_round_trip_keeps_triangles_and_surface_order(self):
        for path in ("models/ship/hull.tri", "models/props/globe.tri", "models/crate.tri"):
            with self.subTest(model=path):
                self.setUp()
                bpy.ops.import_scene.kor_tri_game(game_folder=self.game, model=path)
                target = out(os.path.basename(path))
                self.assertEqual(bpy.ops.export_scene.kor_tri(filepath=target), {"FINISHED"})
                before, after = self.original(path), harness.vestrel().load_tri(harness.read(target))
                self.assertEqual(after.version, before.version)
                self.assertEqual(after.vertex_size, before.vertex_size)
                self.assertEqual(len(after.surfaces), len(before.surfaces))
                for s in range(len(before.surfaces)):
                    np.testing.assert_allclose(harness.corners(after, s), harness.corners(before, s), atol=1e-6)
                    np.testing.assert_array_equal(harness.corner_extras(after, s), harness.corner_extras(before, s))

    def test_scale_comes_back_out(self):
        path = "models/crate.tri"
        # Given to the export, or (a script's call names none) the import's own.
        for name, scale in [("given.tri", {"scale": 0.05}), ("taken.tri", {})]:
            with self.subTest(scale=scale):
                self.setUp()
                bpy.ops.import_scene.kor_tri_game(game_folder=self.game, model=path, scale=0.05)
                bpy.ops.export_scene.kor_tri(filepath=out(name), **scale)
                after = harness.vestrel().load_tri(harness.read(out(name)))
                np.testing.assert_allclose(harness.corners(after, 0), harness.corners(self.original(path), 0), rtol=1e-5, atol=1e-6)

    def test_a_blender_mesh_is_triangulated_one_surface_per_material(self):
        # A cube of six quads, two moved with a second material, and a
        # second object sharing the first material: three materials' worth
        # of slots, two materials, two surfaces.
        bpy.ops.mesh.primitive_cube_add(location=(10, 0, 0))
        cube = bpy.context.active_object
        red, blue = bpy.data.materials.new("red"), bpy.data.materials.new("blue")
        cube.data.materials.append(red)
        cube.data.materials.append(blue)
        for face in cube.data.polygons[:2]:
            face.material_index = 1
        bpy.ops.mesh.primitive_plane_add()
        plane = bpy.context.active_object
        plane.data.materials.append(red)
        cube.select_set(True)
        like = harness.write(out("like.tri"), self.folder.read("models/ship/hull.tri"))
        self.assertEqual(bpy.ops.export_scene.kor_tri(filepath=out("cube.tri"), like=like), {"FINISHED"})
        model = harness.vestrel().load_tri(harness.read(out("cube.tri")))
        hull = harness.vestrel().load_tri(harness.read(like))
        self.assertEqual((model.version, model.vertex_size), (hull.version, hull.vertex_size))
        self.assertEqual([len(s.triangles) for s in model.surfaces], [8 + 2, 4])
        # Object names order them (Cube before Plane); the cube's corners
        # carry its place in the world (x = 10) in the file's axes.
        self.assertAlmostEqual(float(np.max(np.asarray(model.positions)[:, 0])), 11.0, places=5)

    def test_at_most_65536_vertices(self):
        # A flat grid without uvs: one file vertex per grid vertex.
        bpy.ops.mesh.primitive_grid_add(x_subdivisions=255, y_subdivisions=255, calc_uvs=False)
        self.assertEqual(bpy.ops.export_scene.kor_tri(filepath=out("full.tri")), {"FINISHED"})
        self.assertEqual(len(harness.vestrel().load_tri(harness.read(out("full.tri"))).positions), 65536)
        bpy.ops.mesh.primitive_grid_add(x_subdivisions=256, y_subdivisions=255, calc_uvs=False)
        with self.assertRaisesRegex(RuntimeError, "65,792 vertices; a .tri model holds at most 65,536"):
            bpy.ops.export_scene.kor_tri(filepath=out("grid.tri"))
        self.assertFalse(os.path.exists(out("grid.tri")))

    def test_nothing_selected_writes_nothing(self):
        for obj in list(bpy.data.objects):
            obj.select_set(False)
        bpy.context.view_layer.objects.active = None
        with self.assertRaisesRegex(RuntimeError, "Select the mesh"):
            bpy.ops.export_scene.kor_tri(filepath=out("none.tri"))
        self.assertFalse(os.path.exists(out("none.tri")))


harness.run()

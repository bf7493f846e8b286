"""Send back into the game: an imported model replaces its original in its
archive, the archive's original kept beside it."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import harness  # noqa: E402

HULL = "models/ship/hull.tri"


class SendBackTest(harness.SceneTest):
    def test_replaces_the_model_and_keeps_the_backup(self):
        game = harness.game_copy()
        archive = os.path.join(game, "Models.stuff")
        original_archive = harness.read(archive)
        folder = harness.vestrel().GameFolder(game)
        others = {e.path: folder.read(e.path) for e in folder.entries if e.path != HULL}
        original = harness.vestrel().load_tri(folder.read(HULL))

        bpy.ops.import_scene.kor_tri_game(game_folder=game, model=HULL)
        obj = bpy.context.active_object
        obj.location.z = 2.0  # Blender's up is the model's y
        self.assertEqual(bpy.ops.export_scene.kor_tri_send_back(), {"FINISHED"})

        folder = harness.vestrel().GameFolder(game)
        sent = folder.read(HULL)
        # The archive holds exactly what an export of the object writes.
        bpy.ops.export_scene.kor_tri(filepath=os.path.join(harness.WORK, "hull.tri"))
        self.assertEqual(sent, harness.read(os.path.join(harness.WORK, "hull.tri")))
        model = harness.vestrel().load_tri(sent)
        self.assertEqual((model.version, model.vertex_size), (original.version, original.vertex_size))
        moved = harness.corners(original, 0).copy()
        moved[:, :, 1] += 2.0
        np.testing.assert_allclose(harness.corners(model, 0), moved, atol=1e-5)
        np.testing.assert_array_equal(harness.corner_extras(model, 0), harness.corner_extras(original, 0))
        self.assertEqual({e.path: folder.read(e.path) for e in folder.entries if e.path != HULL}, others)
        self.assertEqual(harness.read(archive + ".orig"), original_archive)

    def test_only_the_objects_of_the_model_go_back_in_its_surface_order(self):
        game = harness.game_copy()
        original = harness.vestrel().load_tri(harness.vestrel().GameFolder(game).read(HULL))
        bpy.ops.import_scene.kor_tri_game(game_folder=game, model="models/crate.tri")
        crate = bpy.context.active_object
        bpy.ops.import_scene.kor_tri_game(game_folder=game, model=HULL)
        hull = bpy.context.active_object
        crate.select_set(True)  # both selected, the hull active; "crate" sorts first
        self.assertEqual(bpy.ops.export_scene.kor_tri_send_back(), {"FINISHED"})

        sent = harness.vestrel().load_tri(harness.vestrel().GameFolder(game).read(HULL))
        self.assertEqual(len(sent.surfaces), len(original.surfaces))
        self.assertEqual(sent.triangle_count, original.triangle_count)
        for s in range(len(original.surfaces)):
            np.testing.assert_allclose(harness.corners(sent, s), harness.corners(original, s), atol=1e-5)
        self.assertTrue(hull.select_get() and crate.select_get())

    def test_a_refused_change_leaves_the_archive(self):
        game = harness.game_copy()
        archive = os.path.join(game, "Models.stuff")
        before = harness.read(archive)
        bpy.ops.import_scene.kor_tri_game(game_folder=game, model=HULL)
        os.chmod(archive, 0o444)
        try:
            with self.assertRaisesRegex(RuntimeError, "Not sent back: .*read-only"):
                bpy.ops.export_scene.kor_tri_send_back()
        finally:
            os.chmod(archive, 0o644)
        self.assertEqual(harness.read(archive), before)
        self.assertFalse(os.path.exists(archive + ".orig"))

    def test_only_for_a_model_from_the_game(self):
        folder = os.path.join(harness.WORK, "disk")
        os.makedirs(folder, exist_ok=True)
        path = harness.write(os.path.join(folder, "hull.tri"), harness.vestrel().GameFolder(harness.DEMO).read(HULL))
        bpy.ops.import_scene.kor_tri(filepath=path)
        self.assertFalse(bpy.ops.export_scene.kor_tri_send_back.poll())


harness.run()

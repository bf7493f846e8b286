import gc
import math
import os

import numpy as np
import pytest
import vestrel
from conftest import dds_argb

MODELS = ["models/ship/hull.tri", "models/props/globe.tri", "models/crate.tri"]


@pytest.fixture
def game(demo):
    return vestrel.GameFolder(demo)


def hull(game):
    return vestrel.load_tri(game.read("models/ship/hull.tri"))


def test_header_figures_and_vertex_views(game, tmp_path):
    data = game.read("models/ship/hull.tri")
    model = vestrel.load_tri(data)
    assert (model.version, model.vertex_size, model.vertex_count) == ((1, 4), 48, 172)
    assert (model.surface_count, model.triangle_count) == (3, 224)
    assert model.bounds_min == (-1.0, -0.75, -3.0)
    assert model.textures == ["", "", ""]

    records = model.vertex_data
    assert records.shape == (172, 48) and records.dtype == np.uint8
    fields = np.frombuffer(data, np.float32, count=172 * 12, offset=86).reshape(172, 12)
    for name, columns in [("positions", slice(0, 3)), ("normals", slice(3, 6)), ("uvs", slice(6, 8))]:
        view = getattr(model, name)
        assert view.dtype == np.float32 and view.flags.writeable
        np.testing.assert_array_equal(view, fields[:, columns])

    triangles = [s.triangles for s in model.surfaces]
    assert all(t.dtype == np.uint16 and t.shape[1] == 3 for t in triangles)
    assert sum(len(t) for t in triangles) == 224
    assert [s.primitive_type for s in model.surfaces] == [5, 4, 5]

    path = tmp_path / "hull.tri"
    path.write_bytes(data)
    from_file = vestrel.load_tri(path)
    np.testing.assert_array_equal(from_file.vertex_data, records)


def test_views_outlive_the_model_and_write_into_it(game):
    model = hull(game)
    positions, triangles = model.positions, model.surfaces[1].triangles
    expected = positions.copy()
    del model
    gc.collect()
    np.testing.assert_array_equal(positions, expected)  # still the model's memory
    assert triangles.max() < 172

    model = hull(game)
    model.positions[:] *= 2
    model.surfaces[0].triangles[0] = (0, 1, 2)
    model.update_bounds()
    again = vestrel.load_tri(vestrel.save_tri(model))
    np.testing.assert_array_equal(again.positions, expected * 2)
    assert tuple(again.surfaces[0].triangles[0]) == (0, 1, 2)
    assert again.bounds_min == tuple(float(v) for v in (expected * 2).min(axis=0))


def test_update_bounds_is_the_box_of_the_positions_alone(game):
    # Moved away from (0, 0, 0) on every axis, one of them below it: a box
    # that took the origin in would reach back to it.
    model = hull(game)
    model.positions[:] += np.float32((10, 20, -30))
    model.update_bounds()
    low, high = model.positions.min(axis=0), model.positions.max(axis=0)
    assert low[0] > 0 and low[1] > 0 and high[2] < 0
    again = vestrel.load_tri(vestrel.save_tri(model))
    for m in (model, again):
        assert m.bounds_min == tuple(float(v) for v in low)
        assert m.bounds_max == tuple(float(v) for v in high)


@pytest.mark.parametrize("path", MODELS)
def test_round_trip_keeps_triangles_and_then_bytes(game, tmp_path, path):
    model = vestrel.load_tri(game.read(path))
    saved = vestrel.save_tri(model)  # strips become lists
    again = vestrel.load_tri(saved)
    np.testing.assert_array_equal(again.vertex_data, model.vertex_data)
    for a, b in zip(again.surfaces, model.surfaces, strict=True):
        np.testing.assert_array_equal(a.triangles, b.triangles)
    assert (again.version, again.bounds_min, again.bounds_max) == (
        model.version, model.bounds_min, model.bounds_max)
    assert [s.primitive_type for s in again.surfaces] == [4] * model.surface_count
    # A list model saves to its own bytes, to a file as well.
    assert vestrel.save_tri(again) == saved
    out = tmp_path / "again.tri"
    assert vestrel.save_tri(again, out) is None
    assert out.read_bytes() == saved


def test_load_refusals_name_the_reason(game, tmp_path):
    data = game.read("models/crate.tri")
    cases = [
        (data[:50], "cut short in the header"),
        (data[:-2], "cut short in the index"),
        (b"", "cut short in the header"),
        (bytes([1, 4]) + bytes(12) + (33).to_bytes(4, "little") + bytes(68), "vertex size 33"),
        (tmp_path / "missing.tri", f"{tmp_path}/missing.tri: "),
        (tmp_path, f"{tmp_path}: "),
    ]
    for source, reason in cases:
        with pytest.raises(vestrel.Error, match=reason):
            vestrel.load_tri(source)
    with pytest.raises(TypeError):
        vestrel.load_tri(42)


def test_model_from_arrays(game):
    positions = np.array([[0, 0, 0], [1, 0, 0], [0, 0, 1], [5, 5, 5]], np.float64)
    model = vestrel.Model(positions, [[(0, 2, 1)], np.array([[0, 1, 3]])],
                          uvs=np.zeros((4, 2)), textures=["a.dds", ""], like=hull(game))
    assert (model.version, model.vertex_size, model.vertex_count) == ((1, 4), 48, 4)
    assert (model.surface_count, model.triangle_count) == (2, 2)
    assert model.textures == ["a.dds", ""]
    assert model.bounds_max == (5.0, 5.0, 5.0)
    np.testing.assert_allclose(model.normals[2], (0, 1, 0), atol=1e-6)  # computed: up
    assert model.surfaces[0].texture == "a.dds"
    assert vestrel.load_tri(vestrel.save_tri(model)).triangle_count == 2

    cases = [
        (lambda: vestrel.Model(positions, [[(0, 1, 4)]]), vestrel.Error, "index 4 past the last vertex"),
        (lambda: vestrel.Model(positions, [[(0, 1, -1)]]), vestrel.Error, "index -1"),
        (lambda: vestrel.Model(positions, []), vestrel.Error, "no faces"),
        (lambda: vestrel.Model(np.full((4, 3), np.nan), [[(0, 1, 2)]]), vestrel.Error, "not finite"),
        (lambda: vestrel.Model(np.zeros((65537, 3)), [[(0, 1, 2)]]), vestrel.Error, "65536"),
        (lambda: vestrel.Model(positions[:, :2], [[(0, 1, 2)]]), ValueError, r"\(n, 3\)"),
        (lambda: vestrel.Model(positions, [[(0, 1, 2)]], normals=np.zeros((3, 3))), ValueError, r"\(4, 3\)"),
        (lambda: vestrel.Model(positions, [[0, 1, 2]]), ValueError, r"\(m, 3\)"),
        (lambda: vestrel.Model(positions, [[(0, 1, 2)]], textures=[]), ValueError, "1 surfaces"),
    ]
    for build, error, reason in cases:
        with pytest.raises(error, match=reason):
            build()


def test_import_takes_the_layout_of_like(game, tmp_path):
    model = hull(game)
    vestrel.export(model, tmp_path / "hull.obj", textures=["hull_d.dds"])
    imported = vestrel.import_model(tmp_path / "hull.obj", like=model, scale=2)
    assert (imported.version, imported.vertex_size) == (model.version, 48)
    assert imported.triangle_count == model.triangle_count
    assert imported.textures[0] == "hull_d.dds"
    assert imported.bounds_min == tuple(2 * v for v in model.bounds_min)
    (tmp_path / "like.tri").write_bytes(game.read("models/crate.tri"))
    assert vestrel.import_model(tmp_path / "hull.obj", like=tmp_path / "like.tri").vertex_size == \
        vestrel.load_tri(tmp_path / "like.tri").vertex_size

    (tmp_path / "lib.obj").write_text("mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
    with pytest.warns(UserWarning, match="lib.obj: warning: .*missing.mtl"):
        vestrel.import_model(tmp_path / "lib.obj")
    (tmp_path / "points.obj").write_text("v 0 0 0\n")
    for path, like, reason in [
        (tmp_path / "none.obj", None, "none.obj: cannot read the file"),
        (tmp_path / "points.obj", None, "no faces"),
        (tmp_path / "hull.obj", tmp_path / "none.tri", "none.tri: "),
    ]:
        with pytest.raises(vestrel.Error, match=reason):
            vestrel.import_model(path, like=like)
    with pytest.raises(ValueError, match="finite"):
        vestrel.import_model(tmp_path / "hull.obj", scale=math.inf)


@pytest.mark.parametrize("name", ["hull.obj", "hull.x", "hull.3ds", "hull.glb", "hull.gltf"])
def test_export_writes_each_format_with_archive_textures(game, tmp_path, name):
    model = hull(game)
    out = tmp_path / "out"
    out.mkdir()
    vestrel.export(model, out / name, textures=["Models/Ship/Hull_D.dds"], scale=0.5, game=game)
    assert (out / name).stat().st_size > 0
    written = sorted(os.listdir(out))
    if name.endswith(".glb"):
        assert written == ["hull.glb"]  # the texture is inside
    elif name.endswith(".gltf"):
        assert "hull_d.png" in written
    else:
        assert (out / "hull_d.dds").read_bytes() == game.read("models/ship/hull_d.dds")
    assert model.textures == ["", "", ""]  # the model itself is left as it was


def test_export_warns_of_a_texture_the_game_folder_lacks(game, tmp_path):
    with pytest.warns(UserWarning, match="nope.dds: not in the game folder's archives"):
        vestrel.export(hull(game), tmp_path / "hull.glb", textures=["nope.dds"], game=game)
    assert (tmp_path / "hull.glb").stat().st_size > 0


def test_export_refusals(game, tmp_path):
    model = hull(game)
    for path, textures, reason in [
        (tmp_path / "hull.png", None, "must end in .obj, .x, .3ds, .glb or .gltf"),
        (tmp_path / "hull.obj", ["a", "b", "c", "d"], "too many textures: the model has 3 surfaces"),
        (tmp_path / "no" / "hull.obj", None, "hull.obj"),
        (tmp_path / "no" / "hull.glb", None, "hull.glb"),
    ]:
        with pytest.raises(vestrel.Error, match=reason):
            vestrel.export(model, path, textures=textures)
    with pytest.raises(ValueError):
        vestrel.export(model, tmp_path / "hull.obj", scale=math.nan)


def test_read_dds_gives_rgba_rows_top_down(game):
    pixels = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (10, 20, 30, 40),
              (1, 2, 3, 4), (5, 6, 7, 8)]
    width, height, rgba = vestrel.read_dds(dds_argb(3, 2, pixels))
    assert (width, height, rgba.shape, rgba.dtype) == (3, 2, (2, 3, 4), np.uint8)
    np.testing.assert_array_equal(rgba.reshape(-1, 4), pixels)

    width, height, rgba = vestrel.read_dds(bytearray(game.read("textures/crate_d.dds")))
    assert (width, height, rgba.shape) == (32, 32, (32, 32, 4))

    good = dds_argb(3, 2, pixels)
    for data, reason in [
        (b"DDS ", "shorter than the 128-byte header"),
        (good[:-1], "cut short: level 0 needs 2 rows of 12 bytes"),
        (good[:112] + (0xFE00).to_bytes(4, "little") + good[116:], "cube map"),
    ]:
        with pytest.raises(vestrel.Error, match=reason):
            vestrel.read_dds(data)
    # A text is a path on disk (an archive's path is not one), bytes the file.
    with pytest.raises(vestrel.Error, match="textures/crate_d.dds: cannot read the file"):
        vestrel.read_dds("textures/crate_d.dds")
    with pytest.raises(TypeError):
        vestrel.read_dds(3)


def test_views_take_in_place_operators_and_arrays_of_their_shape(game):
    model = hull(game)
    before = model.positions.copy()
    model.positions *= 2.0  # writes through the view, then sets the same view back
    np.testing.assert_array_equal(model.positions, before * 2)
    model.uvs = np.zeros((172, 2))  # other values of the same shape are copied in
    assert not model.uvs.any()
    model.surfaces[0].triangles += 0
    with pytest.raises(ValueError, match=r"normals must be an array of shape \(172, 3\)"):
        model.normals = np.zeros((3, 3))
    np.testing.assert_array_equal(model.positions, before * 2)


def test_save_tri_refuses_an_index_past_the_last_vertex(game, tmp_path):
    model = hull(game)
    model.surfaces[1].triangles[4, 2] = 9999
    with pytest.raises(vestrel.Error, match=r"surface 2, triangle 5: index 9999 past the last vertex \(171\)"):
        vestrel.save_tri(model)
    with pytest.raises(vestrel.Error):
        vestrel.save_tri(model, tmp_path / "bad.tri")
    assert not (tmp_path / "bad.tri").exists()

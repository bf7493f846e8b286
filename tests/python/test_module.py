import inspect
import os
import pydoc

import vestrel


def public(obj):
    return [getattr(obj, n) for n in dir(obj) if not n.startswith("_")]


def test_help_reads_well():
    text = pydoc.render_doc(vestrel, renderer=pydoc.plaintext)
    for signature in [
        "GameFolder(path, names=\"windows-1250\")",
        "load_tri(source) -> Model",
        "save_tri(model, path=None)",
        "import_model(path, like=None, scale=1.0) -> Model",
        "read_dds(data) -> (width, height, pixels)",
        "export(model, path, textures=None, scale=1.0, game=None)",
        "read(path) -> bytes",
        "diff_original() -> list[Change]",
    ]:
        assert signature in text
    assert "handle" not in text  # pybind11's own names for the arguments stay out


def test_everything_public_has_a_docstring():
    for item in public(vestrel):
        assert (item.__doc__ or "").strip(), item
        if inspect.isclass(item) and not issubclass(item, Exception):
            for name in dir(item):
                member = inspect.getattr_static(item, name)
                if not name.startswith("_"):
                    assert (member.__doc__ or "").strip(), f"{item.__name__}.{name}"
    assert issubclass(vestrel.Error, Exception)


def test_the_manual_script_runs(demo, tmp_path, monkeypatch):
    import pathlib
    import re

    page = pathlib.Path(__file__).parents[2] / "docs" / "python.md"
    script = re.search(r"# Python\n.*?```python\n(.*?)```", page.read_text(), re.S).group(1)
    monkeypatch.chdir(tmp_path)
    exec(script.replace('"/games/kor"', repr(str(demo))), {})
    assert (tmp_path / "hull.glb").stat().st_size > 0
    assert (demo / "Models.stuff.orig").exists()


def test_the_version_is_the_programs():
    import re

    assert re.fullmatch(r"\d+\.\d+\.\d+(\.\d+)?", vestrel.__version__)


def test_textures_both_ways_as_the_command_line_makes_them(demo, tmp_path):
    import subprocess

    import numpy as np
    import pytest
    from conftest import png_rgba

    cli = os.environ["VESTREL_CLI"]
    game = vestrel.GameFolder(demo)
    texture = game.read("models/ship/hull_d.dds")
    (tmp_path / "hull_d.dds").write_bytes(texture)

    # A texture to a picture: the same bytes as vestrel-cli texture, from bytes or a path.
    subprocess.run([cli, "texture", str(tmp_path / "hull_d.dds"), str(tmp_path / "cli.png")], check=True)
    assert vestrel.to_png(texture) == vestrel.to_png(tmp_path / "hull_d.dds") == (tmp_path / "cli.png").read_bytes()
    width, height, pixels = vestrel.read_dds(tmp_path / "hull_d.dds")
    assert vestrel.read_dds(texture)[:2] == (width, height)

    # A picture to a texture: the same bytes as vestrel-cli texture-import, from a file's
    # bytes, its path or the pixels as an array.
    rgba = bytes(i * 5 % 251 for i in range(width * height * 4))
    image = tmp_path / "paint.png"
    image.write_bytes(png_rgba(width, height, rgba))
    for options, flags in [({}, []), ({"like": texture}, ["--like", str(tmp_path / "hull_d.dds")]),
                           ({"format": "argb8888", "mipmaps": "none"}, ["--format", "argb8888", "--mipmaps", "none"])]:
        out = tmp_path / "cli.dds"
        subprocess.run([cli, "texture-import", str(image), str(out)] + flags, check=True, capture_output=True)
        made = vestrel.texture_import(image.read_bytes(), **options)
        assert made == out.read_bytes(), options
        assert vestrel.texture_import(image, **options) == made
        array = np.frombuffer(rgba, np.uint8).reshape(height, width, 4)
        assert vestrel.texture_import(array, **options) == made

    # A normal map by the image's name, or by choice, as the command makes it.
    rock = tmp_path / "rock_n.png"
    rock.write_bytes(image.read_bytes())
    out = tmp_path / "cli.dds"
    for source, options, flags in [(rock, {}, []), (image, {"normal_map": True}, ["--normal-map"]),
                                   (rock, {"normal_map": False}, ["--no-normal-map"])]:
        subprocess.run([cli, "texture-import", str(source), str(out)] + flags, check=True, capture_output=True)
        assert vestrel.texture_import(source, **options) == out.read_bytes(), options
    assert vestrel.texture_import(rock) != vestrel.texture_import(image)

    import struct

    chain = vestrel.texture_import(image)  # every mipmap level
    smaller = vestrel.to_png(chain, level=1)
    assert struct.unpack(">II", smaller[16:24]) == (max(width // 2, 1), max(height // 2, 1))
    with pytest.raises(vestrel.Error, match="level 99 is not one of them"):
        vestrel.to_png(chain, level=99)
    with pytest.raises(ValueError, match="format takes"):
        vestrel.texture_import(image, format="jpeg")
    with pytest.raises(ValueError, match="shape"):
        vestrel.texture_import(np.zeros((4, 4, 2), np.uint8))


def test_the_manual_batch_retexture_runs(demo):
    import pathlib
    import re

    import numpy as np

    page = pathlib.Path(__file__).parents[2] / "docs" / "python.md"
    script = re.search(r"## A batch retexture\n.*?```python\n(.*?)```", page.read_text(), re.S).group(1)
    game = vestrel.GameFolder(demo)
    textures = {e.path: vestrel.read_dds(e.read())[2] for e in game if e.kind == "texture"}
    assert len(textures) >= 3
    exec(script.replace('"/games/kor"', repr(str(demo))), {})

    game.reload()
    for path, before in textures.items():
        after = vestrel.read_dds(game.read(path))[2]
        assert after.shape == before.shape, path
        # Redder as a whole (block compression moves single pixels a little).
        assert after[..., 0].astype(int).sum() > before[..., 0].astype(int).sum(), path
    assert sorted(p.name for p in demo.glob("*.orig")) == ["Models.stuff.orig", "Textures.STUFF.orig"]

import inspect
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

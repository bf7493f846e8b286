"""The installed mods from Python: the same list, priorities and packages as vestrel-cli mod."""
import zipfile

import pytest

import vestrel


def write_mod(folder, files):
    for path, text in files.items():
        (folder / path).parent.mkdir(parents=True, exist_ok=True)
        (folder / path).write_bytes(text)


def test_two_mods_installed_reordered_and_removed(demo, tmp_path):
    original = {p.name: p.read_bytes() for p in demo.glob("*.*tuff")}
    write_mod(tmp_path / "hd", {"docs/readme.txt": b"hd readme", "data/level01.xyz": b"hd level"})
    write_mod(tmp_path / "lore", {"docs/readme.txt": b"lore readme", "docs/lore.txt": b"lore"})
    assert vestrel.mod_install(demo, tmp_path / "hd", version="1.0") == "hd"
    assert vestrel.mod_install(demo, tmp_path / "lore", add_to="misc.Stuff") == "lore"
    mods = vestrel.mods(demo)
    assert [m["name"] for m in mods] == ["lore", "hd"]
    assert mods[1]["version"] == "1.0" and mods[1]["overridden"] == 1
    assert vestrel.mod_conflicts(demo) == [("misc.Stuff", "docs/readme.txt", ["lore", "hd"])]
    assert vestrel.GameFolder(demo).read("docs/readme.txt") == b"lore readme"

    vestrel.mod_order(demo, "hd", top=True)
    assert vestrel.GameFolder(demo).read("docs/readme.txt") == b"hd readme"
    assert vestrel.mod_verify(demo) == []

    folder = vestrel.GameFolder(demo)
    folder.replace("docs/lore.txt", b"mine")
    del folder
    with pytest.raises(vestrel.Error, match=r"misc.Stuff: docs/lore.txt.*force=True"):
        vestrel.mod_remove(demo, "lore")
    assert vestrel.mods(demo)[1]["changed"] == ["misc.Stuff: docs/lore.txt"]
    vestrel.mod_remove(demo, "lore", force=True)
    vestrel.mod_remove(demo, "hd")
    assert {p.name: p.read_bytes() for p in demo.glob("*.*tuff")} == original


def test_pack_then_install_elsewhere(demo, tmp_path):
    write_mod(tmp_path / "hd", {"docs/readme.txt": b"hd readme"})
    vestrel.mod_install(demo, tmp_path / "hd")
    package = tmp_path / "hd.zip"
    assert vestrel.mod_pack(demo, package, "hd", version="2") == 1
    with zipfile.ZipFile(package) as z:
        assert sorted(z.namelist()) == ["Docs/ReadMe.txt", "vestrel-mod.json"]  # as stored

    other = tmp_path / "other"
    other.mkdir()
    for p in demo.glob("*.*tuff"):
        (other / p.name).write_bytes((demo / (p.name + ".orig")).read_bytes()
                                     if (demo / (p.name + ".orig")).exists() else p.read_bytes())
    assert vestrel.mod_install(other, package) == "hd"
    assert vestrel.mods(other)[0]["version"] == "2"
    assert (other / "misc.Stuff").read_bytes() == (demo / "misc.Stuff").read_bytes()

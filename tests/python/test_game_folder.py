import json
import os

import pytest
import vestrel


def test_entries_list_every_archive_in_order(demo):
    game = vestrel.GameFolder(demo)
    entries = game.entries
    assert (entries[0].path, entries[0].size, entries[0].archive) == (
        "docs/readme.txt", 60, "misc.Stuff")
    assert (entries[1].path, entries[1].archive) == ("sounds/waves.ogg", "misc.Stuff")
    assert len(entries) == 15
    assert {e.archive for e in entries} == {"misc.Stuff", "Models.stuff", "Textures.STUFF"}
    assert game.damaged == []
    assert game.path == str(demo)


def test_read_matches_paths_in_any_case_and_separator(demo):
    game = vestrel.GameFolder(str(demo).encode())
    text = game.read("Docs\\ReadMe.TXT")
    assert text.startswith(b"Demo game data for Vestrel.")
    assert len(text) == 60
    assert game.read("data/empty.txt") == b""


@pytest.mark.parametrize(
    "call, reason",
    [
        (lambda d: vestrel.GameFolder(d / "nowhere"), "nowhere: no such folder"),
        (lambda d: vestrel.GameFolder(d / "Models.stuff"), "Models.stuff: this is an archive; give its folder"),
        (lambda d: vestrel.GameFolder(d, names="klingon"), "unknown code page klingon"),
        (lambda d: vestrel.GameFolder(d).read("docs/nothing.txt"),
         "docs/nothing.txt: no such file in the archives"),
        (lambda d: vestrel.GameFolder(d).remove("docs/nothing.txt"),
         "docs/nothing.txt: no such file in the archives"),
        (lambda d: vestrel.GameFolder(d).add("Nowhere.stuff", "a.txt", b"x"),
         "Nowhere.stuff: not an archive of"),
        (lambda d: vestrel.GameFolder(d).add("misc.Stuff", "DOCS/readme.txt", b"x"),
         r"misc.Stuff already holds Docs\\ReadMe.txt; replace it instead"),
        (lambda d: vestrel.GameFolder(d, names="windows-1252").add("misc.Stuff", "Łódź.txt", b"x"),
         "Łódź.txt: the name cannot be written in windows-1252"),
    ],
)
def test_refusals_say_why_and_change_nothing(demo, call, reason):
    before = {p.name: p.read_bytes() for p in demo.iterdir()}
    with pytest.raises(vestrel.Error, match=reason):
        call(demo)
    assert {p.name: p.read_bytes() for p in demo.iterdir()} == before


def test_replace_add_remove_keep_the_original_and_show_in_the_diff(demo):
    game = vestrel.GameFolder(demo)
    assert game.diff_original() == []
    readme = game.read("docs/readme.txt")
    original = (demo / "misc.Stuff").read_bytes()

    game.replace("DOCS/README.TXT", bytearray(b"Demo game data, changed.\r\n"))
    assert game.read("docs/readme.txt") == b"Demo game data, changed.\r\n"
    assert (demo / "misc.Stuff.orig").read_bytes() == original

    game.add("Models.stuff", "Models/New/Thing.txt", memoryview(b"new"))
    assert game.read("models/new/thing.txt") == b"new"
    added = [e for e in game.entries if e.path == "models/new/thing.txt"]
    assert [(e.archive, e.size) for e in added] == [("Models.stuff", 3)]
    assert (demo / "Models.stuff.orig").exists()

    game.remove("textures/crate_d.dds", backup=False)
    assert "textures/crate_d.dds" not in [e.path for e in game.entries]
    assert not (demo / "Textures.STUFF.orig").exists()

    changes = {c.path: c for c in game.diff_original()}
    assert set(changes) == {"docs/readme.txt", "models/new/thing.txt"}
    changed = changes["docs/readme.txt"]
    assert (changed.kind, changed.archive, changed.old_size, changed.new_size) == (
        "changed", "misc.Stuff", len(readme), 26)
    assert changed.first_difference == readme.index(b" for")
    new = changes["models/new/thing.txt"]
    assert (new.kind, new.old_size, new.new_size, new.first_difference) == ("added", None, 3, None)

    # A later change keeps the first original.
    game.replace("docs/readme.txt", b"again")
    assert (demo / "misc.Stuff.orig").read_bytes() == original
    # The game's own separator is stored unless told otherwise.
    assert b"Models\\New\\Thing.txt" in (demo / "Models.stuff").read_bytes()


def test_a_path_in_two_archives_changes_the_first_with_a_warning(demo):
    game = vestrel.GameFolder(demo)
    with pytest.warns(UserWarning, match="is also in"):
        game.add("Textures.STUFF", "models/crate.tri", b"shadowed")
    with pytest.warns(UserWarning, match="which is left alone"):
        game.replace("models/crate.tri", b"first", raw=True)
    assert game.read("models/crate.tri") == b"first"


def test_a_damaged_archive_is_listed_and_never_rewritten(demo):
    misc = demo / "misc.Stuff"
    cut = misc.read_bytes()[:-5]  # into data/palette.bin, and data/empty.txt after it
    misc.write_bytes(cut)
    game = vestrel.GameFolder(demo)
    assert game.damaged == [f"{misc}: damaged archive: the contents of 2 file(s) are cut short"]
    assert game.read("docs/readme.txt").startswith(b"Demo")
    with pytest.raises(vestrel.Error, match="data/palette.bin: data cut short, the archive holds 763 of its 768 bytes"):
        game.read("data/palette.bin")
    with pytest.raises(vestrel.Error, match="damaged"):
        game.replace("docs/readme.txt", b"x")
    assert misc.read_bytes() == cut
    assert not (demo / "misc.Stuff.orig").exists()
    game.replace("models/crate.tri", b"others still change", raw=True)  # another archive
    with pytest.raises(vestrel.Error, match="misc.Stuff"):
        (demo / "misc.Stuff.orig").write_bytes(cut)
        game.diff_original()


def test_a_failed_change_leaves_the_folder_usable(demo):
    game = vestrel.GameFolder(demo)
    (demo / "misc.Stuff.orig").write_bytes(b"")  # an unusable backup refuses the change
    with pytest.raises(vestrel.Error, match=r"orig cannot serve .*\(or pass backup=False\)$"):
        game.replace("docs/readme.txt", b"x")
    assert game.read("docs/readme.txt").startswith(b"Demo")
    assert len(game.entries) == 15


def test_opening_the_folder_undoes_a_change_a_kill_left_half_done(demo):
    # misc.Stuff was renamed over already, Textures.STUFF not yet.
    archives = [demo / "misc.Stuff", demo / "Textures.STUFF"]
    before = [a.read_bytes() for a in archives]
    entries = []
    for i, archive in enumerate(archives):
        undo, new = f"{archive}.vestrel-undo", f"{archive}.vestrel-tmp-abc12{i}"
        os.link(archive, undo)
        with open(new, "wb") as f:
            f.write(b"\0\0\0\0")
        entries.append({"archive": str(archive), "target": str(archive), "new": new, "undo": undo})
    os.replace(entries[0]["new"], archives[0])
    (demo / "vestrel-change.journal-x1y2z3").write_text(
        json.dumps({"vestrel-change": 1, "archives": entries}))
    with pytest.warns(UserWarning, match="undid the interrupted change of misc.Stuff, Textures.STUFF"):
        game = vestrel.GameFolder(demo)
    assert [a.read_bytes() for a in archives] == before
    assert len(game.entries) == 15
    assert not [n for n in os.listdir(demo) if "vestrel-" in n]


def test_data_must_be_bytes(demo):
    game = vestrel.GameFolder(demo)
    with pytest.raises(TypeError):
        game.replace("docs/readme.txt", "text is not bytes")
    with pytest.raises(ValueError):
        game.add("misc.Stuff", "a.txt", b"x", separator=":")


def test_an_image_for_a_texture_goes_in_converted_as_the_command_line_does(demo, tmp_path):
    import shutil
    import subprocess

    from conftest import png_rgba

    texture = "models/ship/hull_d.dds"
    width, height, _ = vestrel.read_dds(vestrel.GameFolder(demo).read(texture))
    image = tmp_path / "paint.png"
    image.write_bytes(png_rgba(width, height, bytes(i * 7 % 256 for i in range(width * height * 4))))
    other = tmp_path / "other"
    shutil.copytree(demo, other)

    vestrel.GameFolder(demo).replace(texture, image.read_bytes())
    subprocess.run([os.environ["VESTREL_CLI"], "replace", str(other), texture, str(image)],
                   check=True, capture_output=True)
    assert vestrel.GameFolder(demo).read(texture) == vestrel.GameFolder(other).read(texture)
    assert vestrel.GameFolder(demo).read(texture).startswith(b"DDS ")

    game = vestrel.GameFolder(demo)
    small = png_rgba(2, 2, bytes(16))
    with pytest.raises(vestrel.Error, match=r"resize=True"):
        game.replace(texture, small)
    game.replace(texture, small, resize=True)
    assert vestrel.read_dds(game.read(texture))[:2] == (width, height)
    game.replace(texture, image.read_bytes(), raw=True)  # the bytes as given
    assert game.read(texture) == image.read_bytes()


@pytest.mark.parametrize(
    "path, data, kind",
    [
        ("models/crate.tri", b"just some text", "text, but models/crate.tri is a .tri model"),
        ("models/ship/hull_d.dds", b"no picture at all", "text, but models/ship/hull_d.dds is a .dds texture"),
        ("docs/readme.txt", b"DDS " + bytes(124), "a DDS texture, but docs/readme.txt is text"),
    ],
)
def test_data_of_another_kind_than_the_entry_is_refused(demo, path, data, kind):
    game = vestrel.GameFolder(demo)
    before = game.read(path)
    with pytest.raises(vestrel.Error, match=f"the data is {kind}; nothing changed"):
        game.replace(path, data)
    assert game.read(path) == before
    game.replace(path, data, raw=True)
    assert game.read(path) == data


def test_reload_sees_what_another_program_changed(demo):
    game = vestrel.GameFolder(demo)
    vestrel.GameFolder(demo).replace("docs/readme.txt", b"changed elsewhere")
    assert game.read("docs/readme.txt") != b"changed elsewhere"
    game.reload()
    assert game.read("docs/readme.txt") == b"changed elsewhere"


def test_a_folder_without_archives_says_so(tmp_path):
    with pytest.raises(vestrel.Error, match="a.txt: no such file: .* holds no .stuff archives"):
        vestrel.GameFolder(tmp_path).read("a.txt")


def test_the_folder_is_a_mapping_of_paths_and_its_entries_read_their_own_copy(demo):
    game = vestrel.GameFolder(demo)
    assert len(game) == len(game.entries) == 15
    assert "Docs\\ReadMe.TXT" in game and "docs/nothing.txt" not in game
    assert game["docs/readme.txt"] == game.read("docs/readme.txt")
    with pytest.raises(KeyError):
        game["docs/nothing.txt"]
    assert [e.path for e in game] == [e.path for e in game.entries]
    assert repr(game).startswith("<vestrel.GameFolder") and "15 entries" in repr(game)

    kinds = {e.path: e.kind for e in game}
    assert (kinds["models/crate.tri"], kinds["models/ship/hull_d.dds"], kinds["docs/readme.txt"],
            kinds["sounds/waves.ogg"]) == ("model", "texture", "text", "sound")

    # A path two archives hold: each entry reads the copy of its own archive.
    with pytest.warns(UserWarning, match="is also in"):
        game.add("Textures.STUFF", "models/crate.tri", b"the second copy")
    copies = [e for e in game if e.path == "models/crate.tri"]
    assert [c.archive for c in copies] == ["Models.stuff", "Textures.STUFF"]
    assert copies[1].read() == b"the second copy" and copies[0].read() == game.read("models/crate.tri")
    game.replace("docs/readme.txt", b"changed")
    with pytest.raises(vestrel.Error, match="the archives changed since this entry was listed"):
        copies[0].read()


def test_changes_in_a_block_rewrite_each_archive_once_or_not_at_all(demo):
    game = vestrel.GameFolder(demo)
    before = {p.name: p.read_bytes() for p in demo.iterdir()}
    with pytest.raises(RuntimeError):
        with game.changes() as c:
            c.replace("docs/readme.txt", b"never")
            raise RuntimeError("the script stops")
    assert {p.name: p.read_bytes() for p in demo.iterdir()} == before

    with game.changes() as c:
        c.replace("docs/readme.txt", b"one")
        c.add("misc.Stuff", "docs/new.txt", b"two")
        c.remove("models/crate.tri")
        c.replace("models/ship/hull.tri", game.read("models/ship/hull.tri"))
        assert len(c) == 4
        assert game.read("docs/readme.txt") != b"one"  # nothing made before the block ends
    assert (game.read("docs/readme.txt"), game.read("docs/new.txt")) == (b"one", b"two")
    assert "models/crate.tri" not in game
    # One backup per archive, of the archive as it was before the block.
    assert (demo / "misc.Stuff.orig").read_bytes() == before["misc.Stuff"]
    assert (demo / "Models.stuff.orig").read_bytes() == before["Models.stuff"]
    with pytest.raises(vestrel.Error, match="made \\(or dropped\\) already"):
        c.remove("docs/readme.txt")

    # A refused change in the block leaves every archive as it was.
    now = {p.name: p.read_bytes() for p in demo.iterdir()}
    with pytest.raises(vestrel.Error, match="nothing changed"):
        with game.changes() as c:
            c.replace("docs/readme.txt", b"three")
            c.replace("models/ship/hull.tri", b"no model")
    assert {p.name: p.read_bytes() for p in demo.iterdir()} == now

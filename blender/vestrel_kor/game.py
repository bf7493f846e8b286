"""What the add-on asks of the vestrel module: game folders, models and
textures. Every call to the module goes through here."""

import os

import numpy as np

from .module import vestrel


def _field(record, name, index):
    value = getattr(record, name, None)
    return record[index] if value is None else value


def open_folder(path, names="windows-1250"):
    if not path or not os.path.isdir(path):
        raise OSError(f"the game folder {path!r} is not a folder")
    return vestrel().GameFolder(path, names=names)


def entries(folder):
    """(path, size, archive) of every file of the folder's archives."""
    return [(_field(e, "path", 0), _field(e, "size", 1), _field(e, "archive", 2)) for e in folder.entries]


def models_in(folder):
    """The .tri files of the archives, in tree order: (path, size, archive)."""
    return sorted((e for e in entries(folder) if e[0].lower().endswith(".tri")), key=lambda e: e[0].lower())


def archive_of(folder, path):
    wanted = path.lower().replace("\\", "/")
    for entry_path, _, archive in entries(folder):
        if entry_path.lower().replace("\\", "/") == wanted:
            return archive
    raise KeyError(f"{path}: not in the game's archives")


def textures_for(folder, model_path):
    """The .dds files named after the model (hull.tri: hull_d.dds, hull_n.dds
    anywhere in the archives), those in the model's own folder first."""
    stem = os.path.splitext(os.path.basename(model_path))[0].lower()
    folder_of_model = os.path.dirname(model_path.lower())
    found = [
        p
        for p, _, _ in entries(folder)
        if p.lower().endswith(".dds") and os.path.basename(p.lower()).startswith(stem + "_")
    ]
    return sorted(found, key=lambda p: (os.path.dirname(p.lower()) != folder_of_model, p.lower()))


def load_model(data):
    return vestrel().load_tri(data)


def decode_texture(data):
    """(width, height, RGBA bytes top row first) of .dds bytes."""
    width, height, rgba = vestrel().read_dds(data)
    return int(width), int(height), np.asarray(rgba, np.uint8)


def tri_bytes(shape, like):
    """The .tri file of shape (convert.Shape), version and vertex size those
    of like (a loaded model; None: version 1.4 with 32-byte vertices). The
    vertices' bytes past their first 32 are the shape's, as many as fit."""
    module = vestrel()
    model = module.Model(
        shape.positions, shape.surfaces, normals=shape.normals, uvs=shape.uvs, textures=shape.textures, like=like
    )
    records = model.vertex_data
    width = min(records.shape[1] - 32, shape.extra.shape[1])
    if width > 0:
        records[:, 32 : 32 + width] = shape.extra[:, :width]
    return bytes(module.save_tri(model))

"""A .tri model into a Blender mesh and back.

The axes are those Blender's glTF importer gives a model exported with
vestrel-cli export ... .glb: the model's y is Blender's z (up), its z is
Blender's -y, so a model looks the same whichever way it came. Texture
coordinates start at the image's top in the game and at its bottom in
Blender: v becomes 1 - v, and decoded textures are turned upside down.

The bytes a vertex holds past its first 32 (the game's own, never
interpreted here) ride along too, four at a time in integer point
attributes, so a model sent back keeps them for the vertices it kept.

Blender keeps custom normals compressed; the exact ones read from the file
ride along in a face-corner attribute, and an export takes them back
wherever they still agree with the normals Blender computes.
"""

import os

import bmesh  # noqa: F401  (registers the mesh types the API below uses)
import bpy
import numpy as np

NORMAL_ATTRIBUTE = "kor_normal"
EXTRA_ATTRIBUTE = "kor_vertex_bytes_{}"  # bytes 32 + 4j to 35 + 4j of each vertex
MAX_VERTICES = 65536

# Blender's axes from the model's, and back: a rotation, so faces keep
# their winding.
_TO_BLENDER = np.array([[1, 0, 0], [0, 0, -1], [0, 1, 0]], dtype=np.float32)


def to_blender(vectors):
    return vectors @ _TO_BLENDER.T


def from_blender(vectors):
    return vectors @ _TO_BLENDER


class ExportRefused(Exception):
    pass


# --- .tri to Blender --------------------------------------------------------


def _triangles(model):
    """All triangles as one (T, 3) array and each one's surface number."""
    parts, surface_of = [], []
    for number, surface in enumerate(model.surfaces):
        tris = np.asarray(surface.triangles, dtype=np.int64).reshape(-1, 3)
        parts.append(tris)
        surface_of.append(np.full(len(tris), number, dtype=np.int32))
    if not parts:
        return np.zeros((0, 3), np.int64), np.zeros(0, np.int32)
    return np.concatenate(parts), np.concatenate(surface_of)


def build_mesh(name, model, scale, materials):
    """A mesh of the model's vertices (one Blender vertex per vertex of the
    file) and triangles, surface after surface, surface i on material i.
    Returns the mesh and the number of triangles left out because they
    repeat a vertex (Blender has no such faces)."""
    positions = to_blender(np.asarray(model.positions, np.float32).reshape(-1, 3)) * np.float32(scale)
    normals = to_blender(np.asarray(model.normals, np.float32).reshape(-1, 3))
    uvs = np.asarray(model.uvs, np.float32).reshape(-1, 2)
    tris, surface_of = _triangles(model)
    corners = tris.reshape(-1)

    mesh = bpy.data.meshes.new(name)
    mesh.vertices.add(len(positions))
    mesh.vertices.foreach_set("co", positions.reshape(-1))
    mesh.loops.add(len(corners))
    mesh.loops.foreach_set("vertex_index", corners.astype(np.int32))
    mesh.polygons.add(len(tris))
    mesh.polygons.foreach_set("loop_start", np.arange(0, len(corners), 3, dtype=np.int32))
    mesh.polygons.foreach_set("loop_total", np.full(len(tris), 3, np.int32))
    mesh.polygons.foreach_set("material_index", surface_of)
    mesh.polygons.foreach_set("use_smooth", np.ones(len(tris), bool))
    for material in materials:
        mesh.materials.append(material)

    corner_uvs = uvs[corners].copy()
    corner_uvs[:, 1] = 1.0 - corner_uvs[:, 1]
    mesh.uv_layers.new(name="UVMap").data.foreach_set("uv", corner_uvs.reshape(-1))
    exact = mesh.attributes.new(NORMAL_ATTRIBUTE, "FLOAT_VECTOR", "CORNER")
    exact.data.foreach_set("vector", normals[corners].reshape(-1))

    _set_extra_bytes(mesh, np.asarray(model.vertex_data))

    mesh.update(calc_edges=True)
    # A triangle that repeats a vertex is no face to Blender: validate drops it.
    mesh.validate(clean_customdata=False)
    mesh.use_auto_smooth = True
    mesh.normals_split_custom_set_from_vertices([tuple(n) for n in normals])
    return mesh, len(tris) - len(mesh.polygons)


def _set_extra_bytes(mesh, records):
    extra = np.ascontiguousarray(records[:, 32:])
    if extra.shape[1] % 4 or not extra.shape[1]:
        return
    columns = extra.view(np.int32)
    for j in range(columns.shape[1]):
        attribute = mesh.attributes.new(EXTRA_ATTRIBUTE.format(j), "INT", "POINT")
        attribute.data.foreach_set("value", np.ascontiguousarray(columns[:, j]))


def _extra_bytes(mesh):
    """(vertices, k) int32: the extra vertex bytes the mesh carries."""
    columns = []
    while True:
        attribute = mesh.attributes.get(EXTRA_ATTRIBUTE.format(len(columns)))
        if attribute is None or attribute.domain != "POINT" or attribute.data_type != "INT":
            break
        values = np.empty(len(mesh.vertices), np.int32)
        attribute.data.foreach_get("value", values)
        columns.append(values)
    return np.column_stack(columns) if columns else np.zeros((len(mesh.vertices), 0), np.int32)


def build_image(name, width, height, rgba):
    """A packed image of RGBA bytes stored top row first."""
    pixels = np.asarray(rgba, np.uint8).reshape(height, width, 4)[::-1]
    image = bpy.data.images.new(name, width, height, alpha=True)
    image.pixels.foreach_set((pixels.astype(np.float32) / 255.0).reshape(-1))
    image.pack()
    return image


def build_material(name, image, texture):
    """A material showing image through its base colour (none: plain grey).
    texture is the name the surface's texture had in the game."""
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    material["kor_texture"] = texture
    if image is not None:
        nodes = material.node_tree.nodes
        shader = nodes.get("Principled BSDF")
        node = nodes.new("ShaderNodeTexImage")
        node.image = image
        node.location = (-300, 300)
        material.node_tree.links.new(node.outputs["Color"], shader.inputs["Base Color"])
    return material


# --- Blender to .tri --------------------------------------------------------


class Shape:
    """A model's geometry in the file's axes: vertex arrays and one (M, 3)
    triangle array per surface; textures names each surface's texture."""

    def __init__(self, positions, normals, uvs, surfaces, textures, extra):
        self.extra = extra  # (n, k) uint8: each vertex's bytes past its first 32
        self.positions = positions
        self.normals = normals
        self.uvs = uvs
        self.surfaces = surfaces
        self.textures = textures


def _material_key(obj, slot):
    if slot < len(obj.material_slots) and obj.material_slots[slot].material is not None:
        return obj.material_slots[slot].material.name
    return None


def _corner_normals(mesh, count):
    """The normals of the face corners: Blender's, or the file's own where
    they still agree with Blender's."""
    mesh.calc_normals_split()
    normals = np.empty(count * 3, np.float32)
    mesh.loops.foreach_get("normal", normals)
    normals = normals.reshape(-1, 3)
    exact = mesh.attributes.get(NORMAL_ATTRIBUTE)
    if exact is not None and exact.domain == "CORNER" and exact.data_type == "FLOAT_VECTOR":
        stored = np.empty(count * 3, np.float32)
        exact.data.foreach_get("vector", stored)
        stored = stored.reshape(-1, 3)
        agree = np.einsum("ij,ij->i", stored, normals) > 0.9999
        normals[agree] = stored[agree]
    return normals


def _corner_uvs(mesh, count):
    uvs = np.zeros(count * 2, np.float32)
    layer = mesh.uv_layers.active
    if layer is not None:
        layer.data.foreach_get("uv", uvs)
    uvs = uvs.reshape(-1, 2)
    uvs[:, 1] = 1.0 - uvs[:, 1]
    return uvs


def _object_corners(obj, depsgraph, scale):
    """One object's triangle corners in world space and the file's axes:
    (vertex, position, normal, uv) per corner, and each triangle's slot."""
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    try:
        mesh.calc_loop_triangles()
        count = len(mesh.loops)
        normals = _corner_normals(mesh, count)
        uvs = _corner_uvs(mesh, count)
        tris = len(mesh.loop_triangles)
        loops = np.empty(tris * 3, np.int32)
        mesh.loop_triangles.foreach_get("loops", loops)
        slots = np.empty(tris, np.int32)
        mesh.loop_triangles.foreach_get("material_index", slots)
        loop_verts = np.empty(count, np.int32)
        mesh.loops.foreach_get("vertex_index", loop_verts)
        co = np.empty(len(mesh.vertices) * 3, np.float32)
        mesh.vertices.foreach_get("co", co)
        extra = _extra_bytes(mesh)
    finally:
        evaluated.to_mesh_clear()

    matrix = np.array(obj.matrix_world, np.float64)
    co = co.reshape(-1, 3).astype(np.float64) @ matrix[:3, :3].T + matrix[:3, 3]
    normal_matrix = np.linalg.inv(matrix[:3, :3]).T
    world_normals = normals.astype(np.float64) @ normal_matrix.T
    lengths = np.linalg.norm(world_normals, axis=1, keepdims=True)
    world_normals = np.where(lengths > 0, world_normals / np.maximum(lengths, 1e-30), 0)
    if np.allclose(matrix, np.eye(4)):
        world_normals = normals  # no rounding for an object that was not moved
    verts = loop_verts[loops]
    positions = from_blender(co.astype(np.float32)) / np.float32(scale)
    return (
        verts,
        positions[verts],
        from_blender(np.asarray(world_normals, np.float32)[loops]),
        uvs[loops],
        slots,
        extra,
    )


def build_shape(objects, depsgraph, scale=1.0):
    """The meshes of objects as one model: their triangles, one surface per
    material (the first object's slots first, a material shared by several
    objects one surface), vertices shared where position, normal and texture
    coordinates all agree. Refused past 65,536 vertices."""
    surface_keys, textures = [], []
    rows, surface_of_tri, extras = [], [], []
    for number, obj in enumerate(objects):
        verts, positions, normals, uvs, slots, extra = _object_corners(obj, depsgraph, scale)
        extras.append(extra)
        slot_count = max(len(obj.material_slots), 1)
        slot_surface = []
        for slot in range(slot_count):
            key = _material_key(obj, slot)
            if key not in surface_keys:
                surface_keys.append(key)
                material = bpy.data.materials.get(key) if key else None
                textures.append(str(material.get("kor_texture", "")) if material else "")
            slot_surface.append(surface_keys.index(key))
        slots = np.clip(slots, 0, slot_count - 1)
        surface_of_tri.append(np.asarray(slot_surface, np.int32)[slots])
        # The object and vertex numbers lead the key, so an unchanged import
        # keeps its vertices in the file's order.
        head = np.column_stack([np.full(len(verts), number), verts]).astype(np.float32)
        rows.append(np.column_stack([head, positions, normals, uvs]))

    if not rows or sum(len(r) for r in rows) == 0:
        raise ExportRefused("nothing to export: the selected meshes have no faces")
    corners = np.concatenate(rows)
    if not np.all(np.isfinite(corners)):
        raise ExportRefused("a position, normal or texture coordinate is not a finite number")
    unique, inverse = np.unique(corners, axis=0, return_inverse=True)
    if len(unique) > MAX_VERTICES:
        raise ExportRefused(
            f"the model has {len(unique):,} vertices; a .tri model holds at most "
            f"{MAX_VERTICES:,} (its triangles use 16-bit vertex numbers)"
        )
    triangles = inverse.reshape(-1, 3).astype(np.uint16)
    surface_of = np.concatenate(surface_of_tri)
    surfaces = [triangles[surface_of == s] for s in range(len(surface_keys))]
    return Shape(
        np.ascontiguousarray(unique[:, 2:5]),
        np.ascontiguousarray(unique[:, 5:8]),
        np.ascontiguousarray(unique[:, 8:10]),
        surfaces,
        textures,
        _shape_extra(unique, extras),
    )


def _shape_extra(unique, extras):
    """The extra bytes of each model vertex: those of the Blender vertex it
    came from (object and vertex number lead its row)."""
    width = max(e.shape[1] for e in extras)
    out = np.zeros((len(unique), width), np.int32)
    owner, vertex = unique[:, 0].astype(np.int64), unique[:, 1].astype(np.int64)
    for number, extra in enumerate(extras):
        mine = owner == number
        out[mine, : extra.shape[1]] = extra[vertex[mine]]
    return out.view(np.uint8).reshape(len(unique), width * 4)

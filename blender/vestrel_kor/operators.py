"""The add-on's commands: import from disk or from the game folder, export,
send back into the game."""

import os

import bpy
from bpy.props import BoolProperty, CollectionProperty, EnumProperty, FloatProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import convert, game
from .module import ModuleMissing

# The code pages the module reads archive names in (the game's own first).
CODE_PAGES = ("windows-1250", "windows-1251", "windows-1252", "cp437", "cp852", "latin1", "utf-8")

# The scale of the exports: positions are multiplied by it on the way in
# and divided by it on the way out.
SCALE = dict(
    name="Scale",
    description="Multiplies every position, as the exports' scale does",
    default=1.0,
    min=0.001,
    max=1000.0,
    soft_min=0.05,
    soft_max=1.0,
    step=5,
)
TEXTURES = dict(
    name="Textures",
    description="The .dds texture of each surface in surface order, separated by commas "
    "(empty: the .dds files named after the model, such as hull_d.dds for hull.tri)",
    default="",
)

# Object properties that remember where a model came from.
SOURCE = "kor_source"  # the archive path, or the file on disk
GAME = "kor_game"  # the game folder, empty for a file on disk


def _preferences(context):
    addon = context.preferences.addons.get(__package__)
    return addon.preferences if addon else None


def _default_game_folder(context):
    prefs = _preferences(context)
    return prefs.game_folder if prefs else ""


def _names(context):
    prefs = _preferences(context)
    return prefs.names if prefs and prefs.names else "windows-1250"


def _split_names(text):
    return [name.strip() for name in text.split(",") if name.strip()]


def _import(context, name, data, scale, textures, read_texture, source, game_folder):
    """Builds the model of .tri bytes into the scene: one object, one
    material per surface with its texture. read_texture gives a texture's
    bytes by name (None when there is none). Returns (object, warnings)."""
    model = game.load_model(data)
    warnings = []
    images = {}
    materials = []
    try:
        for number in range(len(model.surfaces)):
            texture = textures[number] if number < len(textures) else ""
            image = None
            if texture:
                if texture not in images:
                    images[texture] = _texture_image(texture, read_texture, warnings)
                image = images[texture]
            label = os.path.splitext(os.path.basename(texture))[0] if texture else "surface"
            materials.append(convert.build_material(f"{name}.{number} {label}", image, texture))
        mesh, dropped = convert.build_mesh(name, model, scale, materials)
    except Exception:
        # A failed import leaves nothing of itself in the file.
        for material in materials:
            bpy.data.materials.remove(material)
        for image in images.values():
            if image is not None:
                bpy.data.images.remove(image)
        raise
    if dropped:
        warnings.append(
            f"{dropped} triangle(s) Blender cannot hold were left out "
            "(a corner repeated, or the same corners as another triangle)"
        )
    obj = bpy.data.objects.new(name, mesh)
    obj[SOURCE] = source
    obj[GAME] = game_folder
    obj["kor_scale"] = scale
    context.collection.objects.link(obj)
    for other in context.selected_objects:
        other.select_set(False)
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj, warnings


def _texture_image(texture, read_texture, warnings):
    try:
        data = read_texture(texture)
        if data is None:
            warnings.append(f"{texture}: no such texture")
            return None
        width, height, rgba = game.decode_texture(data)
        return convert.build_image(os.path.basename(texture), width, height, rgba)
    except Exception as error:  # the module's error says why
        warnings.append(f"{texture}: {error}")
        return None


def _reason(path, error):
    """What went wrong, naming path once."""
    text = error.strerror if isinstance(error, OSError) and error.strerror else str(error)
    return text if text.startswith(path) else f"{path}: {text}"


def _report_import(operator, obj, warnings):
    for warning in warnings:
        operator.report({"WARNING"}, warning)
    mesh = obj.data
    operator.report({"INFO"}, f"{obj.name}: {len(mesh.polygons)} triangles, {len(mesh.materials)} surfaces")


class ImportTri(bpy.types.Operator, ImportHelper):
    """Import a KOR model (.tri) from disk"""

    bl_idname = "import_scene.kor_tri"
    bl_label = "Import KOR model"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = ".tri"
    filter_glob: StringProperty(default="*.tri", options={"HIDDEN"})
    scale: FloatProperty(**SCALE)
    textures: StringProperty(**TEXTURES)

    def execute(self, context):
        folder = os.path.dirname(self.filepath)

        def read_texture(name):
            path = name if os.path.isabs(name) else os.path.join(folder, name)
            if not os.path.isfile(path):
                return None
            with open(path, "rb") as file:
                return file.read()

        textures = _split_names(self.textures)
        if not textures:
            stem = os.path.splitext(os.path.basename(self.filepath))[0].lower() + "_"
            try:
                names = os.listdir(folder or ".")
            except OSError:
                names = []
            textures = sorted(n for n in names if n.lower().endswith(".dds") and n.lower().startswith(stem))
        try:
            with open(self.filepath, "rb") as file:
                data = file.read()
            name = os.path.splitext(os.path.basename(self.filepath))[0]
            obj, warnings = _import(context, name, data, self.scale, textures, read_texture, self.filepath, "")
        except ModuleMissing as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        except Exception as error:
            self.report({"ERROR"}, _reason(self.filepath, error))
            return {"CANCELLED"}
        _report_import(self, obj, warnings)
        return {"FINISHED"}


class ModelEntry(bpy.types.PropertyGroup):
    path: StringProperty()
    archive: StringProperty()
    size: IntProperty()


class KOR_UL_models(bpy.types.UIList):
    """The archives' models, filtered by the text under the list."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.use_filter_show = True  # the filter field open from the start

    def draw_item(self, context, layout, data, item, icon, active_data, active_propname, index):
        row = layout.row()
        row.label(text=item.path, icon="MESH_DATA")
        row.label(text=f"{item.archive}  {item.size / 1024:.1f} KB")


def _fill_model_list(context, folder_path):
    """Puts the folder's models into the list the dialog shows; the reason
    when the folder cannot be read."""
    wm = context.window_manager
    wm.kor_models.clear()
    wm.kor_models_index = -1  # nothing is chosen until the user picks
    if not folder_path:
        return "Choose the game folder (the folder that holds the .stuff archives)"
    try:
        folder = game.open_folder(folder_path, _names(context))
        for path, size, archive in game.models_in(folder):
            entry = wm.kor_models.add()
            entry.path, entry.size, entry.archive = path, int(size), os.path.basename(str(archive))
    except Exception as error:
        return str(error)
    return "" if len(wm.kor_models) else "The game folder's archives hold no .tri model"


def _game_folder_changed(self, context):
    self.problem = _fill_model_list(context, bpy.path.abspath(self.game_folder))


class ImportTriFromGame(bpy.types.Operator):
    """Import a KOR model (.tri) straight from the game's archives"""

    bl_idname = "import_scene.kor_tri_game"
    bl_label = "Import KOR model from game folder"
    bl_options = {"REGISTER", "UNDO"}

    game_folder: StringProperty(
        name="Game folder", subtype="DIR_PATH", update=_game_folder_changed,
        description="The folder that holds the game's .stuff archives",
    )
    model: StringProperty(name="Model", description="The model's path in the archives (empty: the one picked in the list)")
    scale: FloatProperty(**SCALE)
    textures: StringProperty(**TEXTURES)
    problem: StringProperty(options={"HIDDEN", "SKIP_SAVE"})

    def invoke(self, context, event):
        if not self.game_folder:
            self.game_folder = _default_game_folder(context)  # fills the list
        else:
            self.problem = _fill_model_list(context, bpy.path.abspath(self.game_folder))
        return context.window_manager.invoke_props_dialog(self, width=640)

    def draw(self, context):
        layout = self.layout
        wm = context.window_manager
        layout.prop(self, "game_folder")
        if self.problem:
            layout.label(text=self.problem, icon="ERROR")
        layout.template_list("KOR_UL_models", "", wm, "kor_models", wm, "kor_models_index", rows=12)
        layout.prop(self, "textures")
        layout.prop(self, "scale")

    def _chosen_model(self, context):
        if self.model:
            return self.model
        wm = context.window_manager
        if 0 <= wm.kor_models_index < len(wm.kor_models):
            return wm.kor_models[wm.kor_models_index].path
        return ""

    def execute(self, context):
        game_folder = bpy.path.abspath(self.game_folder or _default_game_folder(context))
        path = self._chosen_model(context)
        if not path:
            self.report({"ERROR"}, "No model chosen")
            return {"CANCELLED"}
        try:
            folder = game.open_folder(game_folder, _names(context))
        except ModuleMissing as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        except Exception as error:  # the folder's or the code page's problem, not the model's
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        try:
            textures = _split_names(self.textures) or game.textures_for(folder, path)

            def read_texture(name):
                try:
                    return folder.read(name)
                except Exception:
                    return None

            name = os.path.splitext(os.path.basename(path))[0]
            obj, warnings = _import(context, name, folder.read(path), self.scale, textures, read_texture, path, game_folder)
            prefs = _preferences(context)
            if prefs is not None and not prefs.game_folder:
                prefs.game_folder = game_folder  # the next import starts there
        except ModuleMissing as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        except Exception as error:
            self.report({"ERROR"}, _reason(path, error))
            return {"CANCELLED"}
        _report_import(self, obj, warnings)
        return {"FINISHED"}


def _meshes_to_export(context):
    objects = [o for o in context.selected_objects if o.type == "MESH"]
    if not objects and context.active_object is not None and context.active_object.type == "MESH":
        objects = [context.active_object]
    return sorted(objects, key=lambda o: o.name)


def _original_of(obj, context):
    """The model an imported object came from, loaded; None when it cannot
    be had (not imported, or its file is gone)."""
    source = obj.get(SOURCE, "") if obj else ""
    if not source:
        return None
    try:
        if obj.get(GAME, ""):
            return game.load_model(game.open_folder(obj[GAME], _names(context)).read(source))
        with open(source, "rb") as file:
            return game.load_model(file.read())
    except Exception:
        return None


def _shape_of(context, objects, scale):
    depsgraph = context.evaluated_depsgraph_get()
    return convert.build_shape(objects, depsgraph, scale)


class ExportTri(bpy.types.Operator, ExportHelper):
    """Export the selected meshes as one KOR model (.tri): triangulated, one surface per material"""

    bl_idname = "export_scene.kor_tri"
    bl_label = "Export KOR model"
    bl_options = {"REGISTER", "PRESET"}

    filename_ext = ".tri"
    filter_glob: StringProperty(default="*.tri", options={"HIDDEN"})
    like: StringProperty(
        name="Like", subtype="FILE_PATH",
        description="Take version and vertex size from this original .tri "
        "(empty: the model the object was imported from, else version 1.4 with 32-byte vertices)",
    )
    scale: FloatProperty(**SCALE)

    def invoke(self, context, event):
        obj = context.active_object
        if obj is not None and "kor_scale" in obj:
            self.scale = obj["kor_scale"]  # the scale it was imported with
        return super().invoke(context, event)

    def _scale(self, context):
        """The scale asked for, or else the one the object was imported with
        (a script's call passes none)."""
        obj = context.active_object
        if not self.properties.is_property_set("scale") and obj is not None and "kor_scale" in obj:
            return obj["kor_scale"]
        return self.scale

    def execute(self, context):
        objects = _meshes_to_export(context)
        if not objects:
            self.report({"ERROR"}, "Select the mesh(es) to export")
            return {"CANCELLED"}
        try:
            if self.like:
                with open(bpy.path.abspath(self.like), "rb") as file:
                    like = game.load_model(file.read())
            else:
                like = _original_of(context.active_object or objects[0], context)
            shape = _shape_of(context, objects, self._scale(context))
            data = game.tri_bytes(shape, like)
            with open(self.filepath, "wb") as file:
                file.write(data)
        except (ModuleMissing, convert.ExportRefused) as error:
            self.report({"ERROR"}, f"Not exported: {error}")
            return {"CANCELLED"}
        except Exception as error:
            self.report({"ERROR"}, _reason(self.filepath, error))
            return {"CANCELLED"}
        count = sum(len(s) for s in shape.surfaces)
        self.report({"INFO"}, f"{self.filepath}: {len(shape.positions)} vertices, {count} triangles, {len(shape.surfaces)} surfaces")
        return {"FINISHED"}


class SendBack(bpy.types.Operator):
    """Replace the model this object was imported from in the game's archive (its original is kept as a backup)"""

    bl_idname = "export_scene.kor_tri_send_back"
    bl_label = "Send back into the game"
    bl_options = {"REGISTER"}

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == "MESH" and bool(obj.get(GAME, "")) and bool(obj.get(SOURCE, ""))

    # What the question says, found once when it opens: drawing it again
    # (as Blender does on every mouse move) reads nothing.
    archive: StringProperty(options={"HIDDEN", "SKIP_SAVE"})
    summary: StringProperty(options={"HIDDEN", "SKIP_SAVE"})

    def invoke(self, context, event):
        obj = context.active_object
        try:
            folder = game.open_folder(obj[GAME], _names(context))
            self.archive = os.path.basename(str(game.archive_of(folder, obj[SOURCE])))
        except Exception:
            self.archive = ""
        try:
            objects = _objects_of_model(context, obj)
            shape = _shape_of(context, objects, obj.get("kor_scale", 1.0))
            self.summary = _sent_summary(objects, shape)
        except Exception as error:
            self.summary = f"Not sendable: {error}"
        return context.window_manager.invoke_props_dialog(self, width=520)

    def draw(self, context):
        obj = context.active_object
        archive = self.archive
        column = self.layout.column()
        column.label(text=f"Replace {obj[SOURCE]} in {archive or 'its archive'}?")
        column.label(text=self.summary)
        column.label(text=f"Game folder: {obj[GAME]}")
        if archive:
            backup = os.path.join(obj[GAME], archive + ".orig")
            kept = os.path.exists(backup)
            column.label(text=f"Its original {'stays kept' if kept else 'is kept'} as {archive}.orig.")

    def execute(self, context):
        obj = context.active_object
        objects = _objects_of_model(context, obj)
        path, game_folder = obj[SOURCE], obj[GAME]
        try:
            folder = game.open_folder(game_folder, _names(context))
            like = game.load_model(folder.read(path))
            shape = _shape_of(context, objects, obj.get("kor_scale", 1.0))
            folder.replace(path, game.tri_bytes(shape, like))
        except (ModuleMissing, convert.ExportRefused) as error:
            self.report({"ERROR"}, f"Not sent back: {error}")
            return {"CANCELLED"}
        except Exception as error:
            self.report({"ERROR"}, "Not sent back: " + _reason(path, error))
            return {"CANCELLED"}
        self.report({"INFO"}, f"{path}: replaced in the game's archive ({_sent_summary(objects, shape)})")
        return {"FINISHED"}


def _objects_of_model(context, obj):
    """What is sent back for obj: the selected meshes imported from the same
    model of the same game folder, obj first, so that its materials give the
    surfaces in the model's order. Other selected objects stay out."""
    same = [
        o for o in _meshes_to_export(context)
        if o is not obj and o.get(SOURCE, "") == obj[SOURCE] and o.get(GAME, "") == obj[GAME]
    ]
    return [obj] + same


def _sent_summary(objects, shape):
    triangles = sum(len(s) for s in shape.surfaces)
    names = ", ".join(o.name for o in objects)
    return (f"{len(objects)} object(s) ({names}): {len(shape.surfaces)} surface(s), "
            f"{triangles} triangle(s)")


class Preferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    game_folder: StringProperty(
        name="Game folder", subtype="DIR_PATH",
        description="The folder that holds KOR's .stuff archives",
    )
    names: EnumProperty(
        name="Names code page", default="windows-1250",
        description="The code page of the names in the archives",
        items=[(page, page, "") for page in CODE_PAGES],
    )

    def draw(self, context):
        self.layout.prop(self, "game_folder")
        self.layout.prop(self, "names")


CLASSES = (ModelEntry, KOR_UL_models, ImportTri, ImportTriFromGame, ExportTri, SendBack, Preferences)


def register_properties():
    bpy.types.WindowManager.kor_models = CollectionProperty(type=ModelEntry)
    bpy.types.WindowManager.kor_models_index = IntProperty()


def unregister_properties():
    del bpy.types.WindowManager.kor_models_index
    del bpy.types.WindowManager.kor_models

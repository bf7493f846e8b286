"""KOR's .tri models in Blender: import from disk or from the game's
archives, export, and send an edited model back into its archive."""

bl_info = {
    "name": "KOR models (Vestrel)",
    "author": "Vestrel",
    "version": (0, 4, 0),
    "blender": (3, 4, 0),
    "location": "File > Import / Export > KOR model (.tri)",
    "description": "Imports and exports KOR's .tri models, from and into the game's archives",
    "category": "Import-Export",
}

import bpy

from . import operators


def menu_import(self, context):
    self.layout.operator(operators.ImportTri.bl_idname, text="KOR model (.tri)")
    self.layout.operator(operators.ImportTriFromGame.bl_idname, text="KOR model (.tri) from game folder...")


def menu_export(self, context):
    self.layout.operator(operators.ExportTri.bl_idname, text="KOR model (.tri)")
    self.layout.operator(operators.SendBack.bl_idname, text="Send back into the game")


def register():
    for cls in operators.CLASSES:
        bpy.utils.register_class(cls)
    operators.register_properties()
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    operators.unregister_properties()
    for cls in reversed(operators.CLASSES):
        bpy.utils.unregister_class(cls)

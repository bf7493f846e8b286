"""Run by scripts/blender-screenshots inside Blender on a virtual display:
opens the add-on's dialogs and takes pictures of the X display."""

import os
import subprocess

import bpy

SHOTS = os.environ["VESTREL_SHOTS"]
DEMO = os.environ["VESTREL_DEMO_DIR"]


def area_of(kind):
    window = bpy.context.window_manager.windows[0]
    for area in window.screen.areas:
        if area.type == kind:
            return window, area
    raise LookupError(kind)


def shoot(name):
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name)], check=True)


def close_splash():
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    bpy.app.timers.register(step_dialog, first_interval=1.0)


def step_dialog():
    bpy.ops.preferences.addon_install(filepath=os.environ["VESTREL_ADDON_ZIP"], overwrite=True)
    bpy.ops.preferences.addon_enable(module="vestrel_kor")
    bpy.context.preferences.addons["vestrel_kor"].preferences.game_folder = DEMO
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    window, area = area_of("VIEW_3D")
    region = next(r for r in area.regions if r.type == "WINDOW")
    with bpy.context.temp_override(window=window, area=area, region=region):
        bpy.ops.import_scene.kor_tri_game("INVOKE_DEFAULT")
    bpy.app.timers.register(step_dialog_shot, first_interval=2.0)


def step_dialog_shot():
    shoot("screenshot-blender-import.png")
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    bpy.app.timers.register(step_model, first_interval=1.0)


def step_model():
    bpy.ops.import_scene.kor_tri_game(game_folder=DEMO, model="models/ship/hull.tri")
    window, area = area_of("VIEW_3D")
    space = area.spaces.active
    space.shading.type = "SOLID"
    space.shading.color_type = "TEXTURE"
    space.shading.light = "STUDIO"
    space.overlay.show_floor = True
    region = next(r for r in area.regions if r.type == "WINDOW")
    view = space.region_3d
    view.view_perspective = "PERSP"
    with bpy.context.temp_override(window=window, area=area, region=region):
        bpy.ops.view3d.view_axis(type="FRONT")
        bpy.ops.view3d.view_orbit(angle=0.7, type="ORBITLEFT")
        bpy.ops.view3d.view_orbit(angle=0.45, type="ORBITUP")
        bpy.ops.view3d.view_selected()
    bpy.app.timers.register(step_model_shot, first_interval=2.0)


def step_model_shot():
    shoot("screenshot-blender-model.png")
    bpy.ops.wm.quit_blender()


bpy.app.timers.register(close_splash, first_interval=2.0)

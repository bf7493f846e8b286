"""Finds the vestrel module: the one the add-on's zip carries beside this file,
else one installed on Python's path (Vestrel's package installs it there)."""

import glob
import importlib
import importlib.machinery
import os
import sys

MISSING = (
    "The vestrel module was not found. Install the add-on from "
    "vestrel-blender.zip, which carries it, or install Vestrel's package, "
    "which puts it on Python's path."
)

_module = None
_failure = None


class ModuleMissing(Exception):
    pass


def _bundled_files():
    here = os.path.dirname(os.path.abspath(__file__))
    return [os.path.basename(p) for p in glob.glob(os.path.join(here, "vestrel.*")) if p.endswith((".so", ".pyd"))]


def _find():
    """The module, or ImportError saying why neither the bundled nor an
    installed one loads."""
    bundled = _bundled_files()
    try:
        return importlib.import_module(".vestrel", __package__)
    except ImportError as error:
        bundled_failure = error
    try:
        return importlib.import_module("vestrel")
    except ImportError as error:
        if not bundled:
            raise
        loadable = ["vestrel" + s for s in importlib.machinery.EXTENSION_SUFFIXES]
        if not any(name in loadable for name in bundled):
            version = "%d.%d" % sys.version_info[:2]
            raise ImportError(
                f"the add-on's {bundled[0]} is built for another Python than this Blender's {version}"
            ) from error
        raise ImportError(f"the add-on's {bundled[0]} does not load: {bundled_failure}") from error


def vestrel():
    """The vestrel module; raises ModuleMissing with a message for the user."""
    global _module, _failure
    if _module is None and _failure is None:
        try:
            _module = _find()
        except ImportError as error:
            _failure = str(error)
    if _module is None:
        raise ModuleMissing(f"{MISSING} ({_failure})")
    return _module

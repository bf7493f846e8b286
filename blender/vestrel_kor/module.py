"""Finds the vestrel module: the one the add-on's zip carries beside this file,
else one installed on Python's path (Vestrel's package installs it there)."""

import importlib

MISSING = (
    "The vestrel module was not found. Install the add-on from "
    "vestrel-blender.zip, which carries it, or install Vestrel's package, "
    "which puts it on Python's path."
)

_module = None
_failure = None


class ModuleMissing(Exception):
    pass


def _find():
    try:
        return importlib.import_module(".vestrel", __package__)
    except ImportError:
        pass
    return importlib.import_module("vestrel")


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

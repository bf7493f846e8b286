import os
import shutil
import struct

import pytest


@pytest.fixture
def demo(tmp_path):
    """A copy of the generated demo game folder, free to change."""
    folder = tmp_path / "game"
    shutil.copytree(os.environ["VESTREL_DEMO_DIR"], folder)
    (folder / "stamp").unlink()
    return folder


def dds_argb(width, height, pixels):
    """An uncompressed A8R8G8B8 .dds file of pixels, (r, g, b, a) rows top to bottom."""
    header = struct.pack(
        "<4s7I44x8I20x",
        b"DDS ", 124, 0x100F, height, width, width * 4, 0, 1,
        32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
    )
    header = header[:108] + struct.pack("<I", 0x1000) + bytes(16)
    body = b"".join(bytes((b, g, r, a)) for r, g, b, a in pixels)
    return header + body


def png_rgba(width, height, rgba):
    """A PNG file of rgba (height * width * 4 bytes, rows top to bottom)."""
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

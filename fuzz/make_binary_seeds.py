#!/usr/bin/python3
"""Writes a binary DXF copy of each text DXF file named, beside it as NAME_bin.dxf.

    /usr/bin/python3 fuzz/make_binary_seeds.py [--two-byte] FILE.dxf...

ezdxf decodes the text into group codes and values and its BinaryTagWriter writes them again,
with one-byte group codes for files of AC1009 (R12) and before, two-byte ones after (always
with --two-byte, the copy then named NAME_bin2.dxf): the binary seeds of the fuzzer come from
another implementation than the reader under test.
Python 3 standard library and ezdxf (python3-ezdxf) only.
"""

import os
import sys

from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler
from ezdxf.lldxf.tagwriter import BinaryTagWriter


def binary_copy(path, two_byte):
    with open(path, encoding="latin-1", newline=None) as f:
        tags = list(tag_compiler(ascii_tags_loader(f)))
    version = "AC1009"
    for k, tag in enumerate(tags[:-1]):
        if tag.code == 9 and tag.value == "$ACADVER":
            version = tags[k + 1].value
            break
    if two_byte:
        version = max(version, "AC1015")
    out = path[: -len(".dxf")] + ("_bin2.dxf" if two_byte else "_bin.dxf")
    with open(out, "wb") as f:
        writer = BinaryTagWriter(f, dxfversion=version, encoding="latin-1")
        writer.write_signature()
        for tag in tags:
            if tag.code != 999:  # comments have no binary form
                writer.write_tag(tag)
    return out


def main(argv):
    two_byte = len(argv) > 1 and argv[1] == "--two-byte"
    paths = argv[2:] if two_byte else argv[1:]
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for path in paths:
        out = binary_copy(path, two_byte)
        print("%s: %d bytes" % (out, os.path.getsize(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

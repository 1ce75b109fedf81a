#!/usr/bin/env python3
"""Prints the version resource of a Windows program, as Properties, Details
shows it: one "NAME=VALUE" line per string, then "FILEVERSION=a.b.c.d" and
"FLAGS=0x...". Reads the PE file's resource section itself.

    tests/release/peversion.py PROGRAM.exe
"""
import struct
import sys


def resource_tree(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rva, size = struct.unpack_from("<II", data, directories + 2 * 8)  # the resource directory
    table = optional + optional_size
    for i in range(sections):
        virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if address <= rva < address + max(virtual_size, raw_size):
            return raw + rva - address, raw - address
    sys.exit("no resource section")


def entries(data, base, offset):
    named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
    for i in range(named + numbered):
        ident, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
        yield ident, target


def version_block(data):
    base, to_file = resource_tree(data)
    for ident, target in entries(data, base, 0):
        if ident == 16 and target & 0x80000000:  # RT_VERSION
            _, names = next(entries(data, base, target & 0x7FFFFFFF))
            _, leaf = next(entries(data, base, names & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            return data[rva + to_file:rva + to_file + size]
    sys.exit("no version resource")


def block(data, at):
    """(key, value bytes, children, end) of the block at `at`."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        children.append(block(data, child))
        child = (children[-1][3] + 3) & ~3
    return key, value, children, end


def main():
    with open(sys.argv[1], "rb") as f:
        data = version_block(f.read())
    key, fixed, children, _ = block(data, 0)
    signature, _, ms, ls, _, _, _, flags = struct.unpack_from("<IIIIIIII", fixed)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        sys.exit("not a version resource")
    for name, _, tables, _ in children:
        if name == "StringFileInfo":
            for _, _, strings, _ in tables:
                for string, value, _, _ in strings:
                    print(f"{string}={value.decode('utf-16-le').rstrip(chr(0))}")
    print(f"FILEVERSION={ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
    print(f"FLAGS={flags:#x}")


if __name__ == "__main__":
    main()

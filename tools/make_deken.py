#!/usr/bin/python3
"""Writes the deken package of bounce~ from a build: the file that Pd's "Find externals" installs.

usage: /usr/bin/python3 tools/make_deken.py [--build DIR] [--out DIR]

--build is the CMake build directory that built bounce~ (default build/native); --out is where
the package goes (default BUILD/deken). Written there:

  bounce~[vVERSION](Linux-amd64-32).dek   a zip of the folder bounce~/: the external under the
                                           name that tells its platform (bounce~.l_amd64),
                                           stripped of its debug info, the help patch, README.txt
                                           and LICENSE.txt
  ....dek.sha256                           the package's SHA-256, in hex, as deken reads it
  ....dek.txt                              the objects file: each object and its description
  bounce~.l_amd64.debug                    the debug info, which the packaged external names

The platform comes from the external's ELF header; the float size is 32, which the binding
asserts (t_float and t_sample are float). The version is the build's project version, and the
help patch's META subpatch must carry the same. The zip is the same bytes for the same build:
its entries are sorted, dated 1980-01-01 and given fixed permissions.

Exits 0 on success, 2 when the build or the help patch is not fit to package.
"""
import argparse
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

NAME = "bounce~"
FLOAT_SIZE = 32
ZIP_DATE = (1980, 1, 1, 0, 0, 0)  # the earliest a zip entry can say: no build time in the bytes

# ELF e_machine -> (deken's CPU name, Pd's Linux extension). Pd looks for .l_<cpu> first.
MACHINES = {62: ("amd64", ".l_amd64"), 3: ("i386", ".l_i386"), 183: ("arm64", ".l_arm64"),
            40: ("armv7", ".l_arm")}


class Unfit(Exception):
    pass


def project_version(build):
    cache = os.path.join(build, "CMakeCache.txt")
    try:
        with open(cache) as f:
            for line in f:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except OSError as e:
        raise Unfit(f"{cache}: {e.strerror}: not a CMake build directory")
    raise Unfit(f"{cache}: no CMAKE_PROJECT_VERSION")


def elf_platform(path):
    """The deken CPU name and Pd extension of a Linux ELF shared object."""
    with open(path, "rb") as f:
        head = f.read(20)
    if len(head) < 20 or head[:4] != b"\x7fELF":
        raise Unfit(f"{path}: not an ELF file")
    little = head[5] == 1
    elf_type, machine = struct.unpack("<HH" if little else ">HH", head[16:20])
    if elf_type != 3:
        raise Unfit(f"{path}: not a shared object (ELF type {elf_type})")
    if machine not in MACHINES:
        raise Unfit(f"{path}: no deken name for ELF machine {machine}")
    return MACHINES[machine]


def meta_fields(help_path):
    """KEY -> value of the text lines of the help patch's META subpatch."""
    with open(help_path) as f:
        text = f.read()
    match = re.search(r"#N canvas [^;]* META \d+;\n(.*?)#X restore [^;]* pd META;", text, re.S)
    if not match:
        raise Unfit(f"{help_path}: no pd META subpatch")
    fields = {}
    for rec in re.split(r"(?<!\\);\s*\n", match.group(1)):
        words = rec.split(None, 4)
        if len(words) == 5 and words[:2] == ["#X", "text"]:
            key, _, value = words[4].partition(" ")
            # Pd escapes commas and semicolons in a saved text: the description reads without.
            value = re.sub(r" \\([,;])", r"\1", value)
            fields[key] = re.sub(r", f \d+$", "", value).strip()
    return fields


def strip_debug(external, packaged, debug_file):
    """The packaged external without its debug info, pointing at that info kept in debug_file."""
    try:
        subprocess.run(["objcopy", "--only-keep-debug", external, debug_file], check=True)
        subprocess.run(["objcopy", "--strip-debug", "--add-gnu-debuglink=" + debug_file,
                        external, packaged], check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        raise Unfit(f"objcopy failed on {external}: {e}")


def add_entry(archive, name, data, mode):
    info = zipfile.ZipInfo(name, ZIP_DATE)
    info.create_system = 3  # Unix, so that the permission bits below count
    info.external_attr = mode << 16
    if name.endswith("/"):
        info.external_attr |= 0x10  # MS-DOS directory flag
        archive.writestr(info, b"")
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)


def make_package(build, out, root):
    version = project_version(build)
    pd_dir = os.path.join(build, "pd")
    external = os.path.join(pd_dir, NAME + ".pd_linux")
    help_patch = os.path.join(pd_dir, NAME + "-help.pd")
    for path in (external, help_patch):
        if not os.path.isfile(path):
            raise Unfit(f"{path}: missing; build bounce~ first (it needs m_pd.h, Debian: "
                        "puredata-dev)")
    cpu, extension = elf_platform(external)
    meta = meta_fields(help_patch)
    if meta.get("VERSION") != version:
        raise Unfit(f"{help_patch}: META says VERSION {meta.get('VERSION')}, the build is "
                    f"{version}")
    if not meta.get("DESCRIPTION"):
        raise Unfit(f"{help_patch}: META has no DESCRIPTION")

    stem = f"{NAME}[v{version}](Linux-{cpu}-{FLOAT_SIZE})"
    os.makedirs(out, exist_ok=True)
    debug_file = os.path.join(out, NAME + extension + ".debug")
    with tempfile.TemporaryDirectory(dir=out) as tmp:
        packaged = os.path.join(tmp, NAME + extension)
        strip_debug(external, packaged, debug_file)
        files = {
            NAME + extension: (packaged, 0o755),
            NAME + "-help.pd": (help_patch, 0o644),
            "README.txt": (os.path.join(root, "pd", "README.txt"), 0o644),
            "LICENSE.txt": (os.path.join(root, "LICENSE"), 0o644),
        }
        partial = os.path.join(tmp, "package.dek")
        with zipfile.ZipFile(partial, "w") as archive:
            add_entry(archive, NAME + "/", b"", 0o40755)
            for name in sorted(files):
                path, mode = files[name]
                with open(path, "rb") as f:
                    add_entry(archive, f"{NAME}/{name}", f.read(), 0o100000 | mode)
        with open(partial, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        dek = os.path.join(out, stem + ".dek")
        os.replace(partial, dek)
    with open(dek + ".sha256", "w") as f:
        f.write(digest)
    with open(dek + ".txt", "w") as f:
        f.write(f"{NAME}\t{meta['DESCRIPTION']}\n")
    return dek


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Writes the deken package of bounce~.")
    ap.add_argument("--build", default=os.path.join(root, "build", "native"))
    ap.add_argument("--out")
    args = ap.parse_args()
    try:
        dek = make_package(args.build, args.out or os.path.join(args.build, "deken"), root)
    except Unfit as e:
        print(f"make_deken: {e}", file=sys.stderr)
        return 2
    print(f"wrote {dek} ({os.path.getsize(dek)} bytes) and its .sha256 and .txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())

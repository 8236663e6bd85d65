#!/usr/bin/env python3
"""Checks that the floors of the code (docs/architecture.md, "Floors") only reach downward.

    check_floors.py [build-dir]

Always: no source of a floor includes a header of a floor above it (or of another folder of
its own floor, unless the table below allows it), and no CMake file declares a link cycle.
With a build directory also: every library's undefined symbols that some library of the
project defines are defined at its floor or below, and the inflater's and the class loader's
test programs load no Qt, SDL or FluidSynth library. Prints every refusal; exit status 1 if
there is one.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder (longest prefix wins) -> floor. include/ is the public Clet header, below everything.
FLOORS = [
    ("include/", 0),
    ("port/", 1),
    ("handset/services/", 2),
    ("vm/", 3),
    ("codec/", 4),
    ("graphics/", 4),
    ("platform/", 5),
    ("handset/", 6),
    ("oldbuild/", 7),
    ("samples/", 7),
    ("tools/", 7),
]
# Folders of one floor that may include each other in this direction only.
SIDEWAYS = {("graphics/", "codec/")}
# Libraries -> floor, for the link and symbol checks.
LIBRARIES = {
    "hm_port": 1,
    "hm_audio": 1,
    "hm_services": 2,
    "hm_sound": 2,
    "hm_vm": 3,
    "hm_codec": 4,
    "hm_graphics": 4,
    "hm_platform": 5,
    "hm_handset": 6,
    "hm_oldbuild": 7,
}
LIBRARY_FOLDERS = {
    "hm_port": "port",
    "hm_audio": "port",
    "hm_services": "handset/services",
    "hm_sound": "handset/services",
    "hm_vm": "vm",
    "hm_codec": "codec",
    "hm_graphics": "graphics",
    "hm_platform": "platform",
    "hm_handset": "handset",
    "hm_oldbuild": "oldbuild",
}
SOURCE_DIRS = ["include", "port", "handset", "vm", "codec", "graphics", "platform", "oldbuild",
               "samples", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    best = None
    for prefix, floor in FLOORS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, floor)
    return best


def check_includes(problems):
    for top in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if not name.endswith((".cpp", ".h", ".c", ".hpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), ROOT)
                own = folder_of(path)
                if own is None:
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = match.group(1)
                    if "/" not in target:
                        # A header beside the file, or the public one on the include path.
                        if os.path.exists(os.path.join(base, target)) or target == "clet.h":
                            continue
                    if target.startswith("tests/") or target.startswith("bench/"):
                        problems.append(f"{path}: includes test code {target}")
                        continue
                    theirs = folder_of(target)
                    if theirs is None:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    if theirs[1] > own[1]:
                        problems.append(f"{path}:{line}: floor {own[1]} ({own[0]}) includes "
                                        f"{target}, floor {theirs[1]}")
                    elif (theirs[1] == own[1] and theirs[0] != own[0]
                          and (own[0], theirs[0]) not in SIDEWAYS):
                        problems.append(f"{path}:{line}: {own[0]} includes {target} of "
                                        f"{theirs[0]} beside it on floor {own[1]}")


def check_cmake(problems):
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                if "LINK_INTERFACE_MULTIPLICITY" in text:
                    problems.append(f"{os.path.relpath(path, ROOT)}: declares a link cycle "
                                    "(LINK_INTERFACE_MULTIPLICITY)")


def symbols(archive, defined):
    args = ["nm", "-C", "--defined-only" if defined else "-u", archive]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        if defined:
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1] in "TDBRVW":
                names.add(parts[2])
        else:
            parts = line.split(None, 1)
            if len(parts) == 2 and parts[0] == "U":
                names.add(parts[1])
    return names


def check_symbols(build, problems):
    archives = {}
    for lib, folder in LIBRARY_FOLDERS.items():
        path = os.path.join(build, folder, f"lib{lib}.a")
        if os.path.exists(path):
            archives[lib] = path
    if "hm_vm" not in archives:
        problems.append(f"{build}: no built libraries found")
        return
    defined = {lib: symbols(path, True) for lib, path in archives.items()}
    for lib, path in archives.items():
        for name in sorted(symbols(path, False)):
            owners = [o for o, names in defined.items() if name in names]
            if owners and min(LIBRARIES[o] for o in owners) > LIBRARIES[lib]:
                problems.append(f"{lib} (floor {LIBRARIES[lib]}) calls {name} of "
                                f"{', '.join(owners)}")


def check_programs(build, problems):
    for program in ["tests/vm/inflate_test", "tests/vm/vm_classes_test"]:
        path = os.path.join(build, program)
        if not os.path.exists(path):
            problems.append(f"{path}: not built")
            continue
        out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if re.search(r"libQt|libSDL|libfluidsynth", line):
                problems.append(f"{program} loads {line.split()[0]}")


def main():
    problems = []
    check_includes(problems)
    check_cmake(problems)
    if len(sys.argv) > 1:
        check_symbols(sys.argv[1], problems)
        check_programs(sys.argv[1], problems)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} reaches across the floors")
        return 1
    print("floors: every include and link reaches downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())

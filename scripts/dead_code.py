#!/usr/bin/env python3
"""Lists the project's functions that no part of Handemu reaches.

    dead_code.py [build-dir]

Links Handemu once more from the objects of the build (every project library whole, so that
nothing hides by not being pulled in) with --gc-sections --print-gc-sections and reports each
function of the project's own code that the linker drops, minus the names of
scripts/dead_code_allow.txt. Exit status 1 when anything is left to report.

The build must have been made with -ffunction-sections (cmake/Handemu.cmake sets it).
"""
import fnmatch
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOW = os.path.join(ROOT, "scripts", "dead_code_allow.txt")
PROJECT_ARCHIVE = re.compile(r"(^|/)libhm_[a-z_]+\.a$")
REMOVED = re.compile(r"removing unused section '([^']+)' in file '([^']+)'")
TEXT_PREFIXES = (".text.unlikely.", ".text.hot.", ".text.startup.", ".text.exit.", ".text.")


def link_command(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands", "handset/Handemu"],
                         capture_output=True, text=True, check=True).stdout
    line = out.strip().splitlines()[-1]
    # ": && c++ ... && :" around the command.
    line = line.strip()
    if line.startswith(": &&"):
        line = line[4:]
    if line.endswith("&& :"):
        line = line[:-4]
    return shlex.split(line)


def gc_link(build, output):
    words = link_command(build)
    archives = [w for w in words if PROJECT_ARCHIVE.search(w)]
    archives = list(dict.fromkeys(archives))
    command, skip, placed = [], False, False
    for w in words:
        if skip:
            skip = False
        elif w == "-o":
            command += ["-o", output]
            skip = True
        elif PROJECT_ARCHIVE.search(w):
            # Every project library once and whole, where the first of them stood.
            if not placed:
                command += ["-Wl,--whole-archive"] + archives + ["-Wl,--no-whole-archive"]
                placed = True
        else:
            command.append(w)
    command += ["-Wl,--gc-sections", "-Wl,--print-gc-sections"]
    done = subprocess.run(command, cwd=build, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit("dead_code: the link failed")
    return done.stderr


def demangle(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                         check=True).stdout
    return out.splitlines()


def base_name(demangled):
    """The name without its argument list (and without a trailing const)."""
    depth = 0
    for i, c in enumerate(demangled):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0 and i > 0:
            return demangled[:i]
    return demangled


def load_allow():
    patterns = []
    with open(ALLOW, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                patterns.append(line)
    return patterns


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    with tempfile.TemporaryDirectory() as tmp:
        log = gc_link(build, os.path.join(tmp, "Handemu.gc"))
    dropped = {}
    for section, where in REMOVED.findall(log):
        if not section.startswith(".text"):
            continue
        archive = where.split("(", 1)[0]
        if not PROJECT_ARCHIVE.search(archive) and "/CMakeFiles/" not in where:
            continue
        # Inline functions and templates (comdat groups, "[group]") are emitted wherever they
        # are used; a dropped copy says nothing.
        if "[" in section:
            continue
        symbol = section
        for prefix in TEXT_PREFIXES:
            if symbol.startswith(prefix):
                symbol = symbol[len(prefix):]
                break
        if symbol and symbol != ".text":
            dropped.setdefault(symbol, where)
    symbols = sorted(dropped)
    patterns = load_allow()
    unused_patterns = set(patterns)
    report = []
    for symbol, name in zip(symbols, demangle(symbols)):
        name = re.sub(r" \[clone [^\]]*\]", "", name)
        # A file's own helpers go with the function that calls them; the compiler names the
        # ones nothing calls at all.
        if "(anonymous namespace)" in name or "{lambda" in name:
            continue
        short = base_name(name)
        hit = [p for p in patterns if fnmatch.fnmatchcase(short, p)]
        if hit:
            unused_patterns.difference_update(hit)
            continue
        report.append(f"{name}    [{dropped[symbol]}]")
    for line in sorted(set(report)):
        print(line)
    # A stale entry is only worth a note: the function may have found its caller.
    for p in sorted(unused_patterns):
        print(f"note: allow-list entry matches nothing any more: {p}")
    if report:
        print(f"dead code: {len(set(report))} functions outside the allow-list "
              f"({os.path.relpath(ALLOW, ROOT)})")
        return 1
    print("dead code: every project function the linker drops is on the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The shape of the source: each concern stands on its own, and its name says where.

A unit is a header and its source file (x.h and x.cpp), with its Win32
realisation (win32/x.cpp, or x_win.cpp under src/platform/win32/). No two units
include each other, directly or around a circle; nothing outside src/app/
includes the form, and nothing of the toolkit includes src/app/: a concern gets
its inputs as parameters. No two units share a stem, every file says at its top
what it is for, and the README's Layout table names only paths that exist.
"""

import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
SRC = ROOT / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources():
    for path in sorted(SRC.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            yield path.relative_to(SRC).as_posix(), path.read_text(encoding="utf-8")


def unit_of(name):
    return name.rsplit(".", 1)[0]


def unit_graph():
    graph = {}
    for name, text in sources():
        unit = unit_of(name)
        for included in INCLUDE.findall(text):
            target = unit_of(included)
            if target != unit and (SRC / included).exists():
                graph.setdefault(unit, set()).add(target)
    return graph


def circles(graph):
    """The strongly connected components of more than one unit."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in graph.get(unit, ()):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def test_no_units_include_each_other_in_a_circle():
    assert circles(unit_graph()) == []


def test_finds_a_circle():
    graph = {"a/One": {"b/Two"}, "b/Two": {"c/Three"}, "c/Three": {"a/One"}, "d/Four": {"a/One"}}
    assert circles(graph) == [["a/One", "b/Two", "c/Three"]]


def test_only_the_app_and_the_entry_point_include_the_form():
    outside = [name for name, text in sources()
               if '"app/Form1.h"' in text and not name.startswith("app/")]
    assert outside == []


def test_nothing_of_the_toolkit_includes_the_app():
    upward = [(name, included) for name, text in sources() if name.startswith("ui/")
              for included in INCLUDE.findall(text) if included.startswith("app/")]
    assert upward == []


def stem_and_room(path):
    """A file's stem (its name without extensions and _win) and the folder of its
    unit (a win32/ folder belongs to the one above it)."""
    parts = path.split("/")
    stem = parts[-1].split(".", 1)[0]
    stem = stem[:-len("_win")] if stem.endswith("_win") else stem
    folders = parts[:-1]
    if folders and folders[-1] == "win32":
        folders = folders[:-1]
    return stem, "/".join(folders)


def shared_stems(paths):
    """The stems that files of more than one unit have."""
    rooms = {}
    for path in paths:
        stem, room = stem_and_room(path)
        rooms.setdefault(stem.lower(), set()).add(room)
    return sorted(stem for stem, found in rooms.items() if len(found) > 1)


def test_no_two_units_share_a_stem():
    paths = [path.relative_to(SRC).as_posix() for path in SRC.rglob("*") if path.is_file()]
    assert shared_stems(paths) == []


def test_finds_a_shared_stem():
    assert shared_stems(["network/Discovery.h", "network/Discovery.cpp",
                         "platform/Discovery.h", "platform/win32/Discovery_win.cpp",
                         "platform/Text.h", "platform/win32/Text_win.cpp",
                         "platform/win32/Text_win.h", "app/win32/WinMain.cpp"]) == ["discovery"]


def test_every_file_opens_with_what_it_is_for():
    silent = [path.relative_to(SRC).as_posix() for path in sorted(SRC.rglob("*"))
              if path.is_file() and not path.read_text(encoding="utf-8").startswith("//")]
    assert silent == []


def layout_rows():
    """Each row of the README's Layout table: its folders, and the names of files it gives."""
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    table = text.split("\n## Layout\n", 1)[1].strip().split("\n\n", 1)[0]
    for line in table.splitlines()[2:]:
        cells = line.strip("|").split("|")
        folders = re.findall(r"`([^`]+)`", cells[0])
        files = [name for name in re.findall(r"`([^`]+)`", cells[1])
                 if re.fullmatch(r"[\w./-]+\.(h|cpp|py|in)", name)]
        yield folders, files


def test_every_path_of_the_readme_layout_exists():
    missing = []
    rows = list(layout_rows())
    assert rows
    for folders, files in rows:
        missing += [folder for folder in folders if not (ROOT / folder).is_dir()]
        missing += [name for name in files
                    if not any(next((ROOT / folder).rglob(name), None) for folder in folders)]
    assert missing == []

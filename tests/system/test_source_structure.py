"""The shape of the source: each concern stands on its own.

A unit is a header and its source file (x.h and x.cpp). No two units include
each other, directly or around a circle, and nothing outside src/app/ but the
entry point includes the form: a concern gets its inputs as parameters.
"""

import pathlib
import re

SRC = pathlib.Path(__file__).resolve().parents[2] / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ENTRY_POINT = "app/win32/WinMain.cpp"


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
               if '"app/Form1.h"' in text and not name.startswith("app/") and name != ENTRY_POINT]
    assert outside == []

#!/usr/bin/env python3
"""Refresh of 100, 1,000 and 10,000 computers through the real pellwyn.exe
under Wine, next to the floor: the same sorted owner-drawn list box filled by a
bare program with its redraw suspended. Prints a table of medians.

Time is from the press of "Обновить сеть" (BM_CLICK) to the filled and
repainted list. Names come in a scrambled order, the same for both."""
import random
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, neighbourhood, open_desktop, prepare, wait_for  # noqa: E402

WORK = ROOT / 'build' / 'bench-wine'
TIMER = BUILD / 'bench' / 'win32' / 'refresh_timer.exe'
FLOOR = BUILD / 'bench' / 'win32' / 'list_floor.exe'
SIZES = (100, 1000, 10000)
RUNS = 5
TARGET = 1.5


def names(n):
    shuffled = [f'HOST{i:06d}' for i in range(1, n + 1)]
    random.Random(n).shuffle(shuffled)
    return shuffled


def main():
    rows = []
    shutil.rmtree(WORK / 'runs', ignore_errors=True)
    with open_desktop(WORK) as desktop:
        for n in SIZES:
            listed = names(n)
            names_file = WORK / f'names-{n}.txt'
            names_file.write_text('\n'.join(listed) + '\n', encoding='utf-8')
            app = prepare(desktop, WORK / 'runs' / f'n{n}',
                          network=neighbourhood([(None, '\\\\' + x, None, None) for x in listed]))
            app.start()
            try:
                wait_for(lambda: app.control(cls='ListBox')['count'] == n, timeout=120,
                         what=f'{n} items')
                button = app.control(text='Обновить сеть')['hwnd']
                pid = app.window()['pid']
                refresh = [float(desktop.wine(TIMER, button, pid)) for _ in range(RUNS)]
            finally:
                app.kill()
            floor = [float(desktop.wine(FLOOR, names_file)) for _ in range(RUNS)]
            rows.append((n, statistics.median(refresh), statistics.median(floor)))

    print(f'{"computers":>10} {"refresh ms":>11} {"floor ms":>9} {"ratio":>6}  target <= {TARGET}')
    over = 0
    for n, refresh, floor in rows:
        within = refresh / floor <= TARGET
        over += not within
        print(f'{n:>10} {refresh:>11.1f} {floor:>9.1f} {refresh / floor:>6.2f}  '
              f'{"ok" if within else "OVER"}')
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Sending to ticked computers through the real pellwyn.exe under Wine: 50 of
which ten take 2 s and fail, and 2,000 of which 200 do, the rest 20 ms; next
to the floor: the same exe sending to one computer that takes 2 s and fails,
the slowest single call. Prints a table of medians.

Time is from the press of «Отправить» (BM_CLICK) to the warning box on the
screen."""
import shutil
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, neighbourhood, open_desktop, prepare, wait_for  # noqa: E402

WORK = ROOT / 'build' / 'bench-wine-send'
TIMER = BUILD / 'bench' / 'win32' / 'send_timer.exe'
# computers, slow ones, the ratio to reach
ROWS = [(50, 10, 1.2), (2000, 200, 1.5)]
RUNS = 5


def answers(n, slow):
    """Every n // slow-th computer takes 2 s and fails (53), the others 20 ms."""
    step = n // slow if slow else n + 1
    return {f'HOST{i:04d}': (53, 2000) if i % step == 0 else (0, 20) for i in range(n)}


def time_sends(desktop, folder, fixture):
    app = prepare(desktop, folder,
                  network=neighbourhood([(None, '\\\\' + x, None, None) for x in fixture]),
                  answers=fixture)
    app.start()
    try:
        wait_for(lambda: app.control(cls='ListBox')['count'] == len(fixture), timeout=60,
                 what='the list')
        ids = [app.control(cls=c)['hwnd'] for c in ('ListBox', 'Edit')]
        ids.append(app.control(text='Отправить')['hwnd'])
        out = desktop.wine(TIMER, *ids, app.window()['pid'], RUNS, timeout=600)
    finally:
        app.kill()
    return statistics.median(float(x) for x in out.split())


def main():
    shutil.rmtree(WORK / 'runs', ignore_errors=True)
    with open_desktop(WORK) as desktop:
        sends = [time_sends(desktop, WORK / 'runs' / f'many{n}', answers(n, slow))
                 for n, slow, _ in ROWS]
        floor = time_sends(desktop, WORK / 'runs' / 'floor', answers(1, 1))

    print(f'{"computers":>10} {"slow (2 s)":>10} {"send ms":>9} {"floor ms":>9} {"ratio":>6}'
          f' {"target":>7}')
    over = 0
    for (n, slow, target), send in zip(ROWS, sends):
        within = send / floor <= target
        over += not within
        print(f'{n:>10} {slow:>10} {send:>9.1f} {floor:>9.1f} {send / floor:>6.2f} '
              f'{"<= " + str(target):>7}  {"ok" if within else "OVER"}')
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Refresh of 2,500 and 10,000 directory computers through the real
pellwyn.exe under Wine (the browse list empty, the directory a slapd on the
loopback), next to the floor: a bare program doing the same paged search.
Prints a table of medians.

Time is from the press of "Обновить сеть" (BM_CLICK) to the list holding
every computer, which the directory's worker fills after the window has gone
idle; the floor's from its connect to its last page."""
import shutil
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, neighbourhood, open_desktop, prepare, wait_for  # noqa: E402
from slapd import SUFFIX, Slapd, computer_names, ldif  # noqa: E402

WORK = ROOT / 'build' / 'bench-directory'
TIMER = BUILD / 'bench' / 'win32' / 'discovery_timer.exe'
FLOOR = BUILD / 'bench' / 'win32' / 'ldap_floor.exe'
SIZES = (2500, 10000)
RUNS = 5
TARGET = 1.3


def main():
    rows = []
    shutil.rmtree(WORK, ignore_errors=True)
    with open_desktop(WORK) as desktop:
        for n in SIZES:
            names = computer_names(n, cyrillic=n // 10, seed=n)
            with Slapd(WORK / f'slapd-{n}').write(ldif(names, ['OFF-1', 'OFF-2'])).start() as server:
                name = f'dirbench{n}'
                desktop.reg('delete', rf'HKCU\Software\{name}', '/f')
                desktop.reg('add', rf'HKCU\Software\{name}\Directory', '/v', 'Server', '/t',
                            'REG_SZ', '/d', f'127.0.0.1:{server.port}', '/f', check=True)
                app = prepare(desktop, WORK / 'runs' / f'n{n}', name=name, fresh=False,
                              network=neighbourhood(open_result=1222))
                app.start()
                try:
                    wait_for(lambda: app.control(cls='ListBox')['count'] == n, timeout=60,
                             what=f'{n} items')
                    button = app.control(text='Обновить сеть')['hwnd']
                    listbox = app.control(cls='ListBox')['hwnd']
                    refresh = [float(desktop.wine(TIMER, button, listbox, n))
                               for _ in range(RUNS)]
                finally:
                    app.kill()
                floor = []
                for _ in range(RUNS):
                    ms, count = desktop.wine(FLOOR, '127.0.0.1', server.port, SUFFIX).split()
                    assert int(count) == n
                    floor.append(float(ms))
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

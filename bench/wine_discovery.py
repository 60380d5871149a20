#!/usr/bin/env python3
"""WS-Discovery of 50 simulated computers through the real pellwyn.exe under
Wine, on a private LAN of network namespaces (made and removed here; needs
root). Time is from the press of "Обновить сеть" (BM_CLICK) to the last name
listed, next to the listening window, the floor of one whole discovery.
Prints the median of five runs."""
import os
import shutil
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, prepare, wait_for  # noqa: E402
from lan import assert_server_inside, lan_desktop  # noqa: E402

WORK = ROOT / 'build' / 'bench-lan'
TIMER = BUILD / 'bench' / 'win32' / 'discovery_timer.exe'
COMPUTERS = 50
LISTEN_MS = 3000
RUNS = 5
TARGET = 1.2


def main():
    if os.geteuid() != 0:
        print('wine_discovery: network namespaces need root; skipped')
        return 0
    shutil.rmtree(WORK, ignore_errors=True)
    with lan_desktop(WORK) as (lan, desktop):
        for n in range(COMPUTERS):
            lan.computer({'computer': f'PC{n + 1:03d}\\Workgroup:WORKGROUP'})
        lan.wait_ready()
        app = prepare(desktop, WORK / 'runs' / 'app')
        desktop.reg('delete', r'HKCU\Software\pellwyn\Discovery', '/v', 'WSDiscovery', '/f')
        assert_server_inside(lan, desktop)
        app.start()
        try:
            wait_for(lambda: app.control(cls='ListBox')['count'] == COMPUTERS, timeout=30,
                     what=f'{COMPUTERS} names')
            button = app.control(text='Обновить сеть')['hwnd']
            listbox = app.control(cls='ListBox')['hwnd']
            times = []
            for _ in range(RUNS):
                time.sleep(LISTEN_MS / 1000 + 0.5)   # the last discovery has ended
                times.append(float(desktop.wine(TIMER, button, listbox, COMPUTERS)))
        finally:
            app.kill()
    last = statistics.median(times)
    print(f'{"computers":>10} {"last name ms":>13} {"listening ms":>13} {"ratio":>6}  target <= {TARGET}')
    within = last / LISTEN_MS <= TARGET
    print(f'{COMPUTERS:>10} {last:>13.1f} {LISTEN_MS:>13} {last / LISTEN_MS:>6.2f}  '
          f'{"ok" if within else "OVER"}')
    return 0 if within else 1


if __name__ == '__main__':
    sys.exit(main())

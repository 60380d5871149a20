#!/usr/bin/env python3
"""The stack one delivery needs under Wine: stack_probe (the program's own
delivery code) sends a long text to a computer through the messenger, to one
without a messenger through its two active sessions (the netapi32 and
wtsapi32 doubles), and to one through Wine's own DLLs. Prints, per route, the
stack committed when the thread started and the deepest it reached."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, DOUBLES, open_desktop, prepare  # noqa: E402

WORK = ROOT / 'build' / 'bench-wine-stack'
PROBE = BUILD / 'bench' / 'win32' / 'stack_probe.exe'


def probe(desktop, folder, names, doubles):
    shutil.copy(PROBE, folder / 'stack_probe.exe')
    env = dict(desktop.env)
    if doubles:
        env['WINEDLLOVERRIDES'] += ';' + ','.join(d.stem for d in DOUBLES) + '=n,b'
    out = subprocess.run([*desktop.wrap, 'wine', str(folder / 'stack_probe.exe'), *names],
                         env=env, cwd=folder, capture_output=True, timeout=120, check=True)
    return [line.split() for line in out.stdout.decode().splitlines()]


def main():
    shutil.rmtree(WORK / 'runs', ignore_errors=True)
    with open_desktop(WORK) as desktop:
        app = prepare(desktop, WORK / 'runs' / 'doubles', answers={'MSGR': 0, 'RDS': 2273},
                      sessions={'RDS': [(1, 0), (2, 0)]})
        rows = probe(desktop, app.folder, ['MSGR', 'RDS'], True)
        plain = prepare(desktop, WORK / 'runs' / 'wine')
        rows += probe(desktop, plain.folder, ['WINE'], False)
    routes = {'MSGR': 'messenger (double)', 'RDS': 'two sessions (double)',
              'WINE': "Wine's own DLLs"}
    print(f'{"route":>24} {"at start":>9} {"deepest":>9} {"sent":>5}')
    for name, start, deepest, sent in rows:
        print(f'{routes[name]:>24} {int(start):>9} {int(deepest):>9} {sent:>5}')
    return 0


if __name__ == '__main__':
    sys.exit(main())

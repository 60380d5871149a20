#!/usr/bin/env python3
"""Size and start-up of pellwyn.exe next to a bare window with a notification
icon built by the same preset (bench/win32/bare_window.cpp), and next to that
window with the exe's manifest, font and controls and nothing else
(bare_controls.exe, the same source). Prints two tables.

Start-up is from CreateProcess to the first window visible, painted and
waiting for input (bench/win32/startup_timer.cpp), under Wine with its own
network DLLs. The programs take turns in one run, after one untimed start
of each; each start ends with the close box's message, so pellwyn.exe starts
with its saved position as it does on a user's computer.

pellwyn-silent.exe is pellwyn.exe told to read a directory that accepts the
connection and never answers: the window must not wait for it."""
import shutil
import socket
import statistics
import sys
import threading
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import BUILD, EXE, forbid_discovery, open_desktop  # noqa: E402
from test_exe import SIZE_LIMIT  # noqa: E402

WORK = ROOT / 'build' / 'bench-startup'
BARE = BUILD / 'bench' / 'win32' / 'bare_window.exe'
CONTROLS = BUILD / 'bench' / 'win32' / 'bare_controls.exe'
TIMER = BUILD / 'bench' / 'win32' / 'startup_timer.exe'
RUNS = 7
TARGET = 1.2


def main():
    folder = WORK / 'programs'
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    programs = {'pellwyn.exe': EXE, 'pellwyn-silent.exe': EXE, 'bare_window.exe': BARE,
                'bare_controls.exe': CONTROLS}
    for name, source in programs.items():
        shutil.copy(source, folder / name)
    times = {name: [] for name in programs}
    silent = socket.socket()
    silent.bind(('127.0.0.1', 0))
    silent.listen(64)
    held = []
    threading.Thread(target=lambda: [held.append(silent.accept()) for _ in iter(int, 1)],
                     daemon=True).start()
    with open_desktop(WORK) as desktop:
        # The pointer waits off the Wine desktop, where no window appears
        # under it and none of their controls light up for it.
        desktop.xdotool('mousemove', 1023, 0)
        forbid_discovery(desktop)
        forbid_discovery(desktop, 'pellwyn-silent')
        desktop.reg('add', r'HKCU\Software\pellwyn-silent\Directory', '/v', 'Server', '/t',
                    'REG_SZ', '/d', f'127.0.0.1:{silent.getsockname()[1]}', '/f', check=True)
        for run in range(RUNS + 1):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                ms = float(desktop.wine(TIMER, folder / name))
                if run > 0:
                    times[name].append(ms)

    exe, bare = EXE.stat().st_size, BARE.stat().st_size
    print(f'{"program":>16} {"bytes":>8}  limit {SIZE_LIMIT:,}')
    print(f'{"pellwyn.exe":>16} {exe:>8}  {"ok" if exe <= SIZE_LIMIT else "OVER"}')
    print(f'{"bare_window.exe":>16} {bare:>8}  ratio {exe / bare:.2f}')
    print()
    pellwyn = statistics.median(times['pellwyn.exe'])
    floor = statistics.median(times['bare_window.exe'])
    controls = statistics.median(times['bare_controls.exe'])
    waiting = statistics.median(times['pellwyn-silent.exe'])
    print(f'{"start-up":>17} {"median ms":>10} {"runs":>5}  target ratio <= {TARGET}')
    print(f'{"pellwyn.exe":>17} {pellwyn:>10.1f} {RUNS:>5}')
    print(f'{"bare_window.exe":>17} {floor:>10.1f} {RUNS:>5}')
    print(f'{"bare_controls.exe":>17} {controls:>10.1f} {RUNS:>5}')
    print(f'{"pellwyn-silent.exe":>17} {waiting:>10.1f} {RUNS:>5}  (a directory that never '
          f'answers: {waiting / pellwyn:.2f} of pellwyn.exe; {len(held)} connections held)')
    quick = pellwyn / floor <= TARGET
    print(f'{"ratio":>17} {pellwyn / floor:>10.2f}  (bare_controls.exe: {controls / floor:.2f};'
          f' pellwyn.exe to it: {pellwyn / controls:.2f})  {"ok" if quick else "OVER"}')
    for name, runs in times.items():
        print(f'{name:>17} runs, ms: {" ".join(f"{v:.0f}" for v in runs)}')
    return 0 if exe <= SIZE_LIMIT and quick else 1


if __name__ == '__main__':
    sys.exit(main())

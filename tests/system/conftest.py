"""The Wine harness of the system tests.

The tests run side by side in pytest-xdist's workers. Each worker has a folder
of its own under the run's folder, and in it one Xvfb display and one Wine
prefix that serve all its tests; the prefix names a virtual desktop with a
taskbar, so every program of the worker joins it. Each
test starts its own copies of pellwyn.exe, each in a folder of its own, and
drives them with real input through xdotool. The DLL doubles lie where the
program looks for Windows' own DLLs, in the prefix's 32-bit system folder; a
copy started with their override loads them. What Windows knows of the windows
comes from the project's inspection program; a screenshot of every test goes to
the build folder.
"""
import contextlib
import fcntl
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get('PELLWYN_BUILD', ROOT / 'build' / 'windows'))
RUN = Path(os.environ.get('PELLWYN_SYSTEM_WORK', ROOT / 'build' / 'system'))
WORKER = os.environ.get('PYTEST_XDIST_WORKER', '')    # gw0, gw1, ...; empty without xdist
WORK = RUN / WORKER if WORKER else RUN                # everything this worker writes
SCREENSHOTS = RUN / 'screenshots'
EXE = BUILD / 'pellwyn.exe'
INSPECT = BUILD / 'tests' / 'system' / 'inspect.exe'
DOUBLES = [BUILD / 'tests' / 'system' / 'mpr.dll', BUILD / 'tests' / 'system' / 'netapi32.dll',
           BUILD / 'tests' / 'system' / 'wtsapi32.dll']
DESKTOP = (1000, 740)


def wait_for(condition, timeout=60.0, interval=0.1, what='condition'):
    """Polls condition until it returns something true, for at most timeout seconds.

    The bound is there to end a test that hangs, not to time the program: on a
    machine that runs several suites at once, a window can take many seconds
    to answer a key that takes a fraction of one on a quiet machine."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f'timed out waiting for {what}')
        time.sleep(interval)


class Desktop:
    """The display, the Wine prefix and the tools that act on them."""

    def __init__(self, display, prefix):
        self.display = display
        self.prefix = prefix
        self.env = dict(os.environ, DISPLAY=display, WINEPREFIX=str(prefix), WINEDEBUG='-all',
                        LC_ALL='ru_RU.UTF-8', WINEDLLOVERRIDES='mscoree,mshtml=')
        self._screen = None
        self._keymap = None   # the display's keyboard as it started (_read_keymap)
        self._keyed = {}      # letter: its key, oldest first
        self.wrap = []   # a command that runs the Wine commands, e.g. in a namespace

    def run(self, command, check=True, timeout=60):
        """Runs a command of the prefix and returns what it printed.

        Wine's own background processes may inherit a pipe and hold it open,
        so the output goes through a file and only the command is waited for."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run([*self.wrap, *command], env=self.env, stdout=out,
                                    stderr=err, timeout=timeout)
            out.seek(0)
            text = out.read().decode('utf-8', errors='replace')
            if check and result.returncode != 0:
                err.seek(0)
                said = err.read().decode('utf-8', errors='replace')[-4000:]
                raise RuntimeError(f'{command} exited with {result.returncode}: {text}{said}')
        return text

    def wine(self, *args, check=True, timeout=60):
        return self.run(['wine', *map(str, args)], check=check, timeout=timeout)

    def inspect(self, *args):
        return json.loads(self.wine(INSPECT, *args))

    def reg(self, *args, check=False):
        return self.run(['wine', 'reg', *args], check=check)

    def xdotool(self, *args):
        subprocess.run(['xdotool', *map(str, args)], env=self.env, check=True, timeout=30)

    def click(self, x, y, button=1, repeat=1):
        self.xdotool('mousemove', '--sync', x, y)
        time.sleep(0.05)
        self.xdotool('click', '--repeat', repeat, '--delay', 80, button)

    def press(self, x, y, button=1):
        self.xdotool('mousemove', '--sync', x, y)
        time.sleep(0.05)
        self.xdotool('mousedown', button)

    def release(self, button=1):
        self.xdotool('mouseup', button)

    def key(self, *keys):
        for k in keys:
            self.xdotool('key', '--delay', 40, k)
            time.sleep(0.05)

    def type(self, text):
        self.give_keys(text)
        self.xdotool('type', '--delay', 40, text)

    # Wine gives the keys it has no virtual key for one each from a short
    # list, in the order of their codes: only the first spare keys get one.
    LETTER_KEYS = 6

    def give_keys(self, text):
        """Gives each letter of text that the keyboard lacks one of the first
        spare keys, with its capital above it.

        Left to itself, xdotool binds such a letter to a spare key for its one
        press and takes the key back at once. Wine reads the keyboard's map
        anew when told that it changed; a window that reads it late, after the
        key was taken back, loses the letter. Here a letter keeps its key until
        a later text needs the key for a letter of its own, and the map always
        changes before the keys that need it are pressed."""
        letters = [c for c in dict.fromkeys(text.lower()) if not c.isascii()]
        for c in letters:
            if c in self._keyed:
                self._keyed[c] = self._keyed.pop(c)    # used last
        missing = [c for c in letters if c not in self._keyed]
        if not missing:
            return
        if len(letters) > self.LETTER_KEYS:
            raise RuntimeError(f'more letters than spare keys: {letters}')
        if self._keymap is None:
            self._read_keymap()
        before, after, spare = self._keymap
        for c in missing:
            free = [key for key in spare if key not in self._keyed.values()]
            if not free:
                # The letter longest without use gives its key up.
                free = [self._keyed.pop(next(k for k in self._keyed if k not in letters))]
            self._keyed[c] = free[0]
        keys = ''.join(f'    key <{key}> {{ [ U{ord(c):04X}, U{ord(c.upper()):04X} ] }};\n'
                       for c, key in self._keyed.items())
        path = WORK / 'keymap.xkb'
        path.write_text(before + keys + after)
        subprocess.run(['xkbcomp', '-w', '0', str(path), self.display], env=self.env,
                       capture_output=True, check=True, timeout=30)

    def _read_keymap(self):
        """The display's keyboard as it started, once: its map split where keys
        are added, and its first spare keys."""
        keymap = subprocess.run(['xkbcomp', '-xkb', self.display, '-'], env=self.env,
                                capture_output=True, text=True, check=True, timeout=30).stdout
        symbols = keymap.index('xkb_symbols')
        codes = dict(re.findall(r'<(\w+)>\s*=\s*(\d+);', keymap[:symbols]))
        taken = set(re.findall(r'key\s+<(\w+)>', keymap[symbols:]))
        spare = sorted(set(codes) - taken, key=lambda name: int(codes[name]))[:self.LETTER_KEYS]
        end = keymap.index('\n};', symbols)
        self._keymap = (keymap[:end] + '\n', keymap[end:], spare)

    def paste(self, text):
        """Puts text on the X clipboard and presses Ctrl+V: for texts with more
        letters the keyboard lacks than it has spare keys (give_keys)."""
        subprocess.run(['xclip', '-selection', 'clipboard'], input=text.encode('utf-8'),
                       env=self.env, check=True, timeout=30)
        time.sleep(0.2)
        self.key('ctrl+v')

    def screen(self):
        if self._screen is None:
            self._screen = self.inspect('screen')
        return self._screen

    def screenshot(self, name, folder=SCREENSHOTS):
        """A picture of the whole display. It is taken into the worker's own
        folder and moved into place whole, so a worker that writes the same
        name meanwhile cannot mix into it."""
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / f'{name}.png'
        taking = WORK / f'taking-{name}.png'
        WORK.mkdir(parents=True, exist_ok=True)
        subprocess.run(['import', '-window', 'root', str(taking)], env=self.env, check=False,
                       timeout=30)
        if taking.exists():
            os.replace(taking, path)
        return path

    def tray_icon(self, index=0):
        """Screen centre of the index-th notification icon, counted from the right."""
        s = self.screen()
        return s['width'] - 10 - 20 * index, s['height'] - 10

    def menu_items(self):
        """The open pop-up menu's text rows, top to bottom: centre and enabled.

        Another process cannot read a menu's items, so they are read off the
        screen: an enabled item's text is black, a disabled one's grey."""
        menus = self.inspect('menu')['menus']
        if not menus:
            return []
        x, y, w, h = menus[0]['screen']
        shot = self.pixels((x, y, w, h))
        rows = []
        for row in range(h):
            line = shot[row * w:(row + 1) * w]
            dark = sum(1 for p in line if max(p) < 64)
            grey = sum(1 for p in line if 100 < p[0] < 160 and p[0] == p[1] == p[2])
            rows.append((dark, grey))
        items, start = [], None
        for row, (dark, grey) in enumerate(rows + [(0, 0)]):
            text = dark > 0 or (0 < grey < w // 2)   # a separator is grey all across
            if text and start is None:
                start = row
            elif not text and start is not None:
                if row - start > 4:
                    enabled = any(rows[r][0] > 0 for r in range(start, row))
                    items.append({'centre': (x + w // 2, y + (start + row) // 2),
                                  'enabled': enabled})
                start = None
        return items

    def pixels(self, rect):
        """The screen's pixels in rect (x, y, width, height), from a screenshot."""
        from PIL import Image
        x, y, w, h = rect
        shot = Image.open(self.screenshot('pixels', WORK)).convert('RGB').crop((x, y, x + w, y + h))
        return list(shot.getdata())

    def taskbar_button_visible(self, hwnd):
        buttons = self.inspect('taskbar')['buttons']
        return any(b['for'] == hwnd and b['visible'] for b in buttons)


def system_folder(prefix):
    """The prefix's folder that a 32-bit program knows as C:\\windows\\system32."""
    windows = Path(prefix) / 'drive_c' / 'windows'
    return windows / 'syswow64' if (windows / 'syswow64').is_dir() else windows / 'system32'


def install_doubles(prefix):
    """Puts the DLL doubles in the prefix's 32-bit system folder, in place of
    Wine's stand-ins there. Only a process started with their override
    (WINEDLLOVERRIDES=...=n,b) loads them; any other gets Wine's own DLL. A
    changed double goes in as a new file, so a program that has the old one
    loaded keeps it."""
    folder = system_folder(prefix)
    for dll in DOUBLES:
        target = folder / dll.name
        data = dll.read_bytes()
        if target.exists() and target.read_bytes() == data:
            continue
        fresh = target.with_name(dll.name + '.new')
        fresh.write_bytes(data)
        os.replace(fresh, target)


def neighbourhood(records=(), generate=None, open_result=0, fail=(), most=None, empty_from=None):
    """The fixture of the mpr.dll double, as bytes in Windows-1251.

    records: (local, remote, comment, provider) with None for a null text;
    generate: (count, prefix) for count computers PREFIX000001 and on, or
    (count, prefix, digits) for numbers of that many digits; fail: (batch, code) pairs;
    empty_from: the batch from which every answer is a success with no records."""
    lines = [f'open\t{open_result}']
    lines += [f'fail\t{batch}\t{code}' for batch, code in fail]
    if empty_from is not None:
        lines.append(f'empty\t{empty_from}')
    if most:
        lines.append(f'max\t{most}')
    for texts in records:
        fields = ['\\N' if t is None else t for t in texts]
        lines.append('\t'.join(['r', '2', '1', '2', '2', *fields]))
    if generate:
        lines.append('\t'.join(['gen', *map(str, generate)]))
    return ('\n'.join(lines) + '\n').encode('cp1251')


class Pellwyn:
    """One running copy of the program, in its own folder."""

    def __init__(self, desktop, folder, name, doubles, builtin=()):
        self.desktop = desktop
        self.folder = folder
        self.exe = folder / f'{name}.exe'
        self.doubles = doubles
        self.overrides = [d.stem for d in DOUBLES if d.stem not in builtin]
        self.process = None
        self.hwnd = None

    def set_neighbourhood(self, fixture):
        (self.folder / 'mpr-fixture.txt').write_bytes(fixture)

    def mpr_log(self):
        path = self.folder / 'mpr-log.txt'
        return path.read_text().splitlines() if path.exists() else []

    def forget_mpr_log(self):
        (self.folder / 'mpr-log.txt').unlink(missing_ok=True)

    def items(self):
        return [i['text'] for i in self.list_items()]

    def count(self):
        """How many items the list holds, without reading each of them."""
        return self.control(cls='ListBox')['count']

    def list_items(self):
        return self.control(window=self.window(items=True), cls='ListBox')['items']

    def start(self, wait=True):
        known = {w['hwnd'] for w in self.desktop.inspect('window')['windows']}
        env = dict(self.desktop.env)
        if self.doubles:
            env['WINEDLLOVERRIDES'] += ';' + ','.join(self.overrides) + '=n,b'
        self.process = subprocess.Popen([*self.desktop.wrap, 'wine', str(self.exe)], env=env,
                                        cwd=self.folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        if wait:
            def new_window():
                for w in self.desktop.inspect('window')['windows']:
                    if w['hwnd'] not in known and w['visible']:
                        return w
                return None
            self.hwnd = wait_for(new_window, what='the main window')['hwnd']
        return self

    def window(self, items=False):
        for w in self.desktop.inspect('window', *(['items'] if items else []))['windows']:
            if w['hwnd'] == self.hwnd:
                return w
        return None

    def control(self, window=None, text=None, cls=None):
        window = window or self.window()
        for c in window['controls']:
            if (text is None or c['text'] == text) and (cls is None or c['class'] == cls):
                return c
        raise KeyError(text or cls)

    def centre(self, control, window=None):
        x, y, w, h = control['screen']
        return x + w // 2, y + h // 2

    def click_control(self, text=None, cls=None):
        self.desktop.click(*self.centre(self.control(text=text, cls=cls)))

    def focused(self):
        window = self.window()
        for c in window['controls']:
            if c['hwnd'] == window['focus']:
                return c
        return None

    def caption_button(self, place):
        """Centre of a title-bar button: 0 close, 1 maximise, 2 minimise."""
        s = self.desktop.screen()
        x, y, w, _ = self.window()['rect']
        right = x + w - s['cxframe'] - (1 if place == 0 else 2)
        return right - s['cxsize'] * place - s['cxsize'] // 2, y + s['cyframe'] + s['cycaption'] // 2

    def close_box(self):
        return self.caption_button(0)

    def ended(self):
        return self.process.poll() is not None

    def wait_ended(self, timeout=15):
        wait_for(self.ended, timeout, what='the process to end')

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)


def prepare(desktop, here, name='pellwyn', fresh=True, network=None, answers=None,
            sessions=None, builtin=()):
    """A copy of the program in its own folder, not started yet.

    network: the mpr.dll fixture; with it, or with answers for the netapi32.dll
    double (a code, or a code and a delay in ms or "hold": held until
    the test writes netapi32-release.txt beside the exe), the program runs against the
    doubles. sessions: the wtsapi32.dll double's computers (see
    terminal_services); builtin: doubles left out, Wine's own DLL instead.
    The doubles' fixtures and logs stay in the copy's folder.
    fresh: no registry record."""
    here.mkdir(parents=True)
    shutil.copy(EXE, here / f'{name}.exe')
    doubles = network is not None or answers is not None or sessions is not None
    if doubles:
        install_doubles(desktop.prefix)
        (here / 'mpr-fixture.txt').write_bytes(network or neighbourhood())
        (here / 'netapi32-fixture.txt').write_text(''.join(
            f'{to}\t' + '\t'.join(map(str, code if isinstance(code, tuple) else (code,))) + '\n'
            for to, code in (answers or {}).items()))
        (here / 'wtsapi32-fixture.txt').write_text(terminal_services(sessions or {}),
                                                   encoding='utf-8')
    if fresh:
        desktop.reg('delete', rf'HKCU\Software\{name}', '/f')
    forbid_discovery(desktop, name)
    return Pellwyn(desktop, here, name, doubles, builtin)


def terminal_services(servers):
    """The wtsapi32.dll double's fixture: {name: [(id, state) or (id, state, refusal)]}
    for a computer that opens with those sessions, or {name: 'noenum'} for one
    whose sessions cannot be listed. Other names do not open."""
    lines = []
    for name, sessions in servers.items():
        lines.append(f'server\t{name}')
        if sessions == 'noenum':
            lines.append(f'noenum\t{name}\t5')
            continue
        lines += ['\t'.join(['session', name, *map(str, s)]) for s in sessions]
    return ''.join(line + '\n' for line in lines)


def forbid_discovery(desktop, name='pellwyn'):
    """Turns WS-Discovery off for the copy called name: outside a test's own
    namespace LAN the program must never send a probe."""
    desktop.reg('add', rf'HKCU\Software\{name}\Discovery', '/v', 'WSDiscovery', '/t', 'REG_DWORD',
                '/d', '0', '/f', check=True)


@contextlib.contextmanager
def displays_held():
    """The machine's display numbers to this process alone: every worker of
    every run starts and stops its Xvfb under this lock. An Xvfb that ends
    removes its lock file before its socket, and one that fails to start
    removes the socket too: either, beside a start on the same number, can
    leave the new display without the socket its clients connect to."""
    with open('/tmp/.pellwyn-displays.lock', 'w') as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        yield


def stop_xvfb(xvfb):
    with displays_held():
        xvfb.terminate()
        xvfb.wait(timeout=10)


def start_xvfb():
    """A virtual display of its own, at the first number nobody holds, once
    its Xvfb has its lock file and its socket."""
    with displays_held():
        for n in range(90, 400):
            lock = Path(f'/tmp/.X{n}-lock')
            socket = Path(f'/tmp/.X11-unix/X{n}')
            if lock.exists() or socket.exists():
                continue
            xvfb = subprocess.Popen(['Xvfb', f':{n}', '-screen', '0', '1024x768x24', '-nolisten',
                                     'tcp'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 15
            while xvfb.poll() is None and time.monotonic() < deadline:
                with contextlib.suppress(OSError, ValueError):
                    if int(lock.read_text().strip()) == xvfb.pid and socket.exists():
                        return xvfb, f':{n}'
                time.sleep(0.05)
            xvfb.kill()
            xvfb.wait(timeout=10)
    raise RuntimeError('no free X display')


TEMPLATE = RUN / 'prefix-template'


def booted_prefix(display):
    """The run's Wine prefix as wineboot makes it, with the desktop named: made
    once, by the first worker that needs it, while the others wait."""
    RUN.mkdir(parents=True, exist_ok=True)
    with open(RUN / 'prefix-template.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (TEMPLATE / 'booted').exists():
            shutil.rmtree(TEMPLATE, ignore_errors=True)
            d = Desktop(display, TEMPLATE)
            d.run(['wineboot', '-i'], timeout=300)
            d.reg('add', r'HKCU\Software\Wine\Explorer', '/v', 'Desktop', '/d', 'pellwyn',
                  '/f', check=True)
            d.reg('add', r'HKCU\Software\Wine\Explorer\Desktops', '/v', 'pellwyn', '/d',
                  f'{DESKTOP[0]}x{DESKTOP[1]}', '/f', check=True)
            # The server writes the registry out as it ends.
            subprocess.run(['wineserver', '-k'], env=d.env, check=False)
            subprocess.run(['wineserver', '-w'], env=d.env, check=False, timeout=60)
            (TEMPLATE / 'booted').touch()
    return TEMPLATE


def copy_prefix(template, prefix):
    """A prefix of its own from the template. A prefix is about a gigabyte of
    DLLs that Wine only reads, so those are links to the template's; the
    registry and the ini files, which Wine rewrites, are copies."""
    subprocess.run(['cp', '-al', str(template), str(prefix)], check=True)
    (prefix / 'booted').unlink()
    for path in prefix.rglob('*'):
        if path.suffix in ('.reg', '.ini') and path.is_file() and not path.is_symlink():
            data = path.read_bytes()
            path.unlink()
            path.write_bytes(data)


@contextlib.contextmanager
def open_desktop(work=WORK, before_wine=None):
    """A virtual display and a fresh Wine prefix with a desktop and taskbar.

    before_wine(desktop) runs after the prefix folder is made and before the
    first Wine command."""
    if not EXE.exists() or not INSPECT.exists():
        raise RuntimeError(f'build the Windows preset first: {EXE} is missing')
    work.mkdir(parents=True, exist_ok=True)
    xvfb, display = start_xvfb()
    prefix = work / 'prefix'
    shutil.rmtree(prefix, ignore_errors=True)
    d = Desktop(display, prefix)
    try:
        wait_for(lambda: subprocess.run(['xdotool', 'getdisplaygeometry'], env=d.env,
                                        capture_output=True).returncode == 0,
                 what='Xvfb')
        copy_prefix(booted_prefix(display), prefix)
        if before_wine:
            before_wine(d)
        subprocess.run([*d.wrap, 'wineserver', '-p'], env=d.env, check=False)
        # The first program of the prefix brings the desktop and its taskbar up.
        d.inspect('screen')
        wait_for(lambda: d.inspect('taskbar')['buttons'], what='the taskbar')
        yield d
    finally:
        subprocess.run([*d.wrap, 'wineserver', '-k'], env=d.env, check=False)
        stop_xvfb(xvfb)


def pytest_configure(config):
    """The run's screenshots start afresh; with xdist, once, before the workers."""
    if not hasattr(config, 'workerinput'):
        shutil.rmtree(SCREENSHOTS, ignore_errors=True)


@pytest.fixture(scope='session')
def desktop():
    with open_desktop() as d:
        yield d


@pytest.fixture
def launch(desktop, request):
    """Starts copies of the program; each test's copies end with the test."""
    started = []
    folder = WORK / 'runs' / request.node.name.replace('/', '_')
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)

    def start(name='pellwyn', fresh=True, wait=True, network=None, answers=None, sessions=None,
              builtin=()):
        app = prepare(desktop, folder / f'copy{len(started)}', name, fresh, network, answers,
                      sessions, builtin)
        started.append(app)
        return app.start(wait=wait)

    yield start
    desktop.screenshot(request.node.name.replace('/', '_'))
    for app in started:
        app.kill()
    # Copies that were killed leave their icons and windows to Wine's clean-up.
    wait_for(lambda: not desktop.inspect('window')['windows'], what='the windows to go')


def usage_in_a_box(desktop, folder, exe, env):
    """Starts exe /? from the project's console host without a console or
    standard handles, so the usage comes in a box; checks the box, presses its
    button and returns what the host wrote (its first line: exit CODE)."""
    host = subprocess.Popen([*desktop.wrap, 'wine', 'console_host.exe', 'host.txt', '-', 'none',
                             exe, '/?'], env=env, cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        box = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the usage box')[0]
        desktop.screenshot('usage_box')
        assert box['title'] == 'Pellwyn'
        shown = '\n'.join(c['text'] for c in box['controls'] if c['class'] == 'Static')
        assert 'pellwyn.exe /to:ИМЯ[,ИМЯ...]' in shown and 'Код завершения:' in shown
        desktop.inspect('post', box['hwnd'], 273, 1, 0)   # WM_COMMAND IDOK
        host.wait(timeout=30)
    finally:
        host.kill()
    return (folder / 'host.txt').read_text(encoding='utf-8')


def sent_messages(app):
    """What the netapi32.dll double recorded, one dict a call, bytes decoded."""
    path = app.folder / 'netapi32-log.txt'
    calls = []
    for line in (path.read_text().splitlines() if path.exists() else []):
        call = json.loads(line)
        for name in ('server', 'to', 'from'):
            raw = bytes.fromhex(call[name])
            call[name + '_bytes'] = raw
            call[name] = raw.decode('utf-16-le').rstrip('\0')
        call['bytes'] = bytes.fromhex(call['bytes'])
        calls.append(call)
    return calls


def session_calls(app):
    """What the wtsapi32.dll double recorded, one dict a call, texts decoded."""
    path = app.folder / 'wtsapi32-log.txt'
    calls = []
    for line in (path.read_text().splitlines() if path.exists() else []):
        call = json.loads(line)
        for name in ('server', 'title', 'text'):
            if isinstance(call.get(name), str):
                call[name + '_bytes'] = bytes.fromhex(call[name])
                call[name] = call[name + '_bytes'].decode('utf-16-le').rstrip('\0')
        calls.append(call)
    return calls


def project_version(build=BUILD):
    """The version a build folder was configured with (-DPELLWYN_VERSION)."""
    for line in (Path(build) / 'CMakeCache.txt').read_text().splitlines():
        if line.startswith('PELLWYN_VERSION:'):
            return line.split('=', 1)[1]
    raise RuntimeError(f'{build} is not configured')


def make_package():
    """The windows preset's package step, one run at a time: runs side by side
    would share its staging folder. Another worker's step makes the packages
    anew while this one reads them, so they are copied into this worker's own
    folder, still under the lock: {'zip': path, 'msi': path}."""
    version = project_version()
    mine = WORK / 'package'
    mine.mkdir(parents=True, exist_ok=True)
    with open(BUILD / 'package.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        subprocess.run(['cmake', '--build', '--preset', 'windows', '--target', 'package'],
                       cwd=ROOT, check=True, capture_output=True)
        made = {}
        for kind in ('zip', 'msi'):
            name = f'Pellwyn-{version}-win32.{kind}'
            shutil.copyfile(BUILD / name, mine / name)
            made[kind] = mine / name
    return made


def wait_for_count(read, count, timeout=60.0, what='the events'):
    """Polls read() until it returns exactly count (at least one) entries, and returns them."""
    def counted():
        got = read()
        return got if len(got) == count else None
    return wait_for(counted, timeout, what=what)

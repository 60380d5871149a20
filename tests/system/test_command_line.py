"""The real pellwyn.exe started from a script under Wine: a send to the
computers a command line names, or to every computer the window would list,
the text from the line or from standard input, the outcome on the console and
in the exit code; a start without arguments while a window runs."""
import shutil
import subprocess
import time

import pytest

from conftest import (BUILD, WORK, neighbourhood, prepare, sent_messages, usage_in_a_box,
                      wait_for)
from slapd import SUFFIX, Slapd, ldif

OEM = 'cp866'   # the console's code page under LC_ALL=ru_RU.UTF-8
HINT = 'Справка: pellwyn.exe /?'


@pytest.fixture
def copy(desktop, request):
    """Makes a copy of the exe in the test's own folder, run against the DLL
    doubles (answers: the netapi32.dll double's, {name: code or (code, ms or
    "hold")}); no window of the prefix is left after the test."""
    folder = WORK / 'runs' / request.node.name.replace('/', '_')
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    made = []

    def make(answers=None, network=None, name='pellwyn'):
        app = prepare(desktop, folder / f'copy{len(made)}', name, answers=answers or {},
                      network=network)
        shutil.copy(BUILD / 'tests' / 'system' / 'console_host.exe', app.folder)
        made.append(app)
        return app

    yield make
    desktop.screenshot(request.node.name.replace('/', '_'))
    for app in made:
        app.kill()
    wait_for(lambda: not desktop.inspect('window')['windows'], what='the windows to go')


def environment(app):
    env = dict(app.desktop.env)
    env['WINEDLLOVERRIDES'] += ';' + ','.join(app.overrides) + '=n,b'
    return env


def lines(text):
    """The lines printed, without the blanks and CRs a console leaves at their ends."""
    return [line.rstrip() for line in text.split('\n') if line.strip()]


def through_cmd(app, command, timeout=120):
    """Runs a cmd /c line in the copy's folder, "& echo %errorlevel%" after it:
    the exe's exit code and the lines it printed on the standard output. What
    went to the standard error is in stderr.bin."""
    with open(app.folder / 'stdout.bin', 'wb') as sink, \
            open(app.folder / 'stderr.bin', 'wb') as errors:
        subprocess.run([*app.desktop.wrap, 'wine', 'cmd', '/c', f'{command} & echo %errorlevel%'],
                       env=environment(app), cwd=app.folder, stdin=subprocess.DEVNULL,
                       stdout=sink, stderr=errors, timeout=timeout)
    printed = lines((app.folder / 'stdout.bin').read_bytes().decode(OEM))
    return int(printed[-1]), printed[:-1]


def through_batch(app, lines, timeout=120):
    """Runs a batch file of lines (written in the console's code page, as cmd
    reads it) through cmd /c: its exit code and what it printed. The lines
    reach the exe as written, quotes and all."""
    (app.folder / 'run.bat').write_bytes(('@echo off\r\n' + '\r\n'.join(lines) + '\r\n')
                                         .encode(OEM))
    return through_cmd(app, 'run.bat', timeout)


def through_host(app, args, stdin='-', timeout=120):
    """Runs the exe from a console it is not attached to, as cmd.exe on Windows
    starts a window program: its exit code and the console's lines."""
    subprocess.run([*app.desktop.wrap, 'wine', 'console_host.exe', 'host.txt', stdin, 'console',
                    app.exe.name, *args], env=environment(app), cwd=app.folder,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout)
    first, _, rows = (app.folder / 'host.txt').read_text(encoding='utf-8').partition('\n')
    return int(first.split()[1]), lines(rows)


def started(app, *args):
    """Starts the exe with args, no console, standard input none; not waited for."""
    return subprocess.Popen([*app.desktop.wrap, 'wine', str(app.exe), *args],
                            env=environment(app), cwd=app.folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def recipients(app):
    return sorted(call['to'] for call in sent_messages(app))


# --- The outcome on the console -------------------------------------------

@pytest.mark.parametrize('way', ['cmd', 'host'])
def test_a_send_with_one_failure_prints_that_name_and_exits_1(copy, way):
    app = copy(answers={'второй': 2273})   # the double matches names exactly
    args = ['/to:ALPHA,второй', '/to:gamma,Alpha', 'Обед']
    if way == 'cmd':
        code, printed = through_cmd(app, subprocess.list2cmdline([app.exe.name, *args]))
    else:
        code, printed = through_host(app, args)
    assert code == 1, printed
    assert printed == ['второй', 'Доставлено: 2 из 3, не доставлено: 1.']
    calls = sent_messages(app)
    assert sorted(c['to'] for c in calls) == ['ALPHA', 'gamma', 'второй']
    assert all(c['bytes'] == 'Обед'.encode('utf-16-le') for c in calls)


def test_a_send_that_every_computer_gets_exits_0(copy):
    app = copy()
    code, printed = through_cmd(app, 'pellwyn.exe /to:A,B hello')
    assert (code, printed) == (0, ['Доставлено: 2 из 2.'])
    assert recipients(app) == ['A', 'B']


# --- Every computer, from the directory that the policy names ----------------

ENABLED = ['ALPHA', 'ПК-БУХГАЛТЕРИЯ', 'HOST-03', 'КАССА-1', 'HOST-05', 'ЗАЛ', 'HOST-07',
           'HOST-08', 'СКЛАД', 'HOST-10']
DISABLED = ['ВЫКЛЮЧЕН', 'OFFLINE-01']
BRANCH = [n for i, n in enumerate(ENABLED) if i % 5 == 4]   # where slapd.ldif puts them


@pytest.fixture(scope='module')
def directory():
    folder = WORK / 'slapd' / 'command_line'
    shutil.rmtree(folder, ignore_errors=True)
    with Slapd(folder).write(ldif(ENABLED, DISABLED, ['Иван Петров'])).start() as server:
        yield server


@pytest.fixture
def policy(desktop):
    """The machine's policy key, as Group Policy writes it; gone again after the test."""
    key = r'HKLM\Software\Policies\pellwyn'
    desktop.reg('delete', key, '/f')
    yield key
    desktop.reg('delete', key, '/f')


@pytest.mark.parametrize('base, reached', [
    pytest.param(None, ENABLED, id='the-whole-directory'),
    pytest.param(f'ou=Branch,{SUFFIX}', BRANCH, id='under-the-base'),
])
def test_every_computer_comes_from_the_directory_the_policy_names(desktop, copy, directory, policy,
                                                                   base, reached):
    app = copy(network=neighbourhood())   # an empty browse list
    settings = dict(Server=f'127.0.0.1:{directory.port}', Base=base)
    for value, text in settings.items():
        if text is not None:
            desktop.reg('add', policy + r'\Directory', '/v', value, '/t', 'REG_SZ', '/d', text,
                        '/f', check=True)
    assert 'Directory' not in desktop.reg('query', r'HKCU\Software\pellwyn')
    code, printed = through_cmd(app, 'pellwyn.exe /to:* Обед в 13:00')
    assert code == 0, printed
    assert printed == [f'Доставлено: {len(reached)} из {len(reached)}.']
    assert recipients(app) == sorted(reached)


# --- The text from standard input -------------------------------------------

TEXT = 'Обед в 13:00 🙂\r\nвторая строка'
LONGEST = 'ж' * 64998 + '🙂'   # 65,000 UTF-16 units
ANSI = 'Обед в 13:00, «Ёлка» — зал №2'


@pytest.mark.parametrize('command, data, text', [
    pytest.param('type notice.txt | pellwyn.exe /to:A,Б', (TEXT + '\r\n').encode('utf-8'), TEXT,
                 id='utf-8-through-a-pipe'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', ('\ufeff' + TEXT).encode('utf-8'), TEXT,
                 id='utf-8-with-its-mark'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', ('\ufeff' + TEXT + '\r\n').encode('utf-16-le'),
                 TEXT, id='utf-16-le-with-its-mark'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', ('\ufeff' + TEXT).encode('utf-16-be'), TEXT,
                 id='utf-16-be-with-its-mark'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', ('\ufeff' + LONGEST + '\r\n').encode('utf-8'),
                 LONGEST, id='the-longest-text'),
    # Without a mark, as a Russian Windows writes text.
    pytest.param('type notice.txt | pellwyn.exe /to:A,Б', (ANSI + '\r\n').encode('cp1251'), ANSI,
                 id='an-ansi-file-through-type'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', (ANSI + '\r\n').encode('cp1251'), ANSI,
                 id='an-ansi-file-through-redirection'),
    pytest.param('pellwyn.exe /to:A,Б < notice.txt', 'яю-кафе закрыто'.encode('cp1251'),
                 'яю-кафе закрыто', id='an-ansi-file-that-starts-like-utf-16'),
    pytest.param('type notice.txt | pellwyn.exe /to:A,Б', 'так\r\n'.encode('cp866'), 'так',
                 id='the-lone-866-word-that-is-also-utf-8'),
    pytest.param('pellwyn.exe /cp:1251 /to:A,Б < notice.txt', b'\xe0\xe1\xe2', 'абв',
                 id='the-code-page-named'),
])
def test_the_text_from_standard_input_arrives_byte_exact(copy, command, data, text):
    app = copy()
    (app.folder / 'notice.txt').write_bytes(data)
    code, printed = through_cmd(app, command)
    assert (code, printed) == (0, ['Доставлено: 2 из 2.'])
    calls = sent_messages(app)
    assert sorted(c['to'] for c in calls) == ['A', 'Б']
    for call in calls:
        assert call['bytes'] == text.encode('utf-16-le')
        assert call['length'] == len(call['bytes'])


def test_what_a_batch_files_echo_writes_arrives_intact(copy):
    app = copy()
    code, printed = through_batch(app, ['echo Обед в 13:00, зал №2| pellwyn.exe /to:A,Б',
                                        'exit /b %errorlevel%'])
    assert (code, printed) == (0, ['Доставлено: 2 из 2.'])
    for call in sent_messages(app):
        assert call['bytes'] == 'Обед в 13:00, зал №2'.encode('utf-16-le')


# --- Wrong command lines ----------------------------------------------------

@pytest.mark.parametrize('args, stdin, mistake', [
    pytest.param('/cp:866 Привет', None, 'Не указаны получатели', id='no-to'),
    pytest.param('/to:"A Привет', None, 'Кавычка в командной строке не закрыта', id='open-quote'),
    pytest.param('/to:A "Привет', None, 'Кавычка в командной строке не закрыта',
                 id='open-quote-in-the-text'),
    pytest.param('/cp:koi8 /to:A', b'x', 'Неизвестная кодировка в ключе "/cp:koi8"',
                 id='not-a-code-page'),
    pytest.param('/cp:1 /to:A', b'x', 'Такой кодовой страницы в системе нет.',
                 id='no-such-code-page'),
    pytest.param('/to:A', b'\xe0\xe1\xe2\r\n', 'Не удалось понять, в какой кодировке',
                 id='input-of-no-clear-code-page'),
    pytest.param('/to: Привет', None, 'Пустое имя компьютера в ключе "/to:"', id='empty-option'),
    pytest.param('/to:A,,B Привет', None, 'Пустое имя компьютера в ключе "/to:A,,B"',
                 id='empty-name'),
    pytest.param('/to:A /x Привет', None, 'Неизвестный ключ "/x"', id='unknown-option'),
    pytest.param('/to:A', None, 'Нет текста сообщения', id='no-text'),
    pytest.param('/to:A', b'', 'Текст сообщения пуст.', id='empty-input'),
    pytest.param('/to:A', b'\xef\xbb\xbf' + 'ж'.encode('utf-8') * 65001,
                 'Текст сообщения длиннее 65 000 знаков.', id='text-over-65000'),
    pytest.param('/to:A', b'a' * 400000, 'Текст сообщения длиннее 65 000 знаков.',
                 id='input-far-over'),
])
def test_each_wrong_command_line_exits_2_and_sends_nothing(copy, args, stdin, mistake):
    app = copy()
    command = f'pellwyn.exe {args}'
    if stdin is not None:
        (app.folder / 'notice.txt').write_bytes(stdin)
        command += ' < notice.txt'
    code, printed = through_batch(app, [command, 'exit /b %errorlevel%'])
    assert code == 2, printed
    assert printed == []   # the standard output has none of it
    told = lines((app.folder / 'stderr.bin').read_bytes().decode(OEM))
    assert len(told) == 2 and told[0].startswith(mistake), told
    assert told[1] == HINT
    assert sent_messages(app) == []


# --- Quotes as Windows reads them -----------------------------------------------

@pytest.mark.parametrize('line, names, text', [
    # PowerShell 7.3 and .NET quote an argument with quotes so.
    pytest.param('pellwyn.exe /to:A "He said \\"hi\\""', ['A'], 'He said "hi"',
                 id='escaped-quotes'),
    pytest.param('pellwyn.exe "/to:Зал 1,B" Обед', ['B', 'Зал 1'], 'Обед', id='quoted-option'),
    pytest.param('pellwyn.exe /to:A "/etc заполнен" и "всё"', ['A'], '/etc заполнен и всё',
                 id='quoted-parts-of-the-text'),
])
def test_quotes_are_read_as_windows_programs_read_them(copy, line, names, text):
    app = copy()
    code, printed = through_batch(app, [line, 'exit /b %errorlevel%'])
    assert code == 0, printed
    calls = sent_messages(app)
    assert sorted(c['to'] for c in calls) == names
    assert all(c['bytes'] == text.encode('utf-16-le') for c in calls)


def opens_its_window(desktop, process):
    """The started copy shows a window and goes on running; it ends with the check."""
    try:
        wait_for(lambda: any(w['visible'] for w in desktop.inspect('window')['windows']),
                 what='the window shown')
        assert process.poll() is None
    finally:
        process.kill()
        process.wait(timeout=10)


def test_a_start_with_no_option_opens_the_window(desktop, copy):
    app = copy(network=neighbourhood())
    opens_its_window(desktop, started(app, 'Привет'))
    assert sent_messages(app) == []


# --- Nothing of the window's -------------------------------------------------

# Where a program could write: the user's keys and the machine's for this program.
KEYS = ('HKCU', r'HKLM\Software\Policies', r'HKLM\Software\pellwyn',
        r'HKLM\Software\Wow6432Node\pellwyn')


def export(desktop, folder, key):
    """The key's text as reg export writes it; '' for a key that is not there."""
    path = folder / f'export-{len(list(folder.glob("export-*.reg")))}.reg'
    desktop.reg('export', key, f'Z:{path}', '/y')
    return path.read_text(encoding='utf-16') if path.exists() else ''


def registry(desktop, folder):
    """Each of KEYS, section by section."""
    exported = {}
    for key in KEYS:
        sections = {}
        for block in export(desktop, folder, key).split('\n['):
            head, _, body = block.partition('\n')
            sections[head] = body
        exported[key] = sections
    return exported


def test_a_send_shows_no_window_and_writes_nothing_into_the_registry(desktop, copy):
    app = copy(answers={'A': (0, 'hold')})
    desktop.wine('cmd', '/c', 'exit')   # whatever Wine writes at a first start, first
    before = registry(desktop, app.folder)
    tray = [desktop.pixels(icon_area(desktop, i)) for i in (0, 1)]
    sending = started(app, '/to:A,B', 'Обед')
    wait_for(lambda: recipients(app) == ['B'], what='the send to B')
    # A's answer is held: the process is still sending.
    for _ in range(10):
        assert not desktop.inspect('window')['windows']
        time.sleep(0.1)
    assert [desktop.pixels(icon_area(desktop, i)) for i in (0, 1)] == tray
    assert sending.poll() is None
    (app.folder / 'netapi32-release.txt').write_text('')
    assert sending.wait(timeout=60) == 0
    assert recipients(app) == ['A', 'B']
    after = registry(desktop, app.folder)
    for key in before:
        changed = {s for s in before[key].keys() | after[key].keys()
                   if before[key].get(s) != after[key].get(s)}
        assert not changed, (key, sorted(changed))


# --- A start while the window runs ----------------------------------------------

def icon_area(desktop, index):
    """Where the index-th notification icon from the right is drawn."""
    x, y = desktop.tray_icon(index)
    return x - 8, y - 8, 16, 16


def processes(app):
    """How many processes run the copy's exe."""
    listed = subprocess.run(['ps', '-eo', 'args'], capture_output=True, text=True).stdout
    return sum(1 for line in listed.splitlines() if line.strip() == str(app.exe))


def hidden(desktop, app):
    w = app.window()
    return w is not None and not w['visible'] and not desktop.taskbar_button_visible(app.hwnd)


def shown(desktop, app):
    w = app.window()
    return w is not None and w['visible'] and w['foreground'] and \
        desktop.taskbar_button_visible(app.hwnd)


def one_icon(desktop, app):
    """The copy's icon is in the notification area and no other is beside it."""
    first, second = (desktop.pixels(icon_area(desktop, i)) for i in (0, 1))
    return (desktop.inspect('tray', app.hwnd, 101)['present'] and len(set(first)) > 1 and
            len(set(second)) == 1)


@pytest.fixture
def hidden_window(desktop, copy):
    """A copy whose window runs hidden into the tray."""
    app = copy(network=neighbourhood())
    app.start()
    wait_for(lambda: shown(desktop, app), what='the window')
    desktop.key('Escape')
    wait_for(lambda: hidden(desktop, app), what='the window hidden into the tray')
    assert processes(app) == 1 and one_icon(desktop, app)
    return app


def test_a_second_start_brings_the_hidden_window_back_and_ends(desktop, hidden_window):
    app = hidden_window
    again = started(app)
    assert again.wait(timeout=30) == 0
    assert wait_for(lambda: shown(desktop, app), what='the window back')
    windows = desktop.inspect('window')['windows']
    assert [w['hwnd'] for w in windows] == [app.hwnd]
    assert processes(app) == 1 and not app.ended()
    assert one_icon(desktop, app)


@pytest.mark.parametrize('fields', [
    pytest.param([], id='made-first-and-left-empty'),
    pytest.param(['1', '0xFFFFFFFF', 'desktop'], id='a-forged-window-of-no-process'),
])
def test_a_record_another_program_made_does_not_keep_the_window_away(desktop, copy, fields):
    app = copy(network=neighbourhood())
    shutil.copy(BUILD / 'tests' / 'system' / 'one_window_probe.exe', app.folder)
    squatter = subprocess.Popen([*desktop.wrap, 'wine', 'one_window_probe.exe', 'squat',
                                 'Pellwyn.Window.PELLWYN', *fields], env=environment(app),
                                cwd=app.folder, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: (app.folder / 'squatting.txt').exists(), what='the record made')
        # Before, the start waited 10 s for the record and ended without a window.
        opens_its_window(desktop, started(app))
    finally:
        squatter.kill()
        squatter.wait(timeout=10)


def test_a_send_while_the_window_runs_leaves_it_hidden(desktop, hidden_window):
    app = hidden_window
    code, printed = through_cmd(app, 'pellwyn.exe /to:A Обед')
    assert (code, printed) == (0, ['Доставлено: 1 из 1.'])
    assert recipients(app) == ['A']
    time.sleep(0.5)   # a window brought back would be shown by now
    assert hidden(desktop, app)
    assert [w['hwnd'] for w in desktop.inspect('window')['windows']] == [app.hwnd]
    assert processes(app) == 1 and one_icon(desktop, app)


# --- The usage ----------------------------------------------------------------

def test_the_usage_is_printed_on_the_console_or_shown_in_a_box(desktop, copy):
    app = copy()
    code, printed = through_cmd(app, 'pellwyn.exe /?')
    assert code == 0
    assert printed[0] == 'Pellwyn: отправка сообщения на компьютеры сети.'
    assert '2 - ошибка в командной строке: ничего не отправлено.' in printed

    # A host without a console, no standard handles: the usage comes in a box.
    host = usage_in_a_box(desktop, app.folder, app.exe.name, environment(app))
    assert host.startswith('exit 0\n')
    assert sent_messages(app) == []

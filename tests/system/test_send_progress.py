"""How far a long send has come: «Отправка: k из n» where «отправлено» stands,
and in the notification icon's tip while the window is hidden.

2,000 computers are ticked through the list's accessible object; 200 of them
take 2 s to fail (or wait until the test lets them). The inspection program
watches the label's text as it changes and reads the notification area's
tooltip."""
import contextlib
import json
import shutil
import subprocess
import threading
import time

import pytest

from conftest import INSPECT, WORK, open_desktop, prepare, sent_messages, wait_for
from conftest import neighbourhood
from test_tray import hidden
from test_warning_box import BOX, close

COMPUTERS = 2000
SLOW = [f'PC{i:06d}' for i in range(10, COMPUTERS + 1, 10)]   # every tenth, 200 in all
NAME_NOT_FOUND = 2273
SENT = 'отправлено'
FULL = f'Отправка: {COMPUTERS} из {COMPUTERS}'


def start(launch, desktop, slow_answer):
    """A copy listing 2,000 computers, all ticked, a message typed; the slow
    ones answer as slow_answer says (milliseconds, or 'hold')."""
    app = launch(network=neighbourhood(generate=(COMPUTERS, 'PC')),
                 answers={name: (NAME_NOT_FOUND, slow_answer) for name in SLOW})
    return ready(desktop, app)


def ready(desktop, app):
    app.list_hwnd = app.control(cls='ListBox')['hwnd']
    wait_for(lambda: desktop.inspect('item', app.list_hwnd, 0)['count'] == COMPUTERS,
             timeout=60, what=f'{COMPUTERS} computers')
    assert desktop.inspect('tick', app.list_hwnd, 0, COMPUTERS - 1)['done'] == COMPUTERS
    assert all(i['ticked'] for i in app.list_items())
    app.click_control(cls='Edit')
    desktop.type('hello')
    wait_for(lambda: app.control(cls='Edit')['text'] == 'hello', what='the typed message')
    app.label3 = app.control(text=SENT)['hwnd']
    return app


class Watch:
    """The label's text and visibility at each change, with the moment (seconds
    of time.monotonic) each reached the test."""

    def __init__(self, desktop, hwnd, seconds):
        self.seen = []
        self.process = subprocess.Popen([*desktop.wrap, 'wine', str(INSPECT), 'watch', str(hwnd),
                                         str(seconds)], env=desktop.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        first = json.loads(self.process.stdout.readline())
        assert first == {'watching': True}
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        wait_for(lambda: self.seen, what='the label read')

    def _read(self):
        for line in self.process.stdout:
            change = json.loads(line)
            if change.get('done'):
                return
            self.seen.append((time.monotonic(), change['text'], change['visible']))

    def stop(self):
        self.process.kill()
        self.process.wait(timeout=10)


@contextlib.contextmanager
def watching(desktop, hwnd, seconds=60):
    watch = Watch(desktop, hwnd, seconds)
    try:
        yield watch
    finally:
        watch.stop()


def progress(text):
    """k and n of «Отправка: k из n», or None for any other text."""
    words = text.split()
    if len(words) == 4 and words[0] == 'Отправка:' and words[2] == 'из':
        return int(words[1]), int(words[3])
    return None


def test_a_send_to_2000_with_200_slow_shows_how_far_it_has_come_then_the_usual_end(launch,
                                                                                    desktop):
    app = start(launch, desktop, 2000)
    with watching(desktop, app.label3) as watch:
        pressed = time.monotonic()
        app.click_control(text='Отправить')
        boxes = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
        shown_progress = [(at - pressed, progress(text)) for at, text, visible in watch.seen
                          if visible and progress(text)]
        desktop.screenshot('send_progress_box')
    assert shown_progress, watch.seen
    _, (first_done, total) = shown_progress[0]
    assert total == COMPUTERS and first_done < COMPUTERS
    # Shown while the slow ones are still out, before the first of them (two
    # seconds long) has ended: a bound in the send's own time, not the clock's,
    # which a loaded machine stretches.
    assert first_done <= COMPUTERS - len(SLOW), shown_progress
    counts = [done for _, (done, _) in shown_progress]
    assert counts == sorted(counts)                     # it only goes forward
    # Not once a call: the window is told at most ten times a second.
    assert len(shown_progress) < 10 * (watch.seen[-1][0] - pressed) + 2, shown_progress

    # The usual end: the box, with every failure, and «отправлено» back in its place.
    assert len(boxes) == 1
    label = app.control(text=SENT)
    assert label['hwnd'] == app.label3 and label['visible']
    assert len(sent_messages(app)) == COMPUTERS
    assert boxes[0]['title'] == app.window()['text']
    desktop.key('ctrl+c')
    failed = BOX + ''.join(f'{name}\r\n' for name in SLOW)   # every one, in list order
    assert wait_for(lambda: failed in (desktop.inspect('clipboard')['text'] or ''),
                    what='the box copied')
    close(desktop, app)
    assert app.control(text=SENT)['visible']


def tray_tip(desktop):
    """The notification icon's tooltip, brought up by resting the pointer on it."""
    x, y = desktop.tray_icon()
    desktop.xdotool('mousemove', '--sync', x - 30, y - 60)
    time.sleep(0.1)
    desktop.xdotool('mousemove', '--sync', x, y)
    tips = wait_for(lambda: desktop.inspect('tooltips')['tips'], timeout=5, what='the tooltip')
    return tips[0]['text']


def held_progress(desktop, app):
    """Presses «Отправить» and waits until the fast ones are in and the window says so."""
    app.click_control(text='Отправить')
    wait_for(lambda: len(sent_messages(app)) == COMPUTERS - len(SLOW), what='the fast ones')
    expected = f'Отправка: {COMPUTERS - len(SLOW)} из {COMPUTERS}'
    # The label reads so once the first count is told, half a second in.
    wait_for(lambda: any(c['text'] == expected and c['visible'] for c in app.window()['controls']),
             what='the progress in the window')
    return expected


def release(app):
    (app.folder / 'netapi32-release.txt').write_text('')


def away_from_the_tray(desktop):
    desktop.xdotool('mousemove', '--sync', 10, 10)
    wait_for(lambda: not desktop.inspect('tooltips')['tips'], what='the tooltip to go')


def toggle_by_the_icon(desktop, app, visible):
    """Clicks the notification icon until the window is visible (or hidden):
    Wine's notification area now and then drops a click while its tooltip
    comes up."""
    away_from_the_tray(desktop)
    for _ in range(3):
        desktop.click(*desktop.tray_icon())
        try:
            return wait_for(lambda: app.window()['visible'] == visible, timeout=3,
                            what='the window toggled')
        except AssertionError:
            pass
    raise AssertionError('the icon did not toggle the window')


def test_while_hidden_the_tray_tip_says_how_far_the_send_has_come(launch, desktop):
    app = start(launch, desktop, 'hold')
    title = app.window()['text']
    expected = held_progress(desktop, app)
    app.click_control(text='Свернуть')
    assert wait_for(lambda: hidden(desktop, app), what='the window to hide')
    assert wait_for(lambda: tray_tip(desktop) == expected, what='the progress in the tip')
    desktop.screenshot('send_progress_tray_tip')

    # Shown, the window says it; hidden again, the tip does, with no new outcome meanwhile.
    toggle_by_the_icon(desktop, app, visible=True)
    assert wait_for(lambda: tray_tip(desktop) == title, what='the title in the tip')
    toggle_by_the_icon(desktop, app, visible=False)
    assert wait_for(lambda: tray_tip(desktop) == expected, what='the progress in the tip again')

    release(app)
    wait_for(lambda: len(sent_messages(app)) == COMPUTERS, what='the slow ones')
    wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
    # The send is over: the tip is the window's title again.
    away_from_the_tray(desktop)
    assert wait_for(lambda: tray_tip(desktop) == title, what='the title back in the tip')


def ink_columns(desktop, control, name):
    """The columns of the control's screen rectangle that hold text, from a screenshot."""
    from PIL import Image
    x, y, w, h = control['screen']
    shot = Image.open(desktop.screenshot(name)).convert('RGB').crop((x, y, x + w, y + h))
    return [c for c in range(w) if any(max(shot.getpixel((c, r))) < 100 for r in range(h))]


@contextlib.contextmanager
def copy_at(launch, dpi):
    """A copy of the program at the screen's DPI: the run's desktop at 96, one
    of its own otherwise (Wine reads the DPI as a program starts)."""
    answers = {name: (NAME_NOT_FOUND, 'hold') for name in SLOW}
    network = neighbourhood(generate=(COMPUTERS, 'PC'))
    if dpi == 96:
        app = launch(network=network, answers=answers)
        yield app.desktop, app
        return
    name = f'progress-dpi-{dpi}'
    try:
        with open_desktop(WORK / name) as desktop:
            desktop.reg('add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t',
                        'REG_DWORD', '/d', str(dpi), '/f', check=True)
            folder = WORK / 'runs' / name
            shutil.rmtree(folder, ignore_errors=True)
            app = prepare(desktop, folder, network=network, answers=answers)
            try:
                app.start()
                yield desktop, app
            finally:
                release(app)
                desktop.screenshot(name)
                app.kill()
    finally:
        shutil.rmtree(WORK / name, ignore_errors=True)   # its Wine prefix, a gigabyte


class DoesNotFit(AssertionError):
    pass


def check_fits(label, laid, ink_right=None):
    """Raises DoesNotFit unless laid (an answer of text-fit) stands on the label's
    one line whole; ink_right: where the screen shows its text end."""
    width, height = label['screen'][2:]
    if laid['width'] > width or laid['laid_height'] > height:
        raise DoesNotFit(f'{laid["text"]!r} takes {laid["width"]} px, the label {width}: '
                         f'it breaks onto a second line, out of sight')
    if ink_right is not None and abs(ink_right - laid['width']) > 2:
        raise DoesNotFit(f'the text shown ends at {ink_right} px, not at {laid["width"]}')


# Wine here draws «MS Sans Serif» in DejaVu Sans, wider than the font itself:
# «Отправка: 2000 из 2000» takes 162 px at 96 DPI and 293 at 168; the label,
# grown to end where «Обновить сеть» starts, has 168 and 294.
@pytest.mark.parametrize('dpi', [96, 168])
def test_the_progress_of_2000_fits_where_sent_stands(launch, dpi):
    with copy_at(launch, dpi) as (desktop, app):
        assert desktop.screen()['dpi'] == dpi
        ready(desktop, app)
        shown_text = held_progress(desktop, app)
        label = app.control(text=shown_text)
        columns = ink_columns(desktop, label, f'send_progress_label_{dpi}')
        fit = desktop.inspect('text-fit', app.label3)
        full = desktop.inspect('text-fit', app.label3, FULL)
        release(app)
        wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
        close(desktop, app)
    assert fit['text'] == shown_text and full['text'] == FULL
    assert columns and columns[-1] < label['screen'][2] - 1   # nothing drawn past its edge
    check_fits(label, full)
    # What the screen shows is the whole text on one line: it reaches as far
    # as the text is wide.
    check_fits(label, fit, columns[-1] + 1)

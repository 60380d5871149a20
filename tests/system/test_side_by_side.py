"""Sending side by side: the window answers while a slow computer is sent to."""
import subprocess
import time

import pytest

from conftest import neighbourhood, sent_messages, wait_for
from test_network import item_centre
from test_position import drag_title, stored

NAMES = ['FAST-1', 'FAST-2', 'SLOW']
ANSWERS = {'FAST-1': 0, 'FAST-2': 0, 'SLOW': (0, 'hold')}   # SLOW answers once released
MESSAGE = 'Совещание'


def start_and_tick(launch, desktop):
    app = launch(network=neighbourhood([(None, rf'\\{n}', None, None) for n in NAMES]),
                 answers=ANSWERS)
    items = wait_for(app.items, what='the list')
    for name in NAMES:
        desktop.click(*item_centre(app, items.index(name)))
    wait_for(lambda: sum(i['ticked'] for i in app.list_items()) == len(NAMES), what='the ticks')
    app.click_control(cls='Edit')
    desktop.paste(MESSAGE)
    wait_for(lambda: app.control(cls='Edit')['text'] == MESSAGE, what='the typed message')
    return app


def press_send_and_wait_for_the_fast_ones(app):
    app.forget_mpr_log()
    app.click_control(text='Отправить')
    wait_for(lambda: len(sent_messages(app)) == 2, what='the two fast sends')


def release_the_slow_one(app):
    (app.folder / 'netapi32-release.txt').write_text('')


def test_the_window_answers_and_takes_no_new_work_while_a_slow_send_runs(launch, desktop):
    app = start_and_tick(launch, desktop)
    press_send_and_wait_for_the_fast_ones(app)

    ping = desktop.inspect('ping', app.hwnd)
    assert ping['answered'] and ping['ms'] < 300, ping
    x, y, _, _ = app.window()['rect']
    drag_title(desktop, app, 40, 30)
    assert wait_for(lambda: app.window()['rect'][:2] == [x + 40, y + 30], timeout=2,
                    what='the window to move')
    for caption in ('Отправить', 'Очистить', 'Обновить сеть'):
        app.click_control(text=caption)
    desktop.screenshot('side_by_side_sending')
    assert len(sent_messages(app)) == 2
    release_the_slow_one(app)

    assert wait_for(lambda: app.control(text='отправлено')['visible'], what='«отправлено»')
    # «отправлено» stood since the fast ones: the slow one's call may still come.
    wait_for(lambda: sorted(c['to'] for c in sent_messages(app)) == NAMES,
             what='each computer sent to once')
    assert app.control(cls='Edit')['text'] == MESSAGE              # «Очистить» was not taken
    assert app.mpr_log() == []                                     # nor «Обновить сеть»
    assert not desktop.inspect('msgbox')['boxes']
    assert wait_for(lambda: app.focused() and app.focused()['class'] == 'Edit',
                    what='the focus in the text')
    time.sleep(0.5)
    assert len(sent_messages(app)) == 3                            # no second send later


WM_ENDSESSION = 22


@pytest.mark.parametrize('close', ['close box', 'session end'])
def test_a_close_during_a_send_waits_for_it_and_saves_the_position(launch, desktop, close):
    app = start_and_tick(launch, desktop)
    press_send_and_wait_for_the_fast_ones(app)
    if close == 'close box':
        desktop.click(*app.close_box())
    else:
        assert desktop.inspect('post', app.hwnd, WM_ENDSESSION, 1, 0)['posted']
    time.sleep(0.3)
    assert not app.ended()
    assert len(sent_messages(app)) == 2

    release_the_slow_one(app)
    app.wait_ended()
    assert sorted(c['to'] for c in sent_messages(app)) == NAMES
    assert set(stored(desktop)) == {'MeLeft', 'MeTop', 'MeWidth', 'MeHeight'}


def test_a_start_during_a_held_close_opens_its_own_window_once_the_first_has_gone(launch,
                                                                                   desktop):
    app = start_and_tick(launch, desktop)
    press_send_and_wait_for_the_fast_ones(app)
    desktop.click(*app.close_box())   # held until the slow one answers
    env = dict(desktop.env)
    env['WINEDLLOVERRIDES'] += ';' + ','.join(app.overrides) + '=n,b'
    again = subprocess.Popen([*desktop.wrap, 'wine', str(app.exe)], env=env, cwd=app.folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The closing window is not brought back: the start waits for it to go.
        with pytest.raises(AssertionError):
            wait_for(lambda: again.poll() is not None, timeout=3, what='the second start to end')
        assert not app.ended()
        release_the_slow_one(app)
        app.wait_ended()
        windows = wait_for(lambda: [w for w in desktop.inspect('window')['windows']
                                    if w['hwnd'] != app.hwnd], timeout=20,
                           what='the second start\'s own window')
        assert windows[0]['visible'] and again.poll() is None
    finally:
        again.kill()
        again.wait(timeout=10)

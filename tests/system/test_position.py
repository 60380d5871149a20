"""The window's normal geometry in the real registry of the Wine prefix."""
import re

import pytest

from conftest import wait_for

TWIPS = 15


def stored(desktop, name='pellwyn'):
    out = desktop.reg('query', rf'HKCU\Software\{name}\Position')
    values = {}
    for line in out.splitlines():
        m = re.match(r'\s+(Me\w+)\s+(REG_\w+)\s+0x([0-9a-fA-F]+)', line)
        if m:
            value = int(m.group(3), 16)
            values[m.group(1)] = (m.group(2), value - (1 << 32) if value >= 1 << 31 else value)
    return values


def store(desktop, name='pellwyn', **values):
    for value, number in values.items():
        desktop.reg('add', rf'HKCU\Software\{name}\Position', '/v', value, '/t', 'REG_DWORD',
                    '/d', str(number & 0xFFFFFFFF), '/f', check=True)


def twips(rect):
    x, y, w, h = rect
    return {'MeLeft': x * TWIPS, 'MeTop': y * TWIPS, 'MeWidth': w * TWIPS, 'MeHeight': h * TWIPS}


def close(desktop, app):
    desktop.click(*app.close_box())
    app.wait_ended()


def drag_title(desktop, app, dx, dy):
    x, y, w, _ = app.window()['rect']
    desktop.press(x + 60, y + 12)
    desktop.xdotool('mousemove', '--sync', x + 60 + dx // 2, y + 12 + dy // 2)
    desktop.xdotool('mousemove', '--sync', x + 60 + dx, y + 12 + dy)
    desktop.release()
    wait_for(lambda: app.window()['rect'][:2] == [x + dx, y + dy], what='the window moved')


def test_a_run_stores_its_geometry_and_the_next_opens_there(launch, desktop):
    first = launch()
    assert stored(desktop) == {}          # the probe made the key, nothing else yet
    drag_title(desktop, first, -150, -100)
    rect = first.window()['rect']
    close(desktop, first)
    values = stored(desktop)
    print('registry after the first run:', desktop.reg('query', r'HKCU\Software\pellwyn\Position'))
    assert values == {k: ('REG_DWORD', v) for k, v in twips(rect).items()}

    second = launch(fresh=False)
    assert second.window()['rect'] == rect


def test_a_copy_named_outside_the_code_page_keeps_its_record_under_its_own_name(launch,
                                                                                 desktop):
    # Wine runs under code page 1251 here, which has no letters for 日本.
    name = 'pellwyn-日本'
    first = launch(name=name)
    drag_title(desktop, first, -150, -100)
    rect = first.window()['rect']
    close(desktop, first)
    assert stored(desktop, name) == {k: ('REG_DWORD', v) for k, v in twips(rect).items()}
    assert stored(desktop, 'pellwyn-??') == {}

    second = launch(name=name, fresh=False)
    assert second.window()['rect'] == rect


# Records stored before, by the 8-bit registry functions under code page 1251,
# lie under these very names.
@pytest.mark.parametrize('name', ['pellwyn', 'копия'], ids=['latin', 'cyrillic'])
def test_values_written_by_hand_are_applied(launch, desktop, name):
    desktop.reg('delete', rf'HKCU\Software\{name}', '/f')
    store(desktop, name, MeWidth=7500, MeHeight=5250, MeLeft=1500, MeTop=900)
    app = launch(name=name, fresh=False)
    assert app.window()['rect'] == [100, 60, 500, 350]


def test_a_copy_under_another_name_starts_with_a_fresh_record(launch, desktop):
    store(desktop, MeWidth=7500, MeHeight=5250, MeLeft=1500, MeTop=900)
    desktop.reg('delete', r'HKCU\Software\pellwyn2', '/f')
    app = launch(name='pellwyn2', fresh=False)
    screen = desktop.screen()
    x, y, w, h = app.window()['rect']
    assert (w, h) == (407, 285)
    assert abs(x - (screen['width'] - w) / 2) <= 1 and abs(y - (screen['height'] - h) / 2) <= 1
    close(desktop, app)
    assert set(stored(desktop, 'pellwyn2')) == {'MeWidth', 'MeHeight', 'MeLeft', 'MeTop'}
    assert stored(desktop)['MeWidth'] == ('REG_DWORD', 7500)


def test_an_oversized_stored_width_is_pulled_back_to_the_screen(launch, desktop):
    store(desktop, MeWidth=30000, MeHeight=5250, MeLeft=1500, MeTop=900)
    app = launch(fresh=False)
    screen = desktop.screen()
    assert app.window()['rect'] == [0, 60, screen['width'], 350]


def test_a_position_off_every_monitor_is_centred(launch, desktop):
    store(desktop, MeWidth=7500, MeHeight=5250, MeLeft=40000, MeTop=900)
    app = launch(fresh=False)
    screen = desktop.screen()
    x, y, w, h = app.window()['rect']
    assert (w, h) == (500, 350)
    assert abs(x - (screen['width'] - w) / 2) <= 1 and abs(y - (screen['height'] - h) / 2) <= 1


def test_a_position_partly_off_the_screen_is_moved_onto_it_and_the_record_kept(launch, desktop):
    store(desktop, MeWidth=7500, MeHeight=5250, MeLeft=-3000, MeTop=900)
    app = launch(fresh=False)
    assert app.window()['rect'] == [0, 60, 500, 350]
    close(desktop, app)
    # Not moved by the user: the record keeps what it had.
    assert stored(desktop)['MeLeft'] == ('REG_DWORD', -3000)


"""Computers the network's sources miss: one added by hand through the list's
menu and its box, kept over a refresh and a restart and removed again; the
policy's list; /to:@FILE and /to:* on the command line; and names wider than
the list, drawn shortened in their middle and told whole in a tooltip."""
import subprocess

import pytest

from conftest import neighbourhood, wait_for
from test_command_line import OEM, copy, lines, recipients, through_cmd  # noqa: F401 (a fixture)
from test_network import item_centre
from test_warning_box import Listener

EVENT_SYSTEM_ALERT = 0x0002

TITLE = 'Добавить компьютер'
PROMPT = 'Имя компьютера, DNS-имя или IPv4-адрес:'
REASON_ID, FIELD_ID = 102, 101
ADD, REMOVE = 'Добавить компьютер…', 'Убрать из списка'
USER_KEY = r'HKCU\Software\pellwyn\Computers'
POLICY_KEY = r'HKLM\Software\Policies\pellwyn\Computers'
# The menu's rows as they are read off the screen: the separator is no row.
FOUND_ROWS = ['Отметить все', 'Снять все отметки', ADD]
ADDED_ROWS = FOUND_ROWS + [REMOVE]


def found(*names):
    return neighbourhood(records=[(None, f'\\\\{n}', None, None) for n in names])


def listed(app):
    return [(i['text'], i['ticked']) for i in app.list_items()]


def menu_on(desktop, app, index):
    """Right-clicks item index: the menu's rows, top to bottom."""
    desktop.click(*item_centre(app, index, on_box=False), button=3)
    wait_for(lambda: desktop.inspect('menu')['menus'], what='the menu')
    return wait_for(desktop.menu_items, what="the menu's rows")


def choose(desktop, rows, caption, captions):
    assert len(rows) == len(captions), rows
    desktop.click(*rows[captions.index(caption)]['centre'])
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')


def the_box(desktop):
    boxes = wait_for(lambda: [b for b in desktop.inspect('msgbox')['boxes'] if b['title'] == TITLE],
                     what='the box')
    return boxes[0]


def control(box, ident):
    return next(c for c in box['controls'] if c['id'] == ident)


def no_box(desktop):
    return not any(b['title'] == TITLE for b in desktop.inspect('msgbox')['boxes'])


def stored(desktop):
    """The user's record: the names of its one value, or None without it."""
    out = desktop.reg('query', USER_KEY, '/v', 'Added')
    for line in out.splitlines():
        if 'REG_MULTI_SZ' in line:
            value = line.split('REG_MULTI_SZ', 1)[1].strip()
            return [n for n in value.split('\\0') if n]
    return None


@pytest.fixture
def policy(desktop):
    desktop.reg('delete', POLICY_KEY, '/f')
    yield POLICY_KEY
    desktop.reg('delete', POLICY_KEY, '/f')


def test_a_computer_added_by_hand_is_listed_ticked_kept_and_removed_again(launch, desktop):
    app = launch(network=found('ALPHA', 'GAMMA'), answers={})
    wait_for(lambda: len(app.items()) == 2, what='the list')

    choose(desktop, menu_on(desktop, app, 0), ADD, FOUND_ROWS)
    box = the_box(desktop)
    # The text field has the focus and is named by its prompt for readers.
    assert box['focus'] == control(box, FIELD_ID)['hwnd']
    assert box['owner'] == app.hwnd and box['foreground']
    view = desktop.inspect('acc-dialog', box['hwnd'])
    assert view['self']['name'] == TITLE
    field = next(c for c in view['children'] if c['id'] == FIELD_ID)
    assert field['object']['name'].replace('&', '') == PROMPT
    desktop.screenshot('add-box')

    # A bad name is refused in the box, with its reason, which a reader hears
    # as an alert; Enter is OK.
    listener = Listener(desktop, app)
    try:
        desktop.type('PC 2')
        desktop.key('Return')
        reason = 'В имени компьютера не может быть пробелов.'
        wait_for(lambda: control(the_box(desktop), REASON_ID)['text'] == reason,
                 what='the reason')
        reason_hwnd = control(the_box(desktop), REASON_ID)['hwnd']
        heard = wait_for(lambda: [e for e in listener.lines()[1:]
                                  if e['event'] == EVENT_SYSTEM_ALERT and e['hwnd'] == reason_hwnd],
                         what='the alert')
        assert heard[0]['name'] == reason
    finally:
        listener.stop()
    desktop.screenshot('add-box-refused')
    too_long = 'x' * 64
    desktop.key('ctrl+a')
    desktop.type(too_long)
    desktop.key('Return')
    wait_for(lambda: control(the_box(desktop), REASON_ID)['text'] ==
             'Имя длиннее 63 знаков: Windows не допускает таких имён.', what='the second reason')
    assert listed(app) == [('ALPHA', False), ('GAMMA', False)]

    desktop.key('ctrl+a')
    desktop.type('\\\\BETA')
    desktop.key('Return')
    wait_for(lambda: no_box(desktop), what='the box to close')
    # At once, in its sorted place, ticked; and kept for the user.
    wait_for(lambda: listed(app) == [('ALPHA', False), ('BETA', True), ('GAMMA', False)],
             what='BETA listed')
    assert stored(desktop) == ['BETA']
    assert app.window()['enabled']

    app.click_control(text='Обновить сеть')
    wait_for(lambda: listed(app) == [('ALPHA', False), ('BETA', False), ('GAMMA', False)],
             what='BETA after the refresh')
    assert len(menu_on(desktop, app, 0)) == len(FOUND_ROWS)   # a found one: no removal
    desktop.key('Escape')
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')

    # A restart where the network gives nothing lists it still.
    app.kill()
    wait_for(lambda: not desktop.inspect('window')['windows'], what='the window to go')
    again = launch(fresh=False, network=found(), answers={})
    wait_for(lambda: listed(again) == [('BETA', False)], what='BETA after a restart')
    choose(desktop, menu_on(desktop, again, 0), REMOVE, ADDED_ROWS)
    wait_for(lambda: again.items() == [], what='BETA removed')
    assert stored(desktop) == []
    desktop.screenshot('removed')


def test_the_box_opens_from_the_keyboard_and_esc_adds_nothing(launch, desktop):
    app = launch(network=found('ALPHA'), answers={})
    wait_for(lambda: app.items() == ['ALPHA'], what='the list')
    desktop.key('shift+Tab')
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')
    desktop.key('shift+F10')
    wait_for(lambda: desktop.inspect('menu')['menus'], what='the menu')
    desktop.key('Up', 'Return')   # from the top, up wraps round to the last row
    the_box(desktop)
    desktop.type('PC-9')
    desktop.key('Escape')
    wait_for(lambda: no_box(desktop), what='the box to close')
    assert listed(app) == [('ALPHA', False)] and stored(desktop) is None
    # The focus went back to the list, and Esc there hid nothing.
    assert app.focused()['class'] == 'ListBox' and app.window()['visible']

    desktop.key('Menu')
    wait_for(lambda: desktop.inspect('menu')['menus'], what='the menu')
    desktop.key('Up', 'Return')
    the_box(desktop)
    desktop.type('10.0.0.7')
    desktop.key('Return')
    wait_for(lambda: listed(app) == [('10.0.0.7', True), ('ALPHA', False)], what='the address')


def test_an_empty_list_takes_a_computer_by_hand(launch, desktop):
    app = launch(network=found(), answers={})
    lst = app.control(cls='ListBox')
    wait_for(lambda: desktop.inspect('acc', lst['hwnd'])['self']['description'], what='the reason')
    x, y, w, h = lst['screen']
    desktop.click(x + w // 2, y + h // 2, button=3)
    wait_for(lambda: desktop.inspect('menu')['menus'], what='the menu')
    choose(desktop, wait_for(desktop.menu_items, what="the menu's rows"), ADD, FOUND_ROWS)
    the_box(desktop)
    desktop.type('ws5.corp.example')
    desktop.key('Return')
    wait_for(lambda: listed(app) == [('ws5.corp.example', True)], what='the computer')
    # No longer empty, the list tells readers no more why it was.
    acc = desktop.inspect('acc', lst['hwnd'])
    assert acc['count'] == 1 and acc['self']['description'] is None


def test_the_policys_computers_are_listed_for_a_user_with_none_and_cannot_be_removed(
        launch, desktop, policy):
    for number, name in ((1, 'КАССА-2'), (2, '\\\\10.1.2.15'), (3, 'ALPHA')):
        desktop.reg('add', policy, '/v', str(number), '/t', 'REG_SZ', '/d', name, '/f', check=True)
    app = launch(network=found('ALPHA', 'GAMMA'), answers={})
    wait_for(lambda: listed(app) == [('10.1.2.15', False), ('ALPHA', False), ('GAMMA', False),
                                     ('КАССА-2', False)], what="the policy's computers")
    assert stored(desktop) is None
    for index in range(4):
        rows = menu_on(desktop, app, index)
        assert len(rows) == len(FOUND_ROWS), index
        desktop.key('Escape')
        wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')
    # Typed by the user as well, it stays the policy's.
    choose(desktop, menu_on(desktop, app, 3), ADD, FOUND_ROWS)
    the_box(desktop)
    desktop.paste('касса-2')   # typing Cyrillic may lose a letter
    desktop.key('Return')
    wait_for(lambda: ('КАССА-2', True) in listed(app), what='КАССА-2 ticked')
    assert len(menu_on(desktop, app, 3)) == len(FOUND_ROWS)
    desktop.key('Escape')


# --- Names wider than the column ----------------------------------------------

WIDE = ['БУХГАЛТЕРИЯ-0015', 'БУХГАЛТЕРИЯ-0016']   # 16 characters, the last one apart


def label_pixels(desktop, app, index):
    """The item's pixels after its check box: where its name is drawn."""
    lx, ly, _, _ = app.control(cls='ListBox')['screen']
    x, y, w, h = app.list_items()[index]['rect']
    return desktop.pixels((lx + 2 + x + h, ly + 2 + y, w - h, h))


def tip(desktop):
    tips = wait_for(lambda: desktop.inspect('tooltips')['tips'], timeout=5, what='the tooltip')
    return tips[0]['text']


def test_names_wider_than_the_list_are_shortened_in_their_middle_and_shown_whole(launch, desktop):
    app = launch(network=found(*WIDE, 'ALPHA'), answers={})
    wait_for(lambda: app.items() == ['ALPHA', *WIDE], what='the list')
    lst = app.control(cls='ListBox')
    assert lst['rect'][2] == 125        # the column's designed width, 1875 twips
    desktop.xdotool('mousemove', '--sync', 5, 5)

    first, second = label_pixels(desktop, app, 1), label_pixels(desktop, app, 2)
    assert first != second
    # The same start, and an end drawn in the column: the ends differ.
    width = app.list_items()[1]['rect'][2] - app.list_items()[1]['rect'][3]
    rows = len(first) // width
    half = width // 2
    left = lambda p: [p[r * width + c] for r in range(rows) for c in range(half)]  # noqa: E731
    right = lambda p: [p[r * width + c] for r in range(rows) for c in range(half, width)]  # noqa: E731
    assert left(first) == left(second) and right(first) != right(second)
    # Each is drawn as far as the column's right edge: the end is kept.
    assert any(max(p) < 100 for r in range(rows) for p in [first[r * width + width - 3]])

    # The whole name in a tooltip, for the pointer and for the keyboard.
    for index, name in ((1, WIDE[0]), (2, WIDE[1])):
        desktop.xdotool('mousemove', '--sync', *item_centre(app, index, on_box=False))
        wait_for(lambda: tip(desktop) == name, timeout=5, what=f'the tip of {name}')
    desktop.screenshot('wide-name-tip')
    desktop.xdotool('mousemove', '--sync', *item_centre(app, 0, on_box=False))
    wait_for(lambda: not desktop.inspect('tooltips')['tips'], what='no tip for ALPHA')
    desktop.xdotool('mousemove', '--sync', 5, 5)
    desktop.key('shift+Tab')
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')
    desktop.key('Down', 'Down')
    wait_for(lambda: tip(desktop) == WIDE[0], what='the tip of the current item')
    desktop.key('Down')
    wait_for(lambda: tip(desktop) == WIDE[1], what='the tip of the next item')
    desktop.screenshot('wide-name-keyboard-tip')
    # Readers hear the whole names.
    acc = desktop.inspect('acc', lst['hwnd'])
    assert [c['name'] for c in acc['children']] == ['ALPHA', *WIDE]


# --- The command line -----------------------------------------------------------

NAMES = ['КАССА-1', 'ws2.corp', '10.0.0.3']
FILE_TEXT = '; бухгалтерия\r\nКАССА-1\r\n\r\n  \\\\ws2.corp  \r\n# старый\r\n10.0.0.3\r\n'


@pytest.mark.parametrize('encoding', ['utf-8', 'utf-8-sig', 'utf-16', 'cp1251'])
def test_a_list_file_in_each_encoding_is_sent_to_with_the_other_names(copy, encoding):
    app = copy()
    (app.folder / 'список.txt').write_bytes(FILE_TEXT.encode(encoding))
    code, printed = through_cmd(app, 'pellwyn.exe /to:@список.txt,FIRST /to:ws2.CORP Обед')
    assert (code, printed) == (0, ['Доставлено: 4 из 4.'])
    assert recipients(app) == sorted(NAMES + ['FIRST'])


def test_a_list_file_that_cannot_be_read_exits_2_and_sends_nothing(copy):
    app = copy()
    code, printed = through_cmd(app, 'pellwyn.exe /to:A /to:@нет-такого.txt Обед')
    assert code == 2, printed
    assert printed == []   # a mistake goes to the standard error
    told = lines((app.folder / 'stderr.bin').read_bytes().decode(OEM))
    assert told == ['Не удалось прочитать файл со списком компьютеров "нет-такого.txt".',
                    'Справка: pellwyn.exe /?']
    assert recipients(app) == []


def test_every_computer_includes_the_policys_and_the_users_own(desktop, copy, policy):
    app = copy(network=found('ALPHA'))
    desktop.reg('add', policy, '/v', '1', '/t', 'REG_SZ', '/d', 'POL-1', '/f', check=True)
    desktop.reg('add', USER_KEY, '/v', 'Added', '/t', 'REG_MULTI_SZ', '/d', 'HAND-1\\0alpha',
                '/f', check=True)
    code, printed = through_cmd(app, 'pellwyn.exe /to:* Обед')
    assert (code, printed) == (0, ['Доставлено: 3 из 3.'])
    assert recipients(app) == ['ALPHA', 'HAND-1', 'POL-1']

"""The warning box of a send, whatever the number of computers it failed for:
the system's message box while that fits the screen, past that a box of the
program's own with the same look, whose names scroll.

The inspection program ticks the computers through the list's accessible
object, reads the boxes through their controls and the clipboard, and plays
the screen reader."""
import json
import subprocess

import pytest

from conftest import INSPECT, neighbourhood, wait_for

BOX = 'Не удалось отправить сообщение на компьютеры:\r\n'
MESSAGE = 'hello'
OK = 'ОК'                      # the caption of Wine's own box in Russian
RULE = '-' * 27 + '\r\n'
TEXT_ID = 0xFFFF               # a message box's text control
S_OK = '00000000'
WS_EX_TOPMOST = 0x8
WS_VSCROLL = 0x200000
WS_HSCROLL = 0x100000
ES_READONLY = 0x800
SS_TYPE = 0x1F
SS_ICON = 0x3
EVENT_OBJECT_FOCUS = 0x8005
# Wine's message box takes 13 pixels a line of its text and 75 more: with 40
# names it fits the 720 pixels of the work area, with 49 it would not.
FITS, PAST = 40, 49


def names_text(count):
    """The names of the first count computers, each with its line break, in the list's order."""
    return ''.join(f'PC{i:06d}\r\n' for i in range(1, count + 1))


def box_text(count):
    return BOX + names_text(count)


def start(launch, desktop, count, network=None):
    """A copy listing count computers (PC000001... unless network says otherwise),
    every send to them failing, a message typed."""
    app = launch(network=network or neighbourhood(generate=(count, 'PC')), answers={'*': 2273})
    app.list_hwnd = app.control(cls='ListBox')['hwnd']
    wait_for(lambda: desktop.inspect('item', app.list_hwnd, 0)['count'] == count,
             what=f'{count} computers')
    app.click_control(cls='Edit')
    desktop.type(MESSAGE)
    wait_for(lambda: app.control(cls='Edit')['text'] == MESSAGE, what='the typed message')
    return app


def tick(desktop, app, first, last):
    assert desktop.inspect('tick', app.list_hwnd, first, last) == {'hr': S_OK,
                                                                   'done': last - first + 1}


def send(desktop, app):
    """Presses «Отправить» and returns the warning box."""
    app.click_control(text='Отправить')
    boxes = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
    assert len(boxes) == 1
    return boxes[0]


def close(desktop, app, key='Return'):
    """Closes the box with key, or waits for it to close without one."""
    if key:
        desktop.key(key)
    wait_for(lambda: not desktop.inspect('msgbox')['boxes'], what='the box to close')
    wait_for(lambda: (app.focused() or {}).get('class') == 'Edit', what='the focus in the text')


def controls(box, cls):
    return [c for c in box['controls'] if c['class'] == cls]


def text_control(box):
    return next(c for c in box['controls'] if c['id'] == TEXT_ID)


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def work_area(desktop):
    return desktop.inspect('screen')['workarea']


@pytest.mark.parametrize('count', [FITS, PAST, 200])
def test_the_box_fits_the_work_area_and_holds_every_name_in_order(launch, desktop, count):
    app = start(launch, desktop, count)
    tick(desktop, app, 0, count - 1)
    box = send(desktop, app)
    desktop.screenshot(f'warning_box_{count}')
    work = work_area(desktop)

    assert inside(box['rect'], work), (box['rect'], work)
    assert box['title'] == 'Pellwyn' and box['owner'] == app.hwnd
    window = app.window()
    assert window['topmost'] and box['exstyle'] & WS_EX_TOPMOST
    assert not window['enabled']   # modal to the window
    icons = [c for c in controls(box, 'Static') if c['style'] & SS_TYPE == SS_ICON]
    assert len(icons) == 1 and inside(icons[0]['rect'], [0, 0, *box['rect'][2:]])
    [button] = controls(box, 'Button')
    assert button['text'] == OK and button['visible'] and inside(button['screen'], work)
    wait_for(lambda: desktop.inspect('msgbox')['boxes'][0]['focus'] == button['hwnd'],
             what='the focus on the button')
    # The text control holds the whole text, as a message box's does.
    assert text_control(box)['text'] == box_text(count)

    lists = controls(box, 'Edit')
    if count == FITS:
        assert lists == []   # the system's own box
        # So PAST is past a screenful: its box would be taller than the work area.
        line = text_control(box)['rect'][3] // (FITS + 1)
        assert box['rect'][3] + (PAST - FITS) * line > work[3], (box['rect'], line, work)
        return
    # The names, in the list's order, in a list that scrolls below the first line.
    [names_list] = lists
    assert names_list['text'] == names_text(count)
    assert names_list['style'] & ES_READONLY and names_list['style'] & WS_VSCROLL
    assert names_list['visible'] and inside(names_list['screen'], work)
    header = text_control(box)
    assert header['screen'][1] + header['screen'][3] <= names_list['screen'][1]
    assert names_list['screen'][1] + names_list['screen'][3] <= button['screen'][1]
    # In the middle of the work area, where the system's box stands.
    x, y, w, h = box['rect']
    assert abs(2 * (x - work[0]) + w - work[2]) <= 1 and abs(2 * (y - work[1]) + h - work[3]) <= 1


def test_long_names_scroll_sideways_in_a_box_within_the_work_area(launch, desktop):
    # The system's box would break names this long into several lines each and
    # run past the screen with a few dozen of them.
    names = [f'{i:02d}' + 'L' * 200 for i in range(30)]
    app = start(launch, desktop, len(names),
                neighbourhood([(None, '\\\\' + name, None, None) for name in names]))
    tick(desktop, app, 0, len(names) - 1)
    box = send(desktop, app)
    desktop.screenshot('warning_box_long_names')
    work = work_area(desktop)

    assert inside(box['rect'], work), (box['rect'], work)
    [button] = controls(box, 'Button')
    assert inside(button['screen'], work)
    # One name a line, whole: the list scrolls sideways rather than breaking them.
    [names_list] = controls(box, 'Edit')
    assert names_list['text'] == ''.join(name + '\r\n' for name in names)
    assert names_list['style'] & WS_HSCROLL and inside(names_list['screen'], work)
    close(desktop, app)


def clipboard(desktop):
    return desktop.inspect('clipboard')['text']


def put_on_the_x_clipboard(desktop, text):
    subprocess.run(['xclip', '-selection', 'clipboard'], input=text.encode('utf-8'),
                   env=desktop.env, check=True, timeout=30)
    wait_for(lambda: clipboard(desktop) == text, what='the clipboard taken over')


def x_clipboard(desktop):
    return subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=desktop.env,
                          capture_output=True, check=True, timeout=30).stdout.decode('utf-8')


def test_ctrl_c_copies_the_whole_box_as_a_message_box_does(launch, desktop):
    app = start(launch, desktop, 200)
    tick(desktop, app, 0, 199)
    box = send(desktop, app)
    assert controls(box, 'Edit')
    # What Windows' message box puts there; Wine 8's puts nothing.
    expected = RULE + 'Pellwyn\r\n' + RULE + box_text(200) + '\r\n' + RULE + OK + '   \r\n' + RULE

    for focus in ('Button', 'Edit'):
        put_on_the_x_clipboard(desktop, 'before')
        if focus == 'Edit':
            desktop.key('Tab')
            wait_for(lambda: desktop.inspect('msgbox')['boxes'][0]['focus'] ==
                     controls(box, 'Edit')[0]['hwnd'], what='the focus on the names')
        desktop.key('ctrl+c')
        assert wait_for(lambda: clipboard(desktop) != 'before' and clipboard(desktop),
                        what='the copy') == expected, focus
        # Linux programs can paste it too.
        assert x_clipboard(desktop) == expected.replace('\r\n', '\n')
    assert desktop.inspect('msgbox')['boxes']   # the copy left the box up
    close(desktop, app)


def title_bar_x(desktop, box):
    """The centre of the box's close button on its title bar."""
    s = desktop.screen()
    x, y, w, _ = box['rect']
    return (x + w - s['cxframe'] - 1 - s['cxsize'] // 2,
            y + s['cyframe'] + s['cycaption'] // 2)


def test_enter_esc_the_button_and_the_title_bar_close_the_box_wherever_its_focus_is(
        launch, desktop):
    app = start(launch, desktop, PAST)
    tick(desktop, app, 0, PAST - 1)
    for key, focus in [('Return', 'Button'), ('Escape', 'Button'), ('Return', 'Edit'),
                       ('Escape', 'Edit'), ('click', 'Button'), ('title-bar X', 'Edit')]:
        box = send(desktop, app)
        [names_list] = controls(box, 'Edit')
        [button] = controls(box, 'Button')
        if focus == 'Edit':
            desktop.key('Tab')
            wait_for(lambda: desktop.inspect('msgbox')['boxes'][0]['focus'] == names_list['hwnd'],
                     what='the focus on the names')
        if key == 'click':
            desktop.click(*app.centre(button))
            close(desktop, app, key=None)
        elif key == 'title-bar X':
            desktop.click(*title_bar_x(desktop, box))
            close(desktop, app, key=None)
        else:
            close(desktop, app, key)
        window = app.window()
        # Esc went to the box alone: the window did not hide into the tray.
        assert window['visible'] and window['enabled'], (key, focus)
    # Each send asked every computer again: the ticks stayed.
    assert all(i['ticked'] for i in app.list_items())


def reader_view(desktop, box):
    """What a screen reader reads of the box: the dialog, its text and its focus."""
    view = desktop.inspect('acc-dialog', box['hwnd'])
    children = view['children']
    return {'self': view['self'], 'children': children,
            'text': next(c for c in children if c['id'] == TEXT_ID),
            'focus': next(c for c in children if c['hwnd'] == view['focus'])}


def without(described, *keys):
    return {k: v for k, v in described.items() if k not in keys}


class Listener:
    """The inspection program hearing the program's events as a reader does."""

    def __init__(self, desktop, app):
        self.path = app.folder / 'reader-events.txt'
        self.file = open(self.path, 'w')
        self.process = subprocess.Popen(
            ['wine', str(INSPECT), 'acc-system-events', str(app.window()['pid']), '300'],
            env=desktop.env, stdout=self.file, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.lines(), what='the reader')

    def lines(self):
        return [json.loads(line) for line in
                self.path.read_text(encoding='utf-8').split('\n')[:-1]]

    def focused(self, hwnd):
        return [e for e in self.lines()[1:] if e['event'] == EVENT_OBJECT_FOCUS and
                e['hwnd'] == hwnd]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self.file.close()


def test_a_screen_reader_reads_the_own_box_as_it_reads_the_message_box(launch, desktop):
    app = start(launch, desktop, 200)
    listener = Listener(desktop, app)
    try:
        tick(desktop, app, 0, FITS - 1)
        system_box = send(desktop, app)
        assert not controls(system_box, 'Edit')
        system = reader_view(desktop, system_box)
        heard_system = wait_for(lambda: listener.focused(system['focus']['hwnd']),
                                what='the reader on the message box')
        close(desktop, app)

        tick(desktop, app, FITS, 199)
        own_box = send(desktop, app)
        assert controls(own_box, 'Edit')
        own = reader_view(desktop, own_box)
        heard_own = wait_for(lambda: listener.focused(own['focus']['hwnd']),
                             what='the reader on the own box')
    finally:
        listener.stop()
    # A dialog named by its title, whose text is one static text with the whole message...
    assert without(own['self'], 'location') == without(system['self'], 'location')
    assert own['self']['name'] == 'Pellwyn'
    assert system['text']['object']['name'] == box_text(FITS)
    # Wine's oleacc names a window by the first 1,023 characters of its text,
    # the system's box as well as this one.
    assert own['text']['object']['name'] == box_text(200)[:1023]
    assert without(own['text']['object'], 'name', 'location') == \
        without(system['text']['object'], 'name', 'location')
    # ...and the focus on its button, which the reader hears as the box comes up.
    assert own['focus']['class'] == system['focus']['class'] == 'Button'
    assert without(own['focus']['object'], 'location') == \
        without(system['focus']['object'], 'location')
    assert own['focus']['object']['name'] == OK
    assert [e['name'] for e in heard_own] == [e['name'] for e in heard_system] == [OK]
    # The names can be read one by one too; the text is not taken for their label.
    [names_list] = [c for c in own['children'] if c['class'] == 'Edit']
    assert names_list['object']['name'] != own['text']['object']['name']
    assert names_list['object']['value'] == names_text(200)
    close(desktop, app)


def test_a_box_that_cannot_be_made_gives_way_to_the_system_box_with_the_same_text(desktop):
    """box_probe.exe is the toolkit's warning box alone on a system that
    refuses to make the program's own box: the failure list of 200 names,
    too long for the system's box, is shown in it all the same, whole,
    rather than lost."""
    probe = subprocess.Popen([*desktop.wrap, 'wine', str(INSPECT.parent / 'box_probe.exe')],
                             env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        box = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the system box')[0]
        desktop.screenshot('box_that_cannot_be_made')
        assert box['title'] == 'Pellwyn'
        # The system's box: its text in a static control, no list of names.
        assert not [c for c in box['controls'] if c['class'] == 'Edit']
        shown = '\n'.join(c['text'] for c in box['controls'] if c['class'] == 'Static')
        names = [f'PC{i:04d}' for i in range(1, 201)]
        assert shown.split() == ['Не', 'удалось', 'отправить', 'сообщение', 'на', 'компьютеры:',
                                 *names]
        desktop.inspect('post', box['hwnd'], 273, 1, 0)   # WM_COMMAND IDOK
        out, _ = probe.communicate(timeout=30)
        assert out.decode().split() == ['done']
    finally:
        probe.kill()

"""The main window as a user meets it: design, focus, keys and closing."""
import shutil

from conftest import WORK, open_desktop, prepare, wait_for

CAPTIONS = ['Отправить', 'Свернуть', 'Очистить', 'Обновить сеть', 'Сообщение:']
# Design client area 5985 x 3870 twips at 15 twips a pixel.
CLIENT = (399, 258)
WS_EX_TOPMOST = 0x8
ES_MULTILINE = 0x4
WS_VSCROLL = 0x00200000


def test_window_opens_centred_topmost_with_its_design(launch, desktop):
    app = launch()
    w = app.window()
    screen = desktop.screen()
    x, y, width, height = w['rect']
    assert w['text'] == 'Pellwyn'
    assert w['topmost'] and w['exstyle'] & WS_EX_TOPMOST
    assert tuple(w['client'][2:]) == CLIENT
    # Centred from twips; a pixel either way is the rounding of half pixels.
    assert abs(x - (screen['width'] - width) / 2) <= 1
    assert abs(y - (screen['height'] - height) / 2) <= 1
    texts = {c['text']: c for c in w['controls']}
    for caption in CAPTIONS:
        assert texts[caption]['visible'], caption
    assert not texts['отправлено']['visible']
    edit = app.control(cls='Edit')
    assert edit['style'] & ES_MULTILINE and edit['style'] & WS_VSCROLL
    assert edit['limit'] == 65000
    assert app.control(cls='ListBox')['visible']
    assert desktop.taskbar_button_visible(app.hwnd)
    assert w['foreground']
    assert app.focused()['class'] == 'Edit'


def test_tab_walks_the_controls_in_their_order(launch, desktop):
    app = launch()
    seen = [app.focused()['text'] or app.focused()['class']]
    for _ in range(6):
        desktop.key('Tab')
        seen.append(wait_for(app.focused, what='a focused control')['text'] or
                    app.focused()['class'])
    assert seen == ['Edit', 'Отправить', 'Свернуть', 'Очистить', 'Обновить сеть', 'ListBox',
                    'Edit']


def test_enter_in_the_text_starts_a_new_line_and_clear_empties_it(launch, desktop):
    app = launch()
    desktop.type('ab')
    desktop.key('Return')
    desktop.type('cd')
    assert wait_for(lambda: app.control(cls='Edit')['text'] == 'ab\r\ncd', what='the text')
    assert app.window()['visible']

    app.click_control(text='Очистить')
    assert wait_for(lambda: app.control(cls='Edit')['text'] == '', what='an empty text')
    assert app.focused()['class'] == 'Edit'


def test_the_close_box_ends_the_process(launch, desktop):
    app = launch()
    desktop.click(*app.close_box())
    app.wait_ended()
    assert not desktop.inspect('window')['windows']


def test_a_copy_under_another_name_starts_beside_the_first(launch, desktop):
    # The same exe started again brings its window back instead (test_command_line.py).
    first = launch()
    second = launch(name='pellwyn2', fresh=False)
    windows = desktop.inspect('window')['windows']
    assert {w['hwnd'] for w in windows} == {first.hwnd, second.hwnd}
    assert len({w['pid'] for w in windows}) == 2
    assert desktop.inspect('tray', first.hwnd, 101)['present']
    assert desktop.inspect('tray', second.hwnd, 101)['present']


def test_ending_the_session_unloads_the_window_and_saves_its_place():
    # Ending the session ends every program of the prefix, the desktop too, so
    # this test has a desktop of its own.
    with open_desktop(WORK / 'session-end') as desktop:
        folder = WORK / 'runs' / 'session-end'
        shutil.rmtree(folder, ignore_errors=True)
        app = prepare(desktop, folder)
        app.start()
        rect = app.window()['rect']
        desktop.run(['wine', 'wineboot', '--end-session'], check=False)
        app.wait_ended()
        out = desktop.reg('query', r'HKCU\Software\pellwyn\Position')
        assert f'MeLeft    REG_DWORD    {hex(rect[0] * 15)}' in out
        assert f'MeWidth    REG_DWORD    {hex(rect[2] * 15)}' in out


def test_the_focus_comes_back_to_its_control_when_the_window_is_activated_again(launch, desktop):
    first = launch()
    desktop.type('x')
    desktop.key('Tab', 'Tab')                      # to «Свернуть»
    assert wait_for(lambda: first.focused()['text'] == 'Свернуть', what='the focus on a button')
    # A copy under another name (the same exe would bring this window back) opens
    # where a whole record says, clear of the first one's title bar.
    for value, number in (('MeLeft', 0), ('MeTop', 0), ('MeWidth', 6105), ('MeHeight', 4275)):
        desktop.reg('add', r'HKCU\Software\pellwyn2\Position', '/v', value, '/t', 'REG_DWORD',
                    '/d', str(number), '/f', check=True)
    second = launch(name='pellwyn2', fresh=False)   # takes the activation
    assert wait_for(lambda: second.window()['foreground'], what='the second copy in front')
    x, y, w, _ = first.window()['rect']
    desktop.click(x + w // 2, y + 10)             # the first copy's title bar
    assert wait_for(lambda: first.window()['foreground'], what='the first copy in front')
    assert wait_for(lambda: first.focused() and first.focused()['text'] == 'Свернуть',
                    what='the focus back on its button')

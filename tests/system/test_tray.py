"""Hiding into the notification area and back, the tray menu, sizing."""
import contextlib
import shutil
import time

import pytest

from conftest import WORK, open_desktop, prepare, wait_for

MINIMUM = (407, 285)    # 6105 x 4275 twips at 15 twips a pixel


def hidden(desktop, app):
    w = app.window()
    return not w['visible'] and not desktop.taskbar_button_visible(app.hwnd)


def shown(desktop, app):
    w = app.window()
    return (w['visible'] and not w['iconic'] and not w['zoomed'] and w['foreground'] and
            desktop.taskbar_button_visible(app.hwnd) and app.focused() is not None and
            app.focused()['class'] == 'Edit')


def taskbar_button(desktop, app):
    for b in desktop.inspect('taskbar')['buttons']:
        if b['for'] == app.hwnd and b['visible']:
            x, y, w, h = b['screen']
            return x + w // 2, y + h // 2
    raise KeyError('no taskbar button')


def typed_text(app, text):
    return app.control(cls='Edit')['text'] == text


def icon_present(desktop, app):
    return desktop.inspect('tray', app.hwnd, 101)['present']


HIDE = {
    'title_bar_minimise': lambda d, app: d.click(*app.caption_button(2)),
    'taskbar_button': lambda d, app: d.click(*taskbar_button(d, app)),
    'minimise_button': lambda d, app: app.click_control(text='Свернуть'),
    'esc': lambda d, app: d.key('Escape'),
}


@pytest.mark.parametrize('way', HIDE)
def test_hiding_leaves_only_the_icon_and_a_left_click_brings_it_back(launch, desktop, way):
    app = launch()
    assert shown(desktop, app)
    HIDE[way](desktop, app)
    assert wait_for(lambda: hidden(desktop, app), what='the window to hide')
    assert icon_present(desktop, app)
    desktop.screenshot(f'hidden_by_{way}')

    desktop.click(*desktop.tray_icon())
    assert wait_for(lambda: shown(desktop, app), what='the window back, normal, focus in the text')
    # The keyboard came back with the window.
    desktop.type('abc')
    assert wait_for(lambda: typed_text(app, 'abc'), what='the typed text')


def test_a_double_click_on_the_icon_toggles_once(launch, desktop):
    app = launch()
    desktop.click(*desktop.tray_icon(), repeat=2)
    assert wait_for(lambda: hidden(desktop, app), what='hidden')
    desktop.click(*desktop.tray_icon(), repeat=2)
    assert wait_for(lambda: shown(desktop, app), what='shown')


def test_the_right_press_opens_the_menu_as_the_state_says(launch, desktop):
    app = launch()
    x, y = desktop.tray_icon()
    desktop.press(x, y, button=3)
    items = wait_for(desktop.menu_items, what='the menu on the press')
    desktop.release(3)
    assert [i['enabled'] for i in items] == [False, True, True]   # Показать, Скрыть, Выход
    desktop.key('Escape')
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='Esc to close the menu')

    desktop.click(x, y, button=3)
    items = wait_for(desktop.menu_items, what='the menu')
    desktop.click(*items[1]['centre'])          # Скрыть
    assert wait_for(lambda: hidden(desktop, app), what='hidden through the menu')

    desktop.click(x, y, button=3)
    items = wait_for(desktop.menu_items, what='the menu')
    assert [i['enabled'] for i in items] == [True, False, True]
    desktop.click(200, 200)                     # elsewhere: the menu closes, nothing runs
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')
    assert hidden(desktop, app)

    desktop.click(x, y, button=3)
    items = wait_for(desktop.menu_items, what='the menu')
    desktop.click(*items[0]['centre'])          # Показать
    assert wait_for(lambda: shown(desktop, app), what='shown through the menu')


@pytest.mark.parametrize('hide', [True, False], ids=['hidden', 'shown'])
def test_a_menu_opened_by_a_press_held_a_moment_closes_on_a_click_elsewhere(launch, desktop, hide):
    # A hand holds the button longer than xdotool's click: the menu is open
    # before the button goes up.
    app = launch()
    if hide:
        app.click_control(text='Свернуть')
        assert wait_for(lambda: hidden(desktop, app), what='hidden')
    desktop.press(*desktop.tray_icon(), button=3)
    wait_for(desktop.menu_items, what='the menu on the press')
    time.sleep(0.2)
    desktop.release(3)
    time.sleep(0.2)
    desktop.click(200, 200)
    wait_for(lambda: not desktop.inspect('menu')['menus'], what='the menu to close')
    assert hidden(desktop, app) if hide else app.window()['visible']


def test_exit_while_hidden_ends_the_process_and_takes_the_icon(launch, desktop):
    app = launch()
    app.click_control(text='Свернуть')
    wait_for(lambda: hidden(desktop, app), what='hidden')
    x, y = desktop.tray_icon()
    desktop.click(x, y, button=3)
    items = wait_for(desktop.menu_items, what='the menu')
    desktop.click(*items[2]['centre'])          # Выход
    app.wait_ended()
    assert not icon_present(desktop, app)


def test_a_window_maximised_before_hiding_comes_back_normal(launch, desktop):
    app = launch()
    normal = app.window()['rect']
    desktop.click(*app.caption_button(1))
    assert wait_for(lambda: app.window()['zoomed'], what='maximised')
    app.click_control(text='Свернуть')
    wait_for(lambda: hidden(desktop, app), what='hidden')
    desktop.click(*desktop.tray_icon())
    assert wait_for(lambda: shown(desktop, app), what='shown normal')
    assert app.window()['rect'] == normal


def drag_corner(desktop, app, dx, dy):
    x, y, w, h = app.window()['rect']
    desktop.press(x + w - 2, y + h - 2)
    desktop.xdotool('mousemove', '--sync', x + w - 2 + dx // 2, y + h - 2 + dy // 2)
    desktop.xdotool('mousemove', '--sync', x + w - 2 + dx, y + h - 2 + dy)
    desktop.release()


def test_dragging_the_corner_below_the_minimum_snaps_back(launch, desktop):
    app = launch()
    drag_corner(desktop, app, -200, -150)
    assert wait_for(lambda: tuple(app.window()['rect'][2:]) == MINIMUM, what='the minimum size')


def test_the_controls_follow_a_resize(launch, desktop):
    app = launch()
    drag_corner(desktop, app, 240, 120)
    wait_for(lambda: app.window()['rect'][2] > MINIMUM[0] + 200, what='a larger window')
    w = app.window()
    cw, ch = w['client'][2:]
    edit = app.control(w, cls='Edit')['rect']
    listbox = app.control(w, cls='ListBox')['rect']
    send = app.control(w, text='Отправить')['rect']
    clear = app.control(w, text='Очистить')['rect']
    minimise = app.control(w, text='Свернуть')['rect']
    refresh = app.control(w, text='Обновить сеть')['rect']
    # In pixels at 15 twips each; a pixel either way is rounding.
    assert abs(edit[3] - (ch - 36 - 25 - 200 / 15)) <= 1
    assert abs(edit[2] - (cw - 125 - 250 / 15)) <= 1
    assert listbox[3] == edit[3]
    assert abs(listbox[0] - (edit[0] + edit[2] + 100 / 15)) <= 1
    assert refresh[0] == minimise[0] == listbox[0]
    assert send[1] == clear[1] == minimise[1]
    assert abs(send[1] - (edit[1] + edit[3] + 100 / 15)) <= 1
    assert (edit[0], edit[1], listbox[1], send[0], clear[0], refresh[1]) == (4, 36, 36, 4, 136, 4)

    # Every moved control is painted at its new place: the buttons show their
    # captions, the empty list nothing but its grey text and white inside its border.
    def dark(rect):
        return sum(1 for p in desktop.pixels(rect) if max(p) < 64)
    for text in ('Отправить', 'Очистить', 'Свернуть', 'Обновить сеть'):
        assert dark(app.control(w, text=text)['screen']) > 20, text
    x, y, lw, lh = app.control(w, cls='ListBox')['screen']
    assert all(p[0] == p[1] == p[2] >= 140 for p in desktop.pixels((x + 3, y + 3, lw - 6, 40)))
    assert all(p == (255, 255, 255) for p in desktop.pixels((x + 3, y + 45, lw - 6, lh - 48)))


def test_real_clicks_on_the_top_row_are_not_tray_notifications(launch, desktop):
    app = launch()
    drag_corner(desktop, app, 200, 0)
    x, y, w, _ = app.window()['rect']
    cx, cy = app.control(cls='Edit')['screen'][:2]
    client = (cx - 4, cy - 36)   # the client area's origin on the screen
    assert w > 530
    for code in (516, 513):
        desktop.click(client[0] + code, client[1])
    assert not desktop.inspect('menu')['menus']
    assert app.window()['visible']


def test_the_icon_comes_back_when_the_shell_makes_its_area_anew(launch, desktop):
    app = launch()
    assert desktop.inspect('tray-delete', app.hwnd, 101)['deleted']
    assert not icon_present(desktop, app)
    desktop.inspect('taskbar-created')
    assert wait_for(lambda: icon_present(desktop, app), what='the icon again')
    desktop.click(*desktop.tray_icon())
    assert wait_for(lambda: hidden(desktop, app), what='hidden through the new icon')
    desktop.click(*desktop.tray_icon())
    assert wait_for(lambda: shown(desktop, app), what='shown through the new icon')


def test_a_taskbar_created_while_the_icon_is_still_there_keeps_it_in_use(launch, desktop):
    app = launch()
    desktop.inspect('taskbar-created')
    wait_for(lambda: icon_present(desktop, app), what='the icon')
    app.click_control(text='Свернуть')
    assert wait_for(lambda: hidden(desktop, app), what='hidden into the tray')
    desktop.click(*desktop.tray_icon())
    assert wait_for(lambda: shown(desktop, app), what='shown')


@contextlib.contextmanager
def desktop_of_its_own(name, dpi=None, network=None):
    """A fresh desktop and Wine prefix with one copy of the program on it.

    dpi: the system DPI the program starts with. Wine 8 reads it at each
    program's start from HKCU\\Control Panel\\Desktop\\LogPixels.
    network: the mpr.dll double's fixture, if the copy lists computers."""
    with open_desktop(WORK / name) as desktop:
        if dpi is not None:
            desktop.reg('add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t',
                        'REG_DWORD', '/d', str(dpi), '/f', check=True)
        folder = WORK / 'runs' / name
        shutil.rmtree(folder, ignore_errors=True)
        app = prepare(desktop, folder, network=network)
        try:
            app.start()
            yield desktop, app
        finally:
            desktop.screenshot(name)
            app.kill()


# 112.5 % and 175 %: twips per pixel that single precision cannot hold.
@pytest.mark.parametrize('dpi', [108, 168])
def test_at_a_scaling_whose_twips_are_inexact_the_icon_still_toggles_the_window(dpi):
    with desktop_of_its_own(f'dpi-{dpi}', dpi) as (desktop, app):
        assert desktop.screen()['dpi'] == dpi
        assert shown(desktop, app)
        app.click_control(text='Свернуть')
        assert wait_for(lambda: hidden(desktop, app), what='hidden into the tray')
        desktop.click(*desktop.tray_icon())
        assert wait_for(lambda: shown(desktop, app), what='the window back from the tray')
        desktop.click(*desktop.tray_icon())
        assert wait_for(lambda: hidden(desktop, app), what='hidden by the icon')


def test_keys_typed_a_second_after_the_first_trip_through_the_tray_arrive():
    # The first click on the taskbar of a fresh desktop gives it the keyboard,
    # so this test has a desktop of its own.
    with desktop_of_its_own('first-trip') as (desktop, app):
        desktop.click(*taskbar_button(desktop, app))
        assert wait_for(lambda: hidden(desktop, app), what='hidden by its taskbar button')
        desktop.click(*desktop.tray_icon())
        # The user's pause before typing; nothing asks the window anything
        # meanwhile, so nothing but the click can have brought the keys back.
        time.sleep(1)
        desktop.type('abc')
        assert wait_for(lambda: typed_text(app, 'abc'), what='the typed text')
        assert shown(desktop, app)

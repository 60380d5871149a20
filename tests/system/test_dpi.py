"""The window at every DPI: started at the system's, and moved to a monitor of
another DPI. Wine 8 gives every monitor the system DPI and never sends
WM_DPICHANGED, so the inspection program sends it as Windows would, with the
suggested rectangle in the program's own memory, and the layout is read back."""
import math
import shutil
import struct

import pytest

from conftest import WORK, neighbourhood, wait_for
from test_tray import desktop_of_its_own, icon_present
from test_warning_box import (FITS, SS_ICON, SS_TYPE, controls, inside, send, start,
                              text_control, tick, work_area)

WM_DPICHANGED = 0x02E0
NAMES = ('БУХГАЛТЕРИЯ', 'ДИРЕКТОР', 'RECEPTION', 'SERVER-01', 'СКЛАД')
NETWORK = neighbourhood([(None, '\\\\' + name, None, None) for name in NAMES])

# The design in twips: left, top, width, height.
DESIGN = {
    'Сообщение:': (60, 120, 1275, 255),
    'Edit': (60, 540, 3855, 2775),
    'Отправить': (60, 3420, 1875, 375),
    'Свернуть': (4020, 3420, 1875, 375),
    'Очистить': (2040, 3420, 1875, 375),
    'Обновить сеть': (4020, 60, 1875, 375),
    'отправлено': (1500, 120, 2520, 255),
    'ListBox': (4020, 540, 1875, 2760),
}

# What the program showed at each system DPI before it followed its monitor's:
# the window, its client area, the controls, the list's item height, and where
# the ink of «Сообщение:» and of the first item (check box and name) lies in
# them. Wine here draws «MS Sans Serif» in DejaVu Sans.
TODAY = {
    96: {'rect': [297, 228, 407, 285], 'client': [399, 258], 'item': 15,
         'label_ink': [1, 1, 80, 11], 'item_ink': [1, 1, 79, 13],
         'controls': {'Сообщение:': [4, 8, 85, 17], 'Edit': [4, 36, 257, 184],
                      'Отправить': [4, 227, 125, 25], 'Свернуть': [268, 227, 125, 25],
                      'Очистить': [136, 227, 125, 25], 'Обновить сеть': [268, 4, 125, 25],
                      'отправлено': [100, 8, 168, 17], 'ListBox': [268, 36, 125, 184]}},
    120: {'rect': [247, 193, 509, 356], 'client': [501, 324], 'item': 18,
         'label_ink': [1, 3, 98, 14], 'item_ink': [1, 1, 98, 16],
         'controls': {'Сообщение:': [5, 10, 106, 21], 'Edit': [5, 45, 324, 231],
                      'Отправить': [5, 284, 156, 31], 'Свернуть': [337, 284, 156, 31],
                      'Очистить': [170, 284, 156, 31], 'Обновить сеть': [337, 5, 156, 31],
                      'отправлено': [125, 10, 210, 21], 'ListBox': [337, 45, 156, 231]}},
    144: {'rect': [196, 158, 611, 428], 'client': [601, 390], 'item': 22,
         'label_ink': [1, 4, 122, 18], 'item_ink': [1, 1, 118, 20],
         'controls': {'Сообщение:': [6, 12, 128, 26], 'Edit': [6, 54, 388, 278],
                      'Отправить': [6, 342, 188, 38], 'Свернуть': [404, 342, 188, 38],
                      'Очистить': [204, 342, 188, 38], 'Обновить сеть': [404, 6, 188, 38],
                      'отправлено': [150, 12, 252, 26], 'ListBox': [404, 54, 188, 278]}},
    168: {'rect': [146, 123, 712, 499], 'client': [702, 456], 'item': 24,
         'label_ink': [2, 4, 141, 20], 'item_ink': [1, 1, 131, 22],
         'controls': {'Сообщение:': [7, 14, 149, 30], 'Edit': [7, 63, 454, 326],
                      'Отправить': [7, 401, 219, 44], 'Свернуть': [473, 401, 219, 44],
                      'Очистить': [238, 401, 219, 44], 'Обновить сеть': [473, 7, 219, 44],
                      'отправлено': [175, 14, 294, 30], 'ListBox': [473, 63, 219, 326]}},
}


def single(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def laid_out(dpi, client_width, client_height):
    """Where the design's twips put the controls at dpi in a client area of
    that many pixels: each at its design place, then the layout of the
    window's Resize, in the program's arithmetic (single-precision twips,
    pixels rounded half away from zero)."""
    scale = single(1440 / dpi)

    def pixels(twips):
        return math.floor(twips / scale + 0.5)

    def twips(name, edge):
        return single(rects[name][edge] * scale)

    rects = {name: [pixels(v) for v in bounds] for name, bounds in DESIGN.items()}
    width, height = single(client_width * scale), single(client_height * scale)
    rects['Edit'][3] = pixels(single(height - twips('Edit', 1) - twips('Отправить', 3) - 200))
    rects['ListBox'][3] = pixels(twips('Edit', 3))
    rects['Edit'][2] = pixels(single(width - twips('ListBox', 2) - 250))
    rects['ListBox'][0] = pixels(single(twips('Edit', 2) + twips('Edit', 0) + 100))
    rects['Обновить сеть'][0] = rects['Свернуть'][0] = pixels(twips('ListBox', 0))
    rects['Отправить'][1] = pixels(single(twips('Edit', 3) + twips('Edit', 1) + 100))
    rects['Свернуть'][1] = rects['Очистить'][1] = pixels(twips('Отправить', 1))
    return rects


def ink(desktop, rect, dark):
    """The bounding box, within rect of the screen, of the pixels darker than dark."""
    from PIL import Image
    x, y, w, h = rect
    shot = Image.open(desktop.screenshot('ink')).convert('RGB').crop((x, y, x + w, y + h))
    found = [(i % w, i // w) for i, p in enumerate(shot.getdata()) if max(p) < dark]
    if not found:
        return None
    xs, ys = [c for c, _ in found], [r for _, r in found]
    return [min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1]


def looks(desktop, app):
    """The window as the tables above hold it."""
    w = app.window(items=True)
    controls = {c['text'] or c['class']: c for c in w['controls']}
    listbox = controls['ListBox']
    item = listbox['items'][0]['rect']
    # Two pixels of the list's sunken border lie outside its client area.
    first = [listbox['screen'][0] + 2 + item[0], listbox['screen'][1] + 2 + item[1], *item[2:]]
    return {'rect': w['rect'], 'client': w['client'][2:], 'item': item[3],
            'label_ink': ink(desktop, controls['Сообщение:']['screen'], 128),
            'item_ink': ink(desktop, first, 200),
            'controls': {name: c['rect'] for name, c in controls.items()}}


def change_dpi(desktop, app, dpi, rect):
    assert desktop.inspect('dpi-changed', app.hwnd, dpi, *rect) == {'sent': True, 'result': 0}


def to_144(rect, dx=-100, dy=-70):
    """As Windows suggests it: the same window, half as large again, on the other monitor."""
    x, y, w, h = rect
    return [x + dx, y + dy, math.ceil(w * 1.5), math.ceil(h * 1.5)]


# At 96 DPI: see the test of a change, which starts there.
@pytest.mark.parametrize('dpi', [120, 144, 168])
def test_a_start_at_the_system_dpi_gives_the_pixels_of_a_system_aware_program(dpi):
    name = f'dpi-start-{dpi}'
    try:
        with desktop_of_its_own(name, dpi, NETWORK) as (desktop, app):
            assert desktop.screen()['dpi'] == dpi
            wait_for(app.items, what='the list')
            assert looks(desktop, app) == TODAY[dpi]
            assert laid_out(dpi, *TODAY[dpi]['client']) == TODAY[dpi]['controls']
    finally:
        shutil.rmtree(WORK / name, ignore_errors=True)   # its Wine prefix


def test_a_change_to_144_and_back_lays_the_window_out_at_each_dpi(launch, desktop):
    app = launch(network=NETWORK)
    wait_for(app.items, what='the list')
    assert looks(desktop, app) == TODAY[96]
    assert laid_out(96, *TODAY[96]['client']) == TODAY[96]['controls']
    suggested = to_144(TODAY[96]['rect'])
    change_dpi(desktop, app, 144, suggested)
    desktop.screenshot('dpi_changed_to_144')
    now = looks(desktop, app)
    assert now['rect'] == suggested
    assert now['controls'] == laid_out(144, *now['client'])
    # The font, the items and their check boxes are those of a start at 144.
    assert (now['item'], now['label_ink'], now['item_ink']) == \
        (TODAY[144]['item'], TODAY[144]['label_ink'], TODAY[144]['item_ink'])
    assert icon_present(desktop, app)

    change_dpi(desktop, app, 96, TODAY[96]['rect'])
    assert looks(desktop, app) == TODAY[96]


def test_a_change_that_keeps_the_size_still_lays_out_at_the_new_dpi(launch, desktop):
    app = launch(network=NETWORK)
    wait_for(app.items, what='the list')
    suggested = to_144(TODAY[96]['rect'])
    change_dpi(desktop, app, 144, suggested)
    change_dpi(desktop, app, 120, suggested)
    now = looks(desktop, app)
    assert now['rect'] == suggested
    assert now['controls'] == laid_out(120, *now['client'])
    assert (now['item'], now['label_ink'], now['item_ink']) == \
        (TODAY[120]['item'], TODAY[120]['label_ink'], TODAY[120]['item_ink'])


def test_the_place_is_kept_in_the_screens_twips_and_the_size_in_the_windows_own(launch, desktop):
    app = launch()
    x, y, w, h = suggested = to_144(TODAY[96]['rect'], 0, 0)
    change_dpi(desktop, app, 144, suggested)
    desktop.click(*app.close_box())
    app.wait_ended()
    out = desktop.reg('query', r'HKCU\Software\pellwyn\Position')
    for value, twips in (('MeLeft', x * 15), ('MeTop', y * 15), ('MeWidth', w * 10),
                         ('MeHeight', h * 10)):
        assert f'{value}    REG_DWORD    {hex(twips)}' in out, (value, out)


def test_the_failure_box_after_a_change_is_measured_and_laid_out_at_the_new_dpi(launch, desktop):
    # At 96 DPI the system's box holds FITS names; its lines at 144 would not fit.
    app = start(launch, desktop, FITS)
    change_dpi(desktop, app, 144, to_144(TODAY[96]['rect']))
    tick(desktop, app, 0, FITS - 1)
    box = send(desktop, app)
    desktop.screenshot('dpi_changed_warning_box')
    work = work_area(desktop)
    assert inside(box['rect'], work), (box['rect'], work)
    [names_list] = controls(box, 'Edit')
    assert inside(names_list['screen'], work)
    header = text_control(box)
    line = header['rect'][3]
    assert line >= 19   # 13 pixels a line at 96 DPI
    [icon] = [c for c in controls(box, 'Static') if c['style'] & SS_TYPE == SS_ICON]
    assert icon['rect'] == [line, line, 48, 48]
    assert header['rect'][:2] == [line + 48 + line, line]
    [button] = controls(box, 'Button')
    assert button['rect'][2:] == [4 * line, 2 * line]

"""The computer list filled from the network neighbourhood (the mpr.dll double)."""
import pytest

from conftest import neighbourhood, wait_for

LONG = 'к' * 300   # 300 bytes in Windows-1251

FIXTURE = [
    ('X:', r'\\ALPHA', 'первый этаж', 'Microsoft Windows Network'),
    (None, r'\\beta', None, None),
    (None, r'\\МИР', 'бухгалтерия', 'Microsoft Windows Network'),
    (None, r'\\Жёлудь', LONG, LONG),
    (None, r'\\GAMMA\\', 'ends in a backslash', None),
    (None, 'DELTA', 'no backslash', None),
    (None, '', 'empty name', None),
    (None, r'\\alpha', 'the same name again', None),
    (None, r'\\ALPHA', 'and once more', None),
    (None, r'\\Zeta', None, None),
]
LISTED = ['ALPHA', 'beta', 'МИР', 'Жёлудь', 'DELTA', 'alpha', 'ALPHA', 'Zeta']


def item_centre(app, index, on_box=True):
    lx, ly, _, _ = app.control(cls='ListBox')['screen']
    item = app.list_items()[index]
    x, y, w, h = item['rect']
    # Two pixels of the list's sunken border lie outside its client area.
    return lx + 2 + x + (h // 2 if on_box else w // 2), ly + 2 + y + h // 2


def ticks(app):
    return [i['ticked'] for i in app.list_items()]


def test_start_up_lists_the_neighbourhood_sorted_and_unticked(launch, desktop):
    app = launch(network=neighbourhood(FIXTURE))
    items = wait_for(app.items, what='the list')
    assert sorted(items) == sorted(LISTED)
    assert items == sorted(items, key=lambda t: t.casefold().replace('ё', 'е'))
    assert not any(ticks(app))
    log = app.mpr_log()
    assert log[0] == 'open scope=5 type=0 usage=2 start=zero result=0'
    assert log[1].startswith('enum count=4294967295 size=16384 result=0')
    assert log[-2] == 'enum count=4294967295 size=16384 result=259'
    assert log[-1] == 'close'


def test_refresh_clears_the_ticks(launch, desktop):
    app = launch(network=neighbourhood(FIXTURE))
    wait_for(app.items, what='the list')
    desktop.click(*item_centre(app, 0))
    desktop.click(*item_centre(app, 3))
    assert wait_for(lambda: sum(ticks(app)) == 2, what='two ticks')
    app.forget_mpr_log()

    app.click_control(text='Обновить сеть')
    assert wait_for(lambda: not any(ticks(app)), what='no ticks')
    assert sorted(app.items()) == sorted(LISTED)
    assert app.mpr_log()[-1] == 'close'
    assert app.focused()['class'] == 'Edit'


def test_failed_refreshes_show_the_last_good_list_again(launch, desktop):
    app = launch(network=neighbourhood(FIXTURE))
    good = wait_for(app.items, what='the list')
    desktop.click(*item_centre(app, 1))
    for failing in (neighbourhood(open_result=1222),
                    neighbourhood([(None, r'\\NEW', None, None)], fail=[(0, 1222)])):
        app.set_neighbourhood(failing)
        app.forget_mpr_log()
        app.click_control(text='Обновить сеть')
        wait_for(lambda: app.mpr_log() and app.mpr_log()[-1].startswith(('open', 'close')),
                 what='the enumeration')
        assert app.items() == good
        assert not any(ticks(app))
    # An enumeration that opened is closed; one that did not open is not.
    assert app.mpr_log() == ['open scope=5 type=0 usage=2 start=zero result=0',
                             'enum count=4294967295 size=16384 result=1222', 'close']


def test_a_later_batch_that_fails_keeps_the_rows_before_it(launch, desktop):
    app = launch(network=neighbourhood(generate=(3000, 'PC'), fail=[(2, 59)]))
    items = wait_for(app.items, what='the list')
    log = app.mpr_log()
    returned = sum(int(line.rsplit('=', 1)[1]) for line in log if 'returned=' in line)
    assert 0 < returned < 3000
    assert len(items) == returned
    assert items[0] == 'PC000001'
    assert log[-2].endswith('result=59') and log[-1] == 'close'


def test_ten_thousand_computers_are_all_listed(launch, desktop):
    app = launch(network=neighbourhood(generate=(10000, 'HOST')))
    assert wait_for(lambda: app.control(cls='ListBox')['count'] == 10000, what='10,000 items')
    items = app.items()
    assert len(items) == 10000
    assert items[0] == 'HOST000001' and items[-1] == 'HOST010000'
    batches = [line for line in app.mpr_log() if 'returned=' in line]
    assert len(batches) > 1


@pytest.mark.parametrize('large', [0, 1])
def test_a_record_larger_than_the_buffer_keeps_every_computer(launch, desktop, large):
    records = [(None, rf'\\PC{i:02}', None, 'Microsoft Windows Network') for i in range(20)]
    records[large] = (None, records[large][1], 'к' * 20 * 1024, records[large][3])
    app = launch(network=neighbourhood(records))
    expected = [f'PC{i:02}' for i in range(20)]
    assert wait_for(lambda: app.items() == expected, what='all twenty computers')
    log = app.mpr_log()
    needed = 32 + 20 * 1024 + 1 + 7 + 26
    assert f'enum count=4294967295 size=16384 result=234 needed={needed}' in log
    assert any(line.startswith(f'enum count=4294967295 size={needed} result=0') for line in log)
    assert log[-1] == 'close'


@pytest.mark.parametrize('empty_from', [0, 1])
def test_a_success_without_records_ends_the_listing(launch, desktop, empty_from):
    app = launch(network=neighbourhood(generate=(1000, 'PC'), most=10, empty_from=empty_from))
    assert wait_for(lambda: app.mpr_log() and app.mpr_log()[-1] == 'close', timeout=10,
                    what='the enumeration to end')
    assert app.items() == [f'PC{i:06}' for i in range(1, 10 * empty_from + 1)]
    app.click_control(text='Очистить')      # the window answers: no hourglass loop
    assert wait_for(lambda: app.focused()['class'] == 'Edit', what='the focus in the text')

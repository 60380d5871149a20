"""Delivery through the terminal services where the messenger is missing."""
from conftest import neighbourhood, sent_messages, session_calls, wait_for
from test_network import item_centre

ACTIVE, DISCONNECTED, LISTEN = 0, 4, 6
BOX = 'Не удалось отправить сообщение на компьютеры:\r\n'
MESSAGE = 'Обед в час, Привет \u2603'


def start_and_tick(launch, desktop, names, message, **doubles):
    app = launch(network=neighbourhood([(None, rf'\\{n}', None, None) for n in names]), **doubles)
    items = wait_for(app.items, what='the list')
    for name in names:
        desktop.click(*item_centre(app, items.index(name)))
    wait_for(lambda: sum(i['ticked'] for i in app.list_items()) == len(names), what='the ticks')
    app.click_control(cls='Edit')
    desktop.paste(message)
    wait_for(lambda: app.control(cls='Edit')['text'] == message, what='the typed message')
    return app


def delivered(calls):
    return [c for c in calls if c['call'] == 'WTSSendMessageW' and c['result'] == 1]


def assert_everything_given_back(calls):
    opened = [c['handle'] for c in calls if c['call'] == 'WTSOpenServerW' and c['handle']]
    closed = [c['handle'] for c in calls if c['call'] == 'WTSCloseServer' and c['known']]
    assert sorted(opened) == sorted(closed)
    lists = [c for c in calls if c['call'] == 'WTSEnumerateSessionsW' and c['result'] == 1]
    freed = [c for c in calls if c['call'] == 'WTSFreeMemory' and c['known']]
    assert len(lists) == len(freed)
    assert all(c['call'] != 'WTSFreeMemory' or c['known'] for c in calls)


def test_without_a_messenger_the_active_sessions_get_the_message(launch, desktop):
    names = ['АЛЬФА', 'БЕТА', 'ВЕГА', 'ГАММА', 'ДЕЛЬТА']
    sessions = {
        'АЛЬФА': [(0, DISCONNECTED), (1, ACTIVE), (2, ACTIVE)],
        'БЕТА': [(0, DISCONNECTED), (65536, LISTEN)],
        # ВЕГА cannot be opened
        'ГАММА': [(1, ACTIVE, 5)],
        'ДЕЛЬТА': [(3, ACTIVE)],
    }
    app = start_and_tick(launch, desktop, names, MESSAGE, answers={'*': 50}, sessions=sessions)
    app.click_control(text='Отправить')
    boxes = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
    desktop.screenshot('sessions_warning_box')

    texts = [c['text'] for c in boxes[0]['controls'] if c['class'] == 'Static' and c['text']]
    assert texts == [BOX + 'БЕТА\r\nВЕГА\r\nГАММА\r\n']
    assert app.control(text='отправлено')['visible']
    assert sorted(c['to'] for c in sent_messages(app)) == names   # the messenger first

    calls = session_calls(app)
    got = delivered(calls)
    print('a delivered message in the double\'s log:', next(
        line for line in (app.folder / 'wtsapi32-log.txt').read_text().splitlines()
        if '"WTSSendMessageW"' in line and '"result":1' in line))
    assert sorted((c['server'], c['session']) for c in got) == [
        ('АЛЬФА', 1), ('АЛЬФА', 2), ('ДЕЛЬТА', 3)]
    title = 'Сообщение от ' + desktop.screen()['computer']
    for c in got:
        assert c['title'] == title and c['titleLength'] == 2 * len(title)
        assert c['text_bytes'] == MESSAGE.encode('utf-16-le')
        assert c['textLength'] == len(c['text_bytes'])
        assert (c['style'], c['timeout'], c['wait'], c['response']) == (0x40, 0, 0, 32001)
    assert [c['server'] for c in calls if c['call'] == 'WTSOpenServerW'].count('ВЕГА') == 1
    assert_everything_given_back(calls)

    x, y, w, h = [c for c in boxes[0]['controls'] if c['class'] == 'Button'][0]['screen']
    desktop.click(x + w // 2, y + h // 2)
    assert wait_for(lambda: app.focused() and app.focused()['class'] == 'Edit',
                    what='the focus in the text')


def test_under_wines_own_netapi32_the_sessions_route_takes_over(launch, desktop):
    # Wine's own NetMessageBufferSend would end the program.
    long_text = ' '.join(f'слово{i}' for i in range(160))
    app = start_and_tick(launch, desktop, ['OFFICE'], long_text,
                         sessions={'OFFICE': [(1, ACTIVE)]}, builtin=('netapi32',))
    app.click_control(text='Отправить')
    assert wait_for(lambda: app.control(text='отправлено')['visible'], what='«отправлено»')
    assert not app.ended()
    assert not (app.folder / 'netapi32-log.txt').exists()
    assert not desktop.inspect('msgbox')['boxes']

    got = delivered(session_calls(app))
    title = 'Сообщение от ' + desktop.screen()['computer']
    assert [c['title'] for c in got] == [f'{title} ({i}/3)' for i in (1, 2, 3)]
    assert ''.join(c['text'] for c in got) == long_text
    assert all(c['textLength'] <= 1024 for c in got)
    assert_everything_given_back(session_calls(app))

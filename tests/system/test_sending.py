"""The whole road of a message, with both doubles: tick, type, send, report."""
from conftest import neighbourhood, sent_messages, wait_for
from test_network import item_centre

COMPUTERS = [(None, rf'\\{name}', None, None) for name in ('Борис', 'ALPHA', 'МИР', 'beta')]
MESSAGE = 'Привет, мир'
BOX = 'Не удалось отправить сообщение на компьютеры:\r\n'


def start_and_tick(launch, desktop, answers, names):
    app = launch(network=neighbourhood(COMPUTERS), answers=answers)
    items = wait_for(app.items, what='the list')
    for name in names:
        desktop.click(*item_centre(app, items.index(name)))
    wait_for(lambda: sum(i['ticked'] for i in app.list_items()) == len(names), what='the ticks')
    app.click_control(cls='Edit')
    desktop.paste(MESSAGE)
    wait_for(lambda: app.control(cls='Edit')['text'] == MESSAGE, what='the typed message')
    return app


def label3(app):
    return app.control(text='отправлено')['visible']


def test_a_cyrillic_message_reaches_every_ticked_computer_byte_for_byte(launch, desktop):
    app = start_and_tick(launch, desktop, {}, ['МИР', 'ALPHA', 'beta'])
    assert not label3(app)
    app.click_control(text='Отправить')
    wait_for(lambda: len(sent_messages(app)) == 3, what='three sends')

    calls = sent_messages(app)
    # The sends run side by side, so they may reach the messenger in any order.
    assert sorted(c['to'] for c in calls) == sorted(['ALPHA', 'beta', 'МИР'])
    expected = MESSAGE.encode('utf-16-le')
    computer = desktop.screen()['computer']
    for call in calls:
        assert call['server'] == '' and call['server_bytes'] == b'\0\0'
        assert call['from'] == computer and call['from_bytes'].endswith(b'\0\0')
        assert call['bytes'] == expected and call['length'] == len(expected)
    print('recorded bytes of the message:', calls[0]['bytes'].hex(' '), 'length', calls[0]['length'])

    assert wait_for(lambda: label3(app), what='«отправлено»')
    assert not desktop.inspect('msgbox')['boxes']
    assert app.focused()['class'] == 'Edit'
    desktop.type('!')
    assert wait_for(lambda: not label3(app), what='«отправлено» to go')


def test_failures_are_reported_once_in_one_box(launch, desktop):
    app = start_and_tick(launch, desktop, {'МИР': 2273, 'Борис': 53}, ['Борис', 'ALPHA', 'МИР'])
    app.click_control(text='Отправить')
    boxes = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
    assert len(boxes) == 1
    desktop.screenshot('warning_box')
    box = boxes[0]
    assert box['title'] == 'Pellwyn'
    assert box['owner'] == app.hwnd
    texts = [c['text'] for c in box['controls'] if c['class'] == 'Static' and c['text']]
    assert texts == [BOX + 'Борис\r\nМИР\r\n']
    buttons = [c for c in box['controls'] if c['class'] == 'Button']
    assert len(buttons) == 1
    # The sends run side by side, so they may reach the messenger in any order.
    assert sorted(c['to'] for c in sent_messages(app)) == sorted(['ALPHA', 'Борис', 'МИР'])
    assert label3(app)   # ALPHA got it

    x, y, w, h = buttons[0]['screen']
    desktop.click(x + w // 2, y + h // 2)
    wait_for(lambda: not desktop.inspect('msgbox')['boxes'], what='the box to close')
    assert wait_for(lambda: app.focused() and app.focused()['class'] == 'Edit',
                    what='the focus in the text')
    # The ticks stay, so the same send can be repeated.
    assert sum(i['ticked'] for i in app.list_items()) == 3


def test_nothing_ticked_sends_nothing(launch, desktop):
    app = launch(network=neighbourhood(COMPUTERS), answers={})
    wait_for(app.items, what='the list')
    app.click_control(cls='Edit')
    desktop.type('hello')
    app.click_control(text='Отправить')
    wait_for(lambda: app.focused() and app.focused()['class'] == 'Edit', what='the focus')
    assert sent_messages(app) == []
    assert not desktop.inspect('msgbox')['boxes']
    assert not label3(app)

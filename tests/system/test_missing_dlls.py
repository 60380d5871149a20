"""The network DLLs that load at first use may be missing: their routes fail,
the program does not."""
from conftest import neighbourhood, sent_messages, wait_for
from test_network import item_centre

BOX = 'Не удалось отправить сообщение на компьютеры:\r\n'
MISSING = 'wtsapi32,wldap32,ws2_32,iphlpapi,winhttp'


def test_without_the_late_dlls_the_window_lists_and_a_send_fails_in_the_box(
        launch, desktop, monkeypatch):
    monkeypatch.setitem(desktop.env, 'WINEDLLOVERRIDES',
                        desktop.env['WINEDLLOVERRIDES'] + f';{MISSING}=d')
    names = ['АЛЬФА', 'БЕТА']
    # The messenger is missing too, so the terminal-services route is tried.
    app = launch(network=neighbourhood([(None, rf'\\{n}', None, None) for n in names]),
                 answers={'*': 50}, builtin=('wtsapi32',))
    items = wait_for(app.items, what='the list')
    assert items == names
    for name in names:
        desktop.click(*item_centre(app, items.index(name)))
    wait_for(lambda: sum(i['ticked'] for i in app.list_items()) == 2, what='the ticks')
    app.click_control(cls='Edit')
    desktop.paste('Привет')
    wait_for(lambda: app.control(cls='Edit')['text'] == 'Привет', what='the typed message')
    app.click_control(text='Отправить')

    boxes = wait_for(lambda: desktop.inspect('msgbox')['boxes'], what='the warning box')
    texts = [c['text'] for c in boxes[0]['controls'] if c['class'] == 'Static' and c['text']]
    assert texts == [BOX + 'АЛЬФА\r\nБЕТА\r\n']
    assert sorted(c['to'] for c in sent_messages(app)) == names
    assert not app.ended()

"""A list of more computers than 16 bits can count."""
from conftest import neighbourhood, sent_messages, wait_for
from test_tray import typed_text

COMPUTERS = 70000
LAST = COMPUTERS - 1          # the index of PC070000
ALIAS = LAST & 0xFFFF         # the index the low 16 bits of it name


def item(desktop, list_hwnd, index):
    return desktop.inspect('item', list_hwnd, index)


def test_a_click_on_the_last_of_70000_computers_ticks_it_and_sends_to_it(launch, desktop):
    app = launch(network=neighbourhood(generate=(COMPUTERS, 'PC')), answers={})
    list_hwnd = app.control(cls='ListBox')['hwnd']
    wait_for(lambda: item(desktop, list_hwnd, 0)['count'] == COMPUTERS, timeout=120,
             what=f'{COMPUTERS} computers')
    # Shift+Tab from the text box to the list, the last in the tab order. In
    # a list with nothing selected the first move key only selects the item
    # with the caret, so Home comes first; End then moves to the last item
    # without ticking anything.
    assert app.focused()['class'] == 'Edit'
    desktop.key('shift+Tab')
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')
    desktop.key('Home', 'End')
    last = wait_for(lambda: (lambda i: i['top'] > ALIAS and i)(item(desktop, list_hwnd, LAST)),
                    what='the list scrolled to its end')
    assert last['text'] == 'PC070000' and not last['ticked']

    x, y, w, h = last['screen']
    centre = (x + w // 2, y + h // 2)
    # What a screen reader finds under the pointer there.
    hit = desktop.inspect('acc-hit', list_hwnd, *centre)

    desktop.click(x + h // 2, y + h // 2)   # on its check box
    wait_for(lambda: any(item(desktop, list_hwnd, i)['ticked'] for i in (LAST, ALIAS)),
             what='a tick')
    assert [item(desktop, list_hwnd, i)['ticked'] for i in (LAST, ALIAS)] == [True, False]
    assert (hit['hit'], hit.get('name')) == (COMPUTERS, 'PC070000')

    app.click_control(cls='Edit')
    desktop.type('hello')
    wait_for(lambda: typed_text(app, 'hello'), what='the typed message')
    app.click_control(text='Отправить')
    wait_for(lambda: sent_messages(app), what='the send')
    wait_for(lambda: app.control(text='отправлено')['visible'], what='«отправлено»')
    assert [c['to'] for c in sent_messages(app)] == ['PC070000']

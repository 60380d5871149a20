"""Ticking computers in the list with the mouse and the keyboard."""
import time

from conftest import wait_for
from test_network import item_centre
from test_sending import MESSAGE, label3, start_and_tick


def ticks(app):
    return [i['ticked'] for i in app.list_items()]


def sent_and_shown(launch, desktop):
    """A message sent to ALPHA, «отправлено» shown, the focus in the text."""
    app = start_and_tick(launch, desktop, {}, ['ALPHA'])
    app.click_control(text='Отправить')
    assert wait_for(lambda: label3(app), what='«отправлено»')
    return app


def test_each_quick_click_toggles_the_tick_and_is_a_click(launch, desktop):
    app = sent_and_shown(launch, desktop)
    items = app.items()
    beta = items.index('beta')
    desktop.click(*item_centre(app, beta), repeat=2)        # a double click: two toggles
    wait_for(lambda: not label3(app), what='«отправлено» to go')
    time.sleep(0.5)
    assert ticks(app) == [name == 'ALPHA' for name in items]
    desktop.click(*item_centre(app, beta), repeat=3)
    assert wait_for(lambda: ticks(app)[beta], what='three clicks to tick it')
    assert app.focused()['class'] == 'Edit'


def focus_the_list(desktop, app):
    desktop.key('shift+Tab')        # from the text back to the last stop, the list
    wait_for(lambda: (app.focused() or {}).get('class') == 'ListBox', what='the list focused')


def test_space_toggles_the_current_item_and_the_focus_stays_for_the_next(launch, desktop):
    app = sent_and_shown(launch, desktop)
    items = app.items()
    alpha = items.index('ALPHA')             # ticked and current after the click on it
    focus_the_list(desktop, app)
    desktop.key('space')
    assert wait_for(lambda: not ticks(app)[alpha], what='the tick to go')
    assert wait_for(lambda: not label3(app), what='«отправлено» to go')
    assert app.focused()['class'] == 'ListBox'
    # Tick after tick from the keyboard without leaving the list.
    desktop.key('Down', 'space', 'Down', 'space')
    wanted = [i in (alpha + 1, alpha + 2) for i in range(len(items))]
    assert wait_for(lambda: ticks(app) == wanted, what='two more ticks')
    assert app.focused()['class'] == 'ListBox'
    # A click on an item still sends the focus on to the text.
    desktop.click(*item_centre(app, alpha))
    wait_for(lambda: ticks(app)[alpha], what='the clicked tick')
    assert wait_for(lambda: app.focused()['class'] == 'Edit', what='the focus in the text')


def test_a_held_space_toggles_once(launch, desktop):
    app = sent_and_shown(launch, desktop)
    alpha = app.items().index('ALPHA')
    before = ticks(app)
    focus_the_list(desktop, app)
    desktop.xdotool('keydown', 'space')
    seen = []
    try:
        # While the key repeats, the tick must keep the state of the first press.
        for _ in range(6):
            time.sleep(0.2)
            seen.append(ticks(app)[alpha])
    finally:
        desktop.xdotool('keyup', 'space')
    assert seen == [not before[alpha]] * len(seen)
    after = ticks(app)
    assert [a == b for a, b in zip(after, before)].count(False) == 1
    assert not label3(app)


def test_a_click_after_tab_selected_the_text_leaves_the_next_key_adding_to_it(launch, desktop):
    app = start_and_tick(launch, desktop, {}, [])
    focus_the_list(desktop, app)
    desktop.key('Tab')              # back into the text, all of it selected
    wait_for(lambda: (app.focused() or {}).get('class') == 'Edit', what='the text focused')
    beta = app.items().index('beta')
    desktop.click(*item_centre(app, beta))
    wait_for(lambda: ticks(app)[beta], what='the clicked tick')
    assert wait_for(lambda: app.focused()['class'] == 'Edit', what='the focus in the text')
    desktop.type('x')
    assert wait_for(lambda: app.control(cls='Edit')['text'] == MESSAGE + 'x', what='the key added')

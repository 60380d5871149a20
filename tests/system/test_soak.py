"""A long session through the real exe: many refreshes and trips into the tray
leave the process's private memory where it was after the warm-up."""
import time

from conftest import neighbourhood, wait_for

COMPUTERS = 300
REFRESHES = 300
CYCLES = 50
WARM_REFRESHES = 20
WARM_CYCLES = 5
GROWTH = 512 * 1024


def test_refreshes_and_tray_trips_do_not_grow_the_private_bytes(launch, desktop):
    started = time.monotonic()
    app = launch(network=neighbourhood(generate=(COMPUTERS, 'PC')))
    assert wait_for(lambda: app.control(cls='ListBox')['count'] == COMPUTERS, what='the list')
    pid = app.window()['pid']

    def private_bytes():
        """GetProcessMemoryInfo's PrivateUsage where it is real, as on Windows;
        Wine reports the swap there, so under Wine the committed private pages."""
        memory = desktop.inspect('memory', pid)
        assert memory['ok'] and memory['private_committed'] > 0
        return memory['private_usage'] or memory['private_committed']

    centre = {text: app.centre(app.control(text=text)) for text in ('Обновить сеть', 'Свернуть')}
    done = {'refreshes': 0, 'cycles': 0, 'clicks lost': 0}
    pointer = [None]

    def click(at):
        # xdotool's --sync waits for a move, so only a move to a new place has it.
        if pointer[0] != at:
            desktop.xdotool('mousemove', '--sync', *at)
            pointer[0] = at
        desktop.xdotool('click', 1)

    def refresh():
        closes = app.mpr_log().count('close')
        click(centre['Обновить сеть'])
        wait_for(lambda: app.mpr_log().count('close') == closes + 1, interval=0.02,
                 what='the refresh')
        done['refreshes'] += 1

    def cycle():
        click(centre['Свернуть'])
        wait_for(lambda: not app.window()['visible'], interval=0.02, what='hidden')
        click(desktop.tray_icon())
        back = lambda: (lambda w: w['visible'] and w['foreground'])(app.window())
        try:
            wait_for(back, timeout=3, interval=0.02, what='shown')
        except AssertionError:
            # Wine's notification area now and then drops a click while its
            # tooltip comes up; a window still hidden gets one more.
            assert not app.window()['visible']
            done['clicks lost'] += 1
            click(desktop.tray_icon())
            wait_for(back, interval=0.02, what='shown')
        done['cycles'] += 1

    for _ in range(WARM_REFRESHES):
        refresh()
    for _ in range(WARM_CYCLES):
        cycle()
    before = private_bytes()
    print(f'warm-up done after {time.monotonic() - started:.0f} s')

    rounds = CYCLES - WARM_CYCLES
    per_round = (REFRESHES - WARM_REFRESHES) // rounds
    for _ in range(rounds):
        for _ in range(per_round):
            refresh()
        cycle()
    while done['refreshes'] < REFRESHES:
        refresh()
    after = private_bytes()

    print(f'private bytes after the warm-up {before}, at the end {after}, '
          f'growth {after - before} after {done["refreshes"]} refreshes and '
          f'{done["cycles"]} hide/show cycles ({done["clicks lost"]} tray clicks lost by Wine)')
    assert (done['refreshes'], done['cycles']) == (REFRESHES, CYCLES)
    assert app.control(cls='ListBox')['count'] == COMPUTERS
    assert after - before <= GROWTH

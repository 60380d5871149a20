"""Work handed to the window from its own workers carries no code that another
program could send it."""
from conftest import wait_for
from test_tray import typed_text

POSTED_WORK_MESSAGE = 0x8000 + 0x715   # WM_APP + 0x715


def test_another_program_posting_the_work_message_runs_nothing(launch, desktop):
    app = launch()
    # Addresses in wParam and lParam: nowhere, a wild one, the last byte of
    # the address space, and the window's own procedure's neighbourhood.
    for wparam, lparam in ((0, 0), (0x41414141, 0x42424242), (0xFFFFFFFF, -1),
                           (0x00401000, 0x00401000)):
        assert desktop.inspect('post', app.hwnd, POSTED_WORK_MESSAGE, wparam, lparam)['posted']
    # Typed keys come after the posted messages, so once they are in, the
    # window has had all four.
    desktop.type('abc')
    assert wait_for(lambda: typed_text(app, 'abc'), what='the typed text')
    assert not app.ended()
    assert desktop.inspect('ping', app.hwnd)['answered']

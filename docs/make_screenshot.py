#!/usr/bin/env python3
"""Takes the README's picture of the window, docs/pellwyn.png: pellwyn.exe
under Wine with the test doubles' neighbourhood, two computers ticked and a
message typed. Build the windows preset first."""
import shutil
import sys
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / 'tests' / 'system'))
from conftest import neighbourhood, open_desktop, prepare, wait_for  # noqa: E402
from test_network import item_centre  # noqa: E402

WORK = ROOT / 'build' / 'screenshot'
NAMES = ('БУХГАЛТЕРИЯ', 'ДИРЕКТОР', 'RECEPTION', 'SERVER-01', 'СКЛАД')
TICKED = ('БУХГАЛТЕРИЯ', 'СКЛАД')
MESSAGE = 'Совещание в 15:00 в переговорной.'


def main():
    shutil.rmtree(WORK / 'run', ignore_errors=True)
    with open_desktop(WORK) as desktop:
        app = prepare(desktop, WORK / 'run', network=neighbourhood(
            [(None, '\\\\' + name, None, None) for name in NAMES])).start()
        try:
            items = wait_for(app.items, what='the list')
            for name in TICKED:
                desktop.click(*item_centre(app, items.index(name)))
            wait_for(lambda: sum(i['ticked'] for i in app.list_items()) == len(TICKED),
                     what='the ticks')
            app.click_control(cls='Edit')
            desktop.paste(MESSAGE)
            wait_for(lambda: app.control(cls='Edit')['text'] == MESSAGE, what='the message')
            x, y, w, h = app.window()['rect']
            shot = Image.open(desktop.screenshot('readme')).crop((x, y, x + w, y + h))
            shot.save(ROOT / 'docs' / 'pellwyn.png', optimize=True)
        finally:
            app.kill()
    return 0


if __name__ == '__main__':
    sys.exit(main())

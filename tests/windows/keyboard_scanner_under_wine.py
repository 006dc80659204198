#!/usr/bin/env python3
"""A keyboard-style scanner's ticket validated by the whole validator, under Wine on the current
X display.

Usage: keyboard_scanner_under_wine.py --dist DIR --wine WINE64 --validator EXE --typist EXE
                                      --shots DIR

Under Wine every key comes from one virtual keyboard: the validator EXE is the program's own
main and code with its keyboards told apart by the extra information their keys are sent with
(tampileur-tagged-keyboards), one of them a scanner of the catalogue. It runs from a copy of the
programs' folder DIR, in a prefix of its own with no serial scanner, against the stand-in
operator service. Notepad has the focus, as another program has at a counter: the other
keyboard types a ticket number there, then the scanner types its own; the service is asked to
validate the scanner's ticket only, and the validator shows it validated.
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import validator_under_wine as common  # noqa: E402
from validator_under_wine import (OperatorService, Wine, fail, main_window,  # noqa: E402
                                  outcome_is, screenshot, set_up_counter_user, visible_windows,
                                  wait_until)

SCANNED = "c2345670 9abcdef5x"
TYPED_ELSEWHERE = "d2345670 9abcdef5x"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, type=Path)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--validator", required=True, type=Path)
    parser.add_argument("--typist", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    options = parser.parse_args()
    options.shots.mkdir(parents=True, exist_ok=True)
    common.SHOTS = options.shots

    work = Path(tempfile.mkdtemp(prefix="keyboard-scanner-under-wine."))
    wine_prefix = work / "prefix"
    wine = Wine(options.wine, wine_prefix)
    service = None
    try:
        wine.run("wineboot", "--init")
        service = OperatorService(work)
        set_up_counter_user(wine, options.dist, service)
        programs = work / "programs"
        shutil.copytree(options.dist, programs)
        shutil.copy(options.validator, programs)
        shutil.copy(options.typist, programs)

        validator = wine.start(str(programs / options.validator.name),
                               log=open(work / "validator.out", "w"))
        logs = wine_prefix / "drive_c/users/Public/Documents/Astrelin/Tampileur/Logs"

        def what_it_said():
            said = "".join(path.read_text(errors="replace") for path in logs.glob("*.log"))
            return (f"; it ended with {validator.poll()}; its output:\n"
                    f"{(work / 'validator.out').read_text(errors='replace')}\nits log:\n{said}")

        wait_until(lambda: main_window(options.validator.name) is not None, 120,
                   "the validator's window is not on screen", what_it_said)
        window = main_window(options.validator.name)

        wine.start("notepad", log=open(work / "notepad.out", "w"))
        wait_until(lambda: visible_windows("Notepad"), 60, "Notepad did not open")
        notepad = visible_windows("Notepad")[0]
        # Below the validator's window, which stays in sight to show its outcome.
        subprocess.run(["xdotool", "windowsize", notepad, "600", "150", "windowmove", notepad,
                        "0", "600"], check=True)

        def notepad_in_focus():
            subprocess.run(["xdotool", "windowactivate", "--sync", notepad], check=False,
                           timeout=30)
            return subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                  text=True).stdout.strip() == notepad

        wait_until(notepad_in_focus, 60, "Notepad did not take the focus")

        # The other keyboard's keys first: were they taken for a scan, their ticket would be
        # asked of the service before the scanner's.
        for keyboard, text in (("other", TYPED_ELSEWHERE), ("scanner", SCANNED)):
            wine.run(str(programs / options.typist.name), keyboard, text)
        wait_until(lambda: service.validated_tickets(), 60,
                   "the service was not asked to validate the scanner's ticket")
        if service.validated_tickets() != [SCANNED]:
            fail(f"the service was asked to validate {service.validated_tickets()}, "
                 f"not the scanner's ticket alone")
        wait_until(lambda: outcome_is(window, "green"), 30, "the outcome is not shown in green")
        screenshot(options.shots, "keyboard-scanner-validated")
        print("PASS: a keyboard scanner's ticket validated while another program has the focus")
    finally:
        if service is not None:
            service.stop()
        wine.end_server()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

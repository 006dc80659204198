#!/usr/bin/env python3
"""The Windows validator as a counter PC runs it, under Wine on the current X display.

Usage: validator_under_wine.py --dist DIR --wine WINE64 --probe EXE --shots DIR

In a Wine prefix of its own: the programs' folder DIR as installed (nothing else on the PATH),
the user's settings file, a store made by tampileur-store.exe, the stand-in operator service on
loopback with a throwaway authority, and a serial scanner: a USB device of the Ports class
written into the registry as Windows writes it, its COM5 a terminal of this script. A ticket
scanned there goes through the service to its outcome; a second start says so and brings the
first validator's window back; the update-ready message broadcast by another program (the
session messages' probe) ends the validator; the store then holds the new quota. A screenshot of
each step goes to the shots folder.
"""

import argparse
import glob
import json
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
PASSWORD = "service-secret"
STORE_PASSWORD = "k7m2p9x4q"
TICKET = "a0123560+0ABCDEF5x"


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_until(condition, seconds, what, context=lambda: ""):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    fail(f"{what} (after {seconds} s){context()}")


class Wine:
    def __init__(self, wine64, prefix):
        self.wine64 = wine64
        self.environment = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                                WINEARCH="win64",
                                WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        # Qt's Windows plug-in, not the X one the desktop's programs use.
        self.environment.pop("QT_QPA_PLATFORM", None)
        self.environment.pop("WINEPATH", None)

    def run(self, *arguments, stdin=None, check=True):
        result = subprocess.run([self.wine64, *arguments], env=self.environment, input=stdin,
                                capture_output=True, text=True, timeout=300)
        if check and result.returncode != 0:
            fail(f"{arguments[0]} ended with {result.returncode}: {result.stderr[-2000:]}")
        return result

    def start(self, *arguments, log):
        return subprocess.Popen([self.wine64, *arguments], env=self.environment,
                                stdout=log, stderr=subprocess.STDOUT)


def add_serial_scanner(wine):
    key = r"HKLM\System\CurrentControlSet\Enum\USB\VID_6666&PID_7777\5&1a2b3c4d&0&2"
    for name, kind, value in (
            ("ClassGUID", "REG_SZ", "{4d36e978-e325-11ce-bfc1-08002be10318}"),
            ("Class", "REG_SZ", "Ports"),
            ("HardwareID", "REG_MULTI_SZ", r"USB\VID_6666&PID_7777&REV_0100\0USB\VID_6666&PID_7777")):
        wine.run("reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f")
    wine.run("reg", "add", key + r"\Device Parameters", "/v", "PortName", "/t", "REG_SZ", "/d",
             "COM5", "/f")


def visible_windows(name_or_class, *, by_class=False):
    """X windows of Wine's programs now on screen, by title or by WM_CLASS."""
    option = "--class" if by_class else "--name"
    result = subprocess.run(["xdotool", "search", "--onlyvisible", option, name_or_class],
                            capture_output=True, text=True)
    return result.stdout.split()


def screenshot(shots, name):
    subprocess.run(["import", "-window", "root", str(shots / f"{name}.png")], check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, type=Path)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--probe", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    options = parser.parse_args()
    options.shots.mkdir(parents=True, exist_ok=True)

    work = Path(tempfile.mkdtemp(prefix="validator-under-wine."))
    prefix = work / "prefix"
    wine = Wine(options.wine, prefix)
    service = None
    validator = None
    try:
        wine.run("wineboot", "--init")
        add_serial_scanner(wine)
        master, slave = pty.openpty()
        (prefix / "dosdevices" / "com5").symlink_to(os.ttyname(slave))

        (work / "password").write_text(PASSWORD + "\n")
        service = subprocess.Popen(
            [sys.executable, str(TOP / "tools/standin/operator-service"), "--port", "0",
             "--quota", "25", "--user", "demo", "--password-file", str(work / "password"),
             "--certs-dir", str(work / "certs")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ca_file = service.stdout.readline().split(": ", 1)[1].strip()
        port = service.stdout.readline().split(": ", 1)[1].strip()

        users = [entry for entry in (prefix / "drive_c/users").iterdir()
                 if entry.name not in ("Public", "Default")]
        settings = users[0] / "AppData/Roaming/Astrelin/tampileur.ini"
        settings.parent.mkdir(parents=True)
        settings.write_text(f"ServiceRootURL=https://localhost:{port}\n"
                            f"StorePassword={STORE_PASSWORD}\n"
                            "PublisherName=Astrelin, SAS\n"
                            "ServiceCAFile=Z:" + ca_file.replace("/", "\\") + "\n")

        wine.run(str(options.dist / "tampileur-store.exe"), "init", "--imei", "356938035643809",
                 "--username", "demo", "--dealer-id", "7", "--parking-id", "12", "--client-id",
                 "3", "--rule-type", "1", "--quota", "25", stdin=PASSWORD + "\n")

        shared = prefix / "drive_c/users/Public/Documents/Astrelin/Tampileur"
        validator = wine.start(str(options.dist / "tampileur.exe"),
                               log=open(work / "validator.out", "w"))

        def log_text():
            return "".join(Path(path).read_text(errors="replace")
                           for path in glob.glob(str(shared / "Logs/*.log")))

        wait_until(lambda: "Current port COM = COM5" in log_text(), 120,
                   "the validator did not take the scanner's port COM5")
        if (shared / "version.txt").read_text().strip() != "1.0.8.0":
            fail("the version file does not hold the program's FileVersion 1.0.8.0")
        time.sleep(3)
        screenshot(options.shots, "waiting")

        # A serial scanner sends one character before the ticket, and CR LF after it.
        os.write(master, ("S" + TICKET + "\r\n").encode())

        def requests():
            service.stdin.write(json.dumps({"command": "requests"}) + "\n")
            service.stdin.flush()
            return json.loads(service.stdout.readline())

        def validation_seen():
            # The ticket in the query, its "+" escaped.
            return any("ticket_id=" + TICKET.replace("+", "%2B") in entry["request_line"]
                       for entry in requests().get("requests", []))

        wait_until(validation_seen, 60, "the service was not asked to validate the ticket",
                   lambda: f"; requests: {requests()}; the validator's log:\n{log_text()}")
        time.sleep(1.5)
        screenshot(options.shots, "validated")

        # A second start: its warning, and the first validator's window back from the taskbar.
        main_windows = visible_windows("^tampileur.exe$", by_class=True)
        if not main_windows:
            fail("the validator's window is not on screen")
        for window in main_windows:
            subprocess.run(["xdotool", "windowminimize", window], check=False)
        wait_until(lambda: not visible_windows("^tampileur.exe$", by_class=True), 30,
                   "the validator's window could not be minimised")
        second = wine.start(str(options.dist / "tampileur.exe"), log=open(work / "second.out", "w"))
        wait_until(lambda: visible_windows("^Avertissement$"), 60,
                   "the second start showed no warning")
        wait_until(lambda: len(visible_windows("^tampileur.exe$", by_class=True)) >= 2, 30,
                   "the first validator's window did not come back")
        time.sleep(1)
        screenshot(options.shots, "already-running")
        subprocess.run(["xdotool", "key", "--window", visible_windows("^Avertissement$")[0],
                        "Escape"], check=False)
        try:
            if second.wait(timeout=60) != 0:
                fail(f"the second start ended with {second.returncode}")
        except subprocess.TimeoutExpired:
            fail("the second start did not end once its warning was closed")
        if validator.poll() is not None:
            fail("the first validator ended with the second start")

        # Another program of the desktop says an update is ready: the validator ends.
        probe_environment = dict(wine.environment, WINEPATH="Z:" + str(options.dist).replace("/", "\\"))
        subprocess.run([options.wine, str(options.probe), "broadcast"], env=probe_environment,
                       check=True, timeout=120)
        try:
            validator.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("the update-ready broadcast did not end the validator")
        validator = None

        shown = wine.run(str(options.dist / "tampileur-store.exe"), "show").stdout
        if "24" not in shown:
            fail(f"the store does not hold the quota left after the validation:\n{shown}")
        print("PASS: a ticket scanned on COM5 validated through the service, the store at 24, "
              "the validator ended by another program's broadcast")
    finally:
        if validator is not None:
            validator.kill()
        if service is not None:
            service.kill()
        subprocess.run([str(Path(options.wine).parent / "wineserver"), "-k"],
                       env=wine.environment, check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

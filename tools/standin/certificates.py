"""Throwaway certificates for the stand-in services, made with the openssl command line.

One folder holds a certificate authority and three server certificates, each as NAME.pem and
NAME.key:

  ca          the throwaway authority (give ca.pem to the client as its extra CA file)
  server      signed by the authority, for localhost, 127.0.0.1, 127.0.0.2 (a second local host)
              and ::1
  selfsigned  the same names, but signed by itself
  otherhost   signed by the authority, for another host name only

Usage: certificates.py FOLDER   (makes what is missing, prints the authority's file)

make_dated_server() issues further server certificates for the local names whose validity
period is chosen, to play a certificate that expires or is not valid yet.
"""

import secrets
import subprocess
import sys
import tempfile
from datetime import timezone
from pathlib import Path

LOCAL_NAMES = "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:::1"
OTHER_HOST_NAMES = "DNS:elsewhere.invalid"
VALID_DAYS = "30"

OPENSSL_CONFIG = """\
[req]
distinguished_name = subject
[subject]
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
subjectAltName = {names}
"""

# "openssl ca" is the command line's only way to give a certificate exact start and end dates.
SIGNING_CONFIG = """\
[ca]
default_ca = authority
[authority]
database = index.txt
serial = serial.txt
new_certs_dir = .
default_md = sha256
policy = anything
unique_subject = no
[anything]
commonName = supplied
"""

NEW_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]


def run_openssl(arguments):
    subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def write_config(folder, names):
    path = folder / "openssl.cnf"
    path.write_text(OPENSSL_CONFIG.format(names=names))
    return path


def random_serial():
    return "0x" + secrets.token_hex(16)


def make_authority(folder):
    config = write_config(folder, LOCAL_NAMES)
    run_openssl(["req", "-x509", "-new", *NEW_KEY, "-keyout", str(folder / "ca.key"),
                 "-out", str(folder / "ca.pem"), "-subj", "/CN=Tampileur throwaway CA",
                 "-days", VALID_DAYS, "-sha256", "-set_serial", random_serial(),
                 "-config", str(config), "-extensions", "authority"])


def make_signed(folder, name, names):
    config = write_config(folder, names)
    request = folder / f"{name}.csr"
    run_openssl(["req", "-new", *NEW_KEY, "-keyout", str(folder / f"{name}.key"),
                 "-out", str(request), "-subj", f"/CN={name}", "-config", str(config)])
    run_openssl(["x509", "-req", "-in", str(request), "-CA", str(folder / "ca.pem"),
                 "-CAkey", str(folder / "ca.key"), "-set_serial", random_serial(),
                 "-days", VALID_DAYS, "-sha256", "-extfile", str(config),
                 "-extensions", "server", "-out", str(folder / f"{name}.pem")])
    request.unlink()


def make_self_signed(folder, name, names):
    config = write_config(folder, names)
    run_openssl(["req", "-x509", "-new", *NEW_KEY, "-keyout", str(folder / f"{name}.key"),
                 "-out", str(folder / f"{name}.pem"), "-subj", f"/CN={name}",
                 "-days", VALID_DAYS, "-sha256", "-set_serial", random_serial(),
                 "-config", str(config), "-extensions", "server"])


def openssl_time(moment):
    return moment.astimezone(timezone.utc).strftime("%Y%m%d%H%M%SZ")


def make_dated_server(folder, name, not_before, not_after):
    """Issues NAME.pem and NAME.key in FOLDER: a server certificate for the local names, signed
    by the folder's authority, valid from not_before to not_after (aware datetimes)."""
    folder = Path(folder)
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        scratch = Path(scratch)
        config = scratch / "openssl.cnf"
        config.write_text(SIGNING_CONFIG + OPENSSL_CONFIG.format(names=LOCAL_NAMES))
        (scratch / "index.txt").touch()
        (scratch / "serial.txt").write_text(secrets.token_hex(16) + "\n")
        request = scratch / "request.csr"
        run_openssl(["req", "-new", *NEW_KEY, "-keyout", str(folder / f"{name}.key"),
                     "-out", str(request), "-subj", f"/CN={name}", "-config", str(config)])
        subprocess.run(["openssl", "ca", "-batch", "-notext", "-config", str(config),
                        "-cert", str(folder / "ca.pem"), "-keyfile", str(folder / "ca.key"),
                        "-in", str(request), "-out", str(folder / f"{name}.pem"),
                        "-startdate", openssl_time(not_before),
                        "-enddate", openssl_time(not_after), "-extensions", "server"],
                       check=True, cwd=scratch, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    return folder / f"{name}.pem", folder / f"{name}.key"


def make_certificates(folder):
    """Makes the authority and the server certificates that are missing; returns ca.pem."""
    folder = Path(folder)
    folder.mkdir(mode=0o700, parents=True, exist_ok=True)
    if not (folder / "ca.pem").exists():
        make_authority(folder)
    if not (folder / "server.pem").exists():
        make_signed(folder, "server", LOCAL_NAMES)
    if not (folder / "selfsigned.pem").exists():
        make_self_signed(folder, "selfsigned", LOCAL_NAMES)
    if not (folder / "otherhost.pem").exists():
        make_signed(folder, "otherhost", OTHER_HOST_NAMES)
    (folder / "openssl.cnf").unlink(missing_ok=True)
    return folder / "ca.pem"


def main(arguments):
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    print(make_certificates(arguments[0]).resolve())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

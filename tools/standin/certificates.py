"""Throwaway certificates for the stand-in services, made with the openssl command line.

One folder holds a certificate authority and three server certificates, each as NAME.pem and
NAME.key:

  ca          the throwaway authority (give ca.pem to the client as its extra CA file)
  server      signed by the authority, for localhost, 127.0.0.1 and ::1
  selfsigned  the same names, but signed by itself
  otherhost   signed by the authority, for another host name only

Usage: certificates.py FOLDER   (makes what is missing, prints the authority's file)
"""

import secrets
import subprocess
import sys
from pathlib import Path

LOCAL_NAMES = "DNS:localhost,IP:127.0.0.1,IP:::1"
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

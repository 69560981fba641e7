#!/usr/bin/env python3
"""Makes a directory of N real archives for the benchmarks.

A mix of zip (made by `zip`), arj (made by `arj`) and rar (a stored RAR 4.x
written here), named like the uploads of a file area (F0000001.ZIP ...).
About 30% carry no file_id.diz; the others carry one of the kinds that the
uploads of a real file area have: short ones, long ones (up to a few
thousand bytes), ones framed in code page 437 box and shading bytes, ones
with accented letters, LF-only line ends or a trailing 0x1A, stored as
file_id.diz or FILE_ID.DIZ. Every archive also holds a few other members.

The same N and seed always give the same archives. A file DIR.manifest beside
the directory (not in it: the directory holds the archives alone) records,
per archive, whether it carries a description; the benchmark checks
Rotulix's listing against it.

    make_archives.py DIR N [--seed S] [--jobs J]
    make_archives.py --names-only FILE N    # a list file of N names, no archives
    make_archives.py --tiny DIR N           # N tiny stored zips (T0000001.ZIP ...)
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ProcessPoolExecutor

NO_DESCRIPTION_SHARE = 0.30
KINDS = ("zip", "zip", "zip", "zip", "arj", "arj", "arj", "rar", "rar", "rar")

WORDS = (b"juego utilidad editor shareware freeware version nueva BBS doors "
         b"Maximus nodelist fido echomail ANSI VGA sonido SoundBlaster modem "
         b"terminal compresor grafico demo registro parche tools DOS Windows "
         b"menu rapido completo manual ejemplos fuentes").split()
ACCENTED = (b"\xa0", b"\x82", b"\xa1", b"\xa2", b"\xa3", b"\xa4", b"\xa5")  # á é í ó ú ñ Ñ
GRAPHIC_ROWS = (
    (b"\xc9" + b"\xcd" * 38 + b"\xbb", b"\xc8" + b"\xcd" * 38 + b"\xbc"),
    (b"\xda" + b"\xc4" * 38 + b"\xbf", b"\xc0" + b"\xc4" * 38 + b"\xd9"),
    (b"\xb0\xb1\xb2\xdb" * 9, b"\xdb\xb2\xb1\xb0" * 9),
)


def archive_name(i, kind):
    return "F%07d.%s" % (i, kind.upper())


def plan(n, seed):
    """Yields (index, kind, has_description) for archives 1..n, reproducibly."""
    rnd = random.Random(seed)
    for i in range(1, n + 1):
        yield i, rnd.choice(KINDS), rnd.random() >= NO_DESCRIPTION_SHARE


def words(rnd, count):
    out = []
    for _ in range(count):
        w = rnd.choice(WORDS)
        if rnd.random() < 0.08:
            w = w[:2] + rnd.choice(ACCENTED) + w[2:]
        out.append(w)
    return b" ".join(out)


def description(rnd, i):
    """The bytes of one file_id.diz: mostly ordinary, some long, some framed."""
    style = rnd.random()
    title = b"F%07d " % i + words(rnd, 3)
    if style < 0.55:
        lines = [title] + [words(rnd, rnd.randint(3, 7)) for _ in range(rnd.randint(1, 7))]
    elif style < 0.75:
        top, bottom = rnd.choice(GRAPHIC_ROWS)
        lines = [top, b"\xba  " + title + b"  \xba"]
        lines += [b"\xba " + words(rnd, 5) + b" \xba" for _ in range(rnd.randint(1, 5))]
        lines.append(bottom)
    elif style < 0.90:
        # Long: many lines, collecting stops after 999 characters.
        lines = [title] + [b"   " + words(rnd, 7) + b"   " for _ in range(rnd.randint(20, 60))]
    else:
        # One very long line, as some tools write it.
        lines = [title + b" " + words(rnd, rnd.randint(150, 400))]
    eol = b"\n" if rnd.random() < 0.15 else b"\r\n"
    data = eol.join(lines) + eol
    if rnd.random() < 0.1:
        data += b"\x1a"
    return data


def other_members(rnd, i):
    readme = (b"Lea este fichero antes de instalar.\r\n" * rnd.randint(2, 40))
    prog = bytes(rnd.getrandbits(8) for _ in range(rnd.randint(512, 6144)))
    prog = prog[: len(prog) // 2] + b"\x00" * (len(prog) // 2)
    return [(b"LEAME.TXT", readme), (b"F%07d.EXE" % i, prog)]


def dos_time(year=1996, month=5, day=17, hour=21, minute=30, second=0):
    return ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | (second // 2)


def rar4_stored(members):
    """A RAR 4.x archive holding the members stored (method 0x30)."""
    def block(head_type, flags, body, data=b""):
        header = struct.pack("<BHH", head_type, flags, 7 + len(body)) + body
        return struct.pack("<H", zlib.crc32(header) & 0xFFFF) + header + data

    out = bytearray(b"Rar!\x1a\x07\x00")
    out += block(0x73, 0x0000, struct.pack("<HI", 0, 0))           # MAIN_HEAD
    for name, data in members:
        body = struct.pack("<IIBIIBBHI",
                           len(data), len(data),                    # PACK_SIZE, UNP_SIZE
                           0,                                       # HOST_OS: MS-DOS
                           zlib.crc32(data) & 0xFFFFFFFF,           # FILE_CRC
                           dos_time(), 29, 0x30,                    # FTIME, UNP_VER 2.9, stored
                           len(name), 0x20) + name                  # NAME_SIZE, ATTR (archive)
        out += block(0x74, 0x8000, body, data)                      # FILE_HEAD, LONG_BLOCK
    out += block(0x7B, 0x4000, b"")                                  # ENDARC_HEAD
    return bytes(out)


def make_one(work, target, i, kind, has_diz, seed):
    rnd = random.Random(seed * 1_000_003 + i)
    members = other_members(rnd, i)
    if has_diz:
        diz_name = b"FILE_ID.DIZ" if rnd.random() < 0.4 else b"file_id.diz"
        members.insert(rnd.randint(0, len(members)), (diz_name, description(rnd, i)))
    name = archive_name(i, kind)
    path = os.path.join(work, name)
    if kind == "rar":
        with open(path, "wb") as f:
            f.write(rar4_stored(members))
    else:
        for old in os.listdir(work):
            os.unlink(os.path.join(work, old))
        files = []
        for member, data in members:
            with open(os.path.join(work, os.fsdecode(member)), "wb") as f:
                f.write(data)
            files.append(os.fsdecode(member))
        if kind == "zip":
            cmd = ["zip", "-q", "-X", "-j", name] + files
        else:
            cmd = ["arj", "a", "-e", "-y", "-i", name] + files
        subprocess.run(cmd, cwd=work, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
    os.replace(path, os.path.join(target, name))


def make_chunk(args):
    target, items, seed = args
    work = tempfile.mkdtemp(prefix="rotulix-mk-")
    try:
        for i, kind, has_diz in items:
            make_one(work, target, i, kind, has_diz, seed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return len(items)


def make_archives(target, n, seed=1, jobs=None):
    """Fills target with n archives unless it already holds exactly these."""
    stamp = manifest_path(target)
    items = list(plan(n, seed))
    manifest = "".join("%s %d\n" % (archive_name(i, k), int(d)) for i, k, d in items)
    if os.path.exists(stamp) and os.path.isdir(target):
        with open(stamp) as f:
            present = set(os.listdir(target))
            if f.read() == manifest and all(archive_name(i, k) in present for i, k, _ in items):
                return target
    if os.path.exists(stamp):
        os.unlink(stamp)
    if os.path.isdir(target):
        shutil.rmtree(target)
    os.makedirs(target)
    jobs = jobs or os.cpu_count() or 2
    chunks = [(target, items[k::jobs], seed) for k in range(jobs)]
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        made = sum(pool.map(make_chunk, chunks))
    assert made == n
    with open(stamp, "w") as f:
        f.write(manifest)
    return target


def manifest_path(target):
    return os.path.normpath(target) + ".manifest"


def read_manifest(target):
    """[(name, has_description)] in list order."""
    with open(manifest_path(target)) as f:
        return [(name, flag == "1") for name, flag in (line.split() for line in f)]


def write_names_only(path, n):
    """A list file of n names whose type tag no extractor matches."""
    with open(path, "wb") as f:
        for i in range(1, n + 1):
            f.write(b"F%07d.TXT\r\n" % i)


def tiny_stored_zip(i):
    """A zip of one stored member, file_id.diz, of one short line."""
    name = b"file_id.diz"
    data = b"T%07d descripcion breve\r\n" % i
    crc = zlib.crc32(data) & 0xFFFFFFFF
    time_, date = dos_time() & 0xFFFF, dos_time() >> 16
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, time_, date, crc,
                        len(data), len(data), len(name), 0) + name + data
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, time_, date, crc,
                          len(data), len(data), len(name), 0, 0, 0, 0, 0x20, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
    return local + central + end


def make_tiny_zips(target, n):
    """Fills target with n tiny stored zips (T0000001.ZIP ...), each holding
    a description, unless it already holds exactly these: the cheap
    directory for memory runs at large N."""
    stamp = os.path.normpath(target) + ".count"
    if os.path.exists(stamp) and os.path.isdir(target):
        with open(stamp) as f:
            if f.read() == "%d\n" % n and len(os.listdir(target)) >= n:
                return target
        os.unlink(stamp)
    if os.path.isdir(target):
        shutil.rmtree(target)
    os.makedirs(target)
    for i in range(1, n + 1):
        with open(os.path.join(target, "T%07d.ZIP" % i), "wb") as f:
            f.write(tiny_stored_zip(i))
    with open(stamp, "w") as f:
        f.write("%d\n" % n)
    return target


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("target")
    p.add_argument("n", type=int)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=None)
    p.add_argument("--names-only", action="store_true")
    p.add_argument("--tiny", action="store_true")
    a = p.parse_args()
    if a.names_only:
        write_names_only(a.target, a.n)
    elif a.tiny:
        make_tiny_zips(a.target, a.n)
    else:
        make_archives(a.target, a.n, a.seed, a.jobs)
    return 0


if __name__ == "__main__":
    sys.exit(main())

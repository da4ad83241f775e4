#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are committed; this script shows how they were made and makes them again. Wave seeds of
the compressed kinds come from sox, everything else is written here byte by byte.
"""
import base64
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
sys.path.insert(0, str(HERE.parent / "tests" / "support"))
sys.dont_write_bytecode = True

from LittleEndian import bitmap, pcm_format, riff_wave  # noqa: E402


def cp(text):
    return text.encode("cp1251")


def seeds(target, items):
    folder = CORPUS / target
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for name, data in items.items():
        (folder / name).write_bytes(data)


def profile():
    def case(section, key, value, file):
        return section + b"\n" + key + b"\n" + value + b"\n" + file

    player = (b"DIR", b"FullNameMPlayer")
    return {
        "missing-file": case(*player, b"MPlayer.exe", b""),
        "replace": case(*player, b"C:\\MP\\MPLAYER.EXE",
                        b"[DIR]\r\nFullNameMPlayer=  old  \r\n[Other]\r\nKey=Value\r\n"),
        "other-case": case(*player, b"x", b"; comment\r\n[dir]\r\nFULLNAMEMPLAYER=\"q\"\r\n"),
        "other-section": case(*player, b"MPlayer.exe",
                              b"[Sound]\r\nFullNameMPlayer=a\r\n\r\n[Next]\r\nk=v"),
        "no-final-break": case(*player, b"v", b"[DIR]\r\nOther=1"),
        "lone-cr": case(*player, b"v", b"[A]\r\nk=v\r"),
        "cr-only": case(*player, b"v", b"[A]\rk=v\r[DIR]\rFullNameMPlayer=C:\\P.EXE\rLast=1\r"),
        "mixed-ends": case(*player, b"v", b"[DIR]\nA=1\r\r\nFullNameMPlayer=x\n\r[B]\r\nb=2"),
        "bom": case(*player, b"v", b"\xef\xbb\xbf"),
        "cyrillic": case(cp("Разделы"), cp("Ключ"), cp("значение"),
                         cp("[РАЗДЕЛЫ]\r\nключ=старое\r\n[Ещё]\r\nё=Ё\r\n")),
        "duplicates": case(b"S", b"k", b"new", b"[S]\nk=1\nk=2\n[s]\nk=3\n"),
        "odd-lines": case(b" S ", b" k ", b"'quoted'", b"junk\n[S\n=\n k = v \n[S]x\n"),
    }


def path_walk():
    full = b"\xfe"  # capacity 255
    return {
        "mus-midi": full + b"C:\\MUS\\MIDI\\",
        "no-trailing": full + b"C:\\A\\B",
        "doubled": full + b"Z:\\A\\\\B\\",
        "network": full + b"\\\\SERVER\\SHARE\\X\\",
        "root": full + b"\\A\\B\\",
        "relative": full + b"A\\B\\",
        "short": full + b"C:\\",
        "sandboxed": full + b"Z:\\MUS\\MIDI\\PHOTO\\TEXT\\",
        "cyrillic": full + b"z:\\" + cp("Музыка\\Фото\\"),
        "small-capacity": b"\x06" + b"Z:\\ABCDEFG\\HIJ\\K",
        "long": full + b"Z:\\" + b"\\".join([b"ABCDEFGHI"] * 25),
    }


def blanks():
    full = b"\xfe"
    return {
        "padded": full + b"  c:\\mus  ",
        "ready": full + b"C:\\MUS\\",
        "drive": full + b"d:",
        "inner-blank": full + b"c:\\my dir ",
        "blanks-only": full + b"     ",
        "cyrillic": full + cp("д:\\фото"),
        "network": full + b"\\\\server\\share",
        "digit": full + b"1dir",
        "tabs": full + b"\tab\t",
        "full": b"\x04" + b"abcd",
        "letters": full + bytes(range(128, 256)),
    }


def dos_names():
    return {
        "exe-dir": b"Z:\\tmp\\",
        "forward": b"z:/usr/bin/true",
        "other-case": b"Z:\\ETC\\PASSWD",
        "dots": b"Z:\\usr\\..\\.\\bin\\\\",
        "relative": b"Z:NAME",
        "other-drive": b"C:\\MUS\\",
        "cyrillic": b"Z:\\tmp\\" + cp("Музыка\\"),
        "host": b"/usr/lib/",
        "host-utf8": "/home/ann/музыка//x/".encode(),
        "host-bad": b"/tmp/\xff\xfe",
    }


def waves():
    items = {
        "u8-mono": riff_wave(pcm_format(1, 1, 8000, 8), bytes(range(0, 256, 16))),
        "s16-stereo": riff_wave(pcm_format(1, 2, 22050, 16), struct.pack("<8h", *range(-4, 4))),
        "float": riff_wave(pcm_format(3, 1, 44100, 32), struct.pack("<4f", 0.0, 0.5, -0.5, 1.0)),
        "s24": riff_wave(pcm_format(1, 1, 48000, 24), bytes(12)),
        "fact-chunk": riff_wave(pcm_format(1, 1, 11025, 8), bytes(8),
                                b"fact" + struct.pack("<II", 4, 8)),
        "truncated": riff_wave(pcm_format(1, 1, 8000, 8), bytes(64))[:60],
        # Found by the fuzzer: SDL computes a negative calloc count for this 24-bit file, whose
        # data chunk claims 104 bytes and holds 8.
        "short-data-s24": base64.b64decode(
            "UklGRjAAAABXQVZFZm10IBAAAAABAAEAgLv4AIAyAgADABgAZGF0YWgAAAAAADgAAAAA"),
        # 4000 samples at 1 Hz: 2.8 GB at the device's rate, beyond what SDL's converter counts.
        "one-hertz": riff_wave(pcm_format(1, 1, 1, 8), bytes(range(32, 96)) * 62 + bytes(32)),
        # A data chunk that claims 3 GiB: SDL asks for all of it before reading.
        "huge-data-claim": (riff_wave(pcm_format(1, 1, 48000, 24), bytes(12))[:40] +
                            struct.pack("<I", 0xBB80000C) + bytes(12)),
    }
    with tempfile.TemporaryDirectory() as tmp:
        for name, args in {
            "ima-adpcm": ["-e", "ima-adpcm", "-c", "1"],
            "ms-adpcm": ["-e", "ms-adpcm", "-c", "2"],
            "mu-law": ["-e", "mu-law"],
            "a-law": ["-e", "a-law"],
            "extensible": ["-b", "24", "-c", "3"],
        }.items():
            out = pathlib.Path(tmp) / (name + ".wav")
            subprocess.run(["sox", "-n", "-r", "8000", *args, str(out), "synth", "0.004",
                            "sine", "440"], check=True)
            items[name] = out.read_bytes()
    return items


def pictures():
    grey = b"".join(bytes([i, i, i, 0]) for i in (0, 85, 170, 255))
    return {
        "rgb24": bitmap(2, 2, 24, b"\x00\x00\xff\xff\x00\x00\x00\x00" + b"\x00\xff\x00\xff\xff\xff\x00\x00"),
        "top-down": bitmap(2, -2, 24, bytes(16)),
        "pal8": bitmap(3, 2, 8, b"\x00\x01\x02\x00" + b"\x03\x02\x01\x00", grey),
        "pal4": bitmap(3, 1, 4, b"\x01\x23\x00\x00", grey),
        "mono": bitmap(3, 3, 1, b"\xa0\x00\x00\x00" * 3, b"\x00\x00\x00\x00\xff\xff\xff\x00"),
        "rle8": bitmap(4, 2, 8, b"\x04\x01\x00\x00\x02\x02\x00\x03\x00\x01", grey, compression=1),
        "rle4": bitmap(4, 2, 4, b"\x04\x12\x00\x00\x00\x04\x30\x21\x00\x01", grey, compression=2),
        "rgb16": bitmap(2, 1, 16, b"\x1f\x00\xe0\x03"),
        "bitfields-v4": bitmap(1, 1, 32, b"\x11\x22\x33\x44", compression=3, header=108,
                               masks=struct.pack("<4I", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
        "os2-core": bitmap(2, 1, 24, b"\x00\x00\xff\x00\xff\x00\x00\x00", header=12),
        "huge": bitmap(100000, 100000, 24, bytes(64)),
        "garbage": b"BM" + bytes(range(200)),
    }


def shipped_manifest():
    # The sandbox's files: "picture" and "sound" are shipped, the executable is "program", and
    # every file of the user's and the one outside hold "x".
    picture, sound, program, x = "934236938-7", "2080282079-5", "386998120-7", "12738659-1"
    return {
        "as-shipped": f"{picture} S01.BMP\n{sound} hello.wav\n".encode(),
        "earlier-version": f"{picture} S01.BMP\n{program} lorvane\n{x} S02.BMP\n".encode(),
        "removed-by-user": f"{sound} hello.wav\n".encode(),
        "upgraded": f"1-7 S01.BMP\n2-5 hello.wav\n".encode(),
        "settings-file": f"{x} Lorvane.INI\n{x} Artlist.exe\n{x} notes.txt\n".encode(),
        "outside": f"{x} ../victim\n{x} MIDI/song.mid\n{x} .hidden\n{x} /etc/passwd\n".encode(),
        "odd-lines": f"{picture}  S01.BMP\r\n{sound} hello.wav \nS01.BMP\n-7 a.BMP\n{x}".encode(),
        "duplicates": f"{x} S01.BMP\n{picture} S01.BMP\n{x} hello.WAV\n{x} s01.bmp".encode(),
    }


def mz(new_header, size=0x40):
    return b"MZ" + bytes(0x3a) + struct.pack("<I", new_header) + bytes(size - 0x40)


def ne_header(segments=1, flags=0x0302, system=2):
    """An NE header at 0x40 with its segment table behind it, the other tables empty."""
    tables = 0x40 + 8 * segments
    head = struct.pack("<2sBBHHI16HI3HBB4H", b"NE", 5, 1, tables, 0, 0, flags, 0, 0, 0x1000, 0,
                       1, 0, 0, segments, 0, 0, 0x40, tables, tables, tables, tables, 0, 0, 4,
                       0, system, 0, 0, 0, 0, 0x030a)
    return head + b"".join(struct.pack("<HHHH", 0x10 + i, 0x10, 0x0150, 0x10)
                           for i in range(segments))


def pe_header(machine, magic, characteristics=0x0102, sections=1):
    fixed = 96 if magic == 0x10b else 112
    optional = struct.pack("<H", magic) + bytes(fixed - 6) + struct.pack("<I", 16) + bytes(128)
    section = b".text\0\0\0" + struct.pack("<IIIIIIHHI", 0x10, 0x1000, 0x20, 0x200, 0, 0, 0,
                                            0, 0x60000020)
    return (b"PE\0\0" + struct.pack("<HHIIIHH", machine, sections, 0, 0, 0, len(optional),
                                    characteristics) + optional + section * sections)


def pad(data, size):
    return data + bytes(size - len(data))


def executables():
    ne = pad(mz(0x40) + ne_header(), 0x100) + b"\xc3" * 0x10 + bytes(0x10)
    seeds = {
        "ne": ne,
        "ne-two-segments": pad(mz(0x40) + ne_header(2), 0x100) + b"\xc3" * 0x20,
        "ne-os2": pad(mz(0x40) + ne_header(system=1), 0x100) + b"\xc3" * 0x10,
        "ne-library": pad(mz(0x40) + ne_header(flags=0x8001), 0x100) + b"\xc3" * 0x10,
        "ne-zeros": mz(0x40) + b"NE" + bytes(0x34) + b"\x02" + bytes(9),
        "pe32": pad(mz(0x40) + pe_header(0x14c, 0x10b), 0x200) + b"\xc3" * 0x20,
        "pe32plus": pad(mz(0x40) + pe_header(0x8664, 0x20b), 0x200) + b"\xc3" * 0x20,
        "pe32-dll": pad(mz(0x40) + pe_header(0x14c, 0x10b, 0x2102), 0x200) + b"\xc3" * 0x20,
        "pe-arm64": pad(mz(0x40) + pe_header(0xaa64, 0x20b), 0x200) + b"\xc3" * 0x20,
        "dos": mz(0, 0x200) + b"\xb4\x4c\xcd\x21",
        "elf": b"\x7fELF\x02\x01\x01" + bytes(57),
        "script": b"#!/bin/sh\nexit 0\n",
    }
    # The Wine test's 16-bit probe, as nasm lays it out.
    probe = HERE.parent / "tests" / "program" / "ShowStateProbe16.asm"
    with tempfile.TemporaryDirectory() as work:
        out = pathlib.Path(work) / "probe16.exe"
        subprocess.run(["nasm", "-f", "bin", "-o", str(out), str(probe)], check=True)
        seeds["ne-probe16"] = out.read_bytes()
    return seeds


def main():
    seeds("ProfileFuzz", profile())
    seeds("PathWalkFuzz", path_walk())
    seeds("BlanksFuzz", blanks())
    seeds("DosNamesFuzz", dos_names())
    seeds("ExecutableFormatFuzz", executables())
    seeds("WaveFuzz", waves())
    seeds("PictureFuzz", pictures())
    seeds("ShippedManifestFuzz", shipped_manifest())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Mutation runs: which small faults in the sources the tests let through.

    scripts/mutate.py --files common/TextRoutines.cpp --binaries TextRoutinesTest
    scripts/mutate.py --files platform/system/Profile.cpp --tests 'Profile|Settings' --max 20

Each change (a flipped comparison, a dropped statement, an early return, ...) is applied alone to
a copy of the source tree in build/mutate/src, built there incrementally with ninja in
build/mutate/build, and the selected tests are run against it with a time limit. A change that
every selected test passes "survived": the tests cannot tell it from the real code. The working
tree and build/default are never touched; the copy's file is put back after every change, also on
Ctrl+C. Changes are tried in a fixed order (file, line, column, kind), so two runs over the same
sources try the same changes and --max N always means the first N of them.

No C++ mutation tool is packaged for Debian, and the ones elsewhere need a clang plug-in or an
LLVM of a given version; this one works on the text, which clang-format keeps regular enough:
binary operators stand between blanks, template brackets do not.
"""

import argparse
import dataclasses
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIPPED_DIRS = {".git", "build"}


@dataclasses.dataclass
class Mutant:
    path: str  # relative to the top of the tree
    line: int  # 1-based
    column: int  # 1-based, in the original line
    kind: str
    before: str  # the original line, stripped
    after: str  # the mutated line, stripped
    text: str  # the whole mutated file

    def where(self):
        return f"{self.path}:{self.line}"

    def change(self):
        return f"{self.kind}: {self.before}  =>  {self.after}"


# --- Finding the changes -------------------------------------------------------------------------


def mask_code(text):
    """The text with comments, string and character literals and preprocessor lines blanked (same
    length, newlines kept), so that only code is ever changed."""
    out = list(text)
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                # A preprocessor line may go on behind a backslash.
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out[i] = " "
                    i += 2
                    continue
                out[i] = " "
                i += 1
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t":
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:])
        if raw:
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            # A literal keeps its quotes, so that masked code still reads as an expression.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
            continue
        i += 1
    return "".join(out)


# Operator swaps: a pattern over masked code and what the match becomes. The blanks around the
# operators keep template brackets, shifts, arrows and pointers out.
OPERATOR_SWAPS = [
    ("comparison", r"(?<= )==(?= )", ["!="]),
    ("comparison", r"(?<= )!=(?= )", ["=="]),
    ("comparison", r"(?<= )<=(?= )", ["<", ">"]),
    ("comparison", r"(?<= )>=(?= )", [">", "<"]),
    ("comparison", r"(?<= )<(?= )", ["<=", ">="]),
    ("comparison", r"(?<= )>(?= )", [">=", "<="]),
    ("logic", r"(?<= )&&(?= )", ["||"]),
    ("logic", r"(?<= )\|\|(?= )", ["&&"]),
    ("boolean", r"\btrue\b", ["false"]),
    ("boolean", r"\bfalse\b", ["true"]),
    ("arithmetic", r"(?<= )\+ 1\b", ["- 1"]),
    ("arithmetic", r"(?<= )- 1\b", ["+ 1"]),
    ("arithmetic", r"\+\+(?=\w)|(?<=\w)\+\+", ["--"]),
    ("arithmetic", r"--(?=\w)|(?<=\w)--", ["++"]),
    ("negation", r"!(?=[\w(*])", [""]),
]

# Calls whose arguments may be swapped without a change in meaning, and words that are no calls.
SYMMETRIC_CALLS = {"min", "max", "swap", "equal", "if", "while", "for", "switch", "return",
                   "sizeof", "static_cast", "reinterpret_cast", "const_cast", "catch"}

# The first word of a statement that declares something: dropping it would not build.
DECLARATION = re.compile(
    r"^(?:(?:const|constexpr|static|thread_local|inline|unsigned|signed|struct|enum|auto)\b"
    r"|[\w:]+(?:<[^;=]*>)?[\s*&]+\w+\s*(?:=|;|\(|\{|\[))")


def statement_lines(masked_lines):
    """Line numbers (0-based) that hold one whole statement that may be dropped: it begins where
    a statement may begin (after ';', '{' or '}', or after a statement's own closing parenthesis
    such as that of an 'if' without braces) and ends on the same line with ';'."""
    found = []
    previous = ""
    for number, code in enumerate(masked_lines):
        stripped = code.strip()
        if not stripped:
            continue
        starts = previous == "" or previous.endswith((";", "{", "}", ":"))
        if (starts and stripped.endswith(";") and not stripped.startswith(("return", "case ",
                                                                            "default", "}"))
                and stripped.count("(") == stripped.count(")")
                and not DECLARATION.match(stripped) and code.startswith("    ")):
            found.append(number)
        previous = stripped
    return found


def function_bodies(masked_lines):
    """(line of the opening brace, whether the function returns nothing) for every function
    defined at the top level of a namespace: a line at column 0 with a parameter list that ends in
    '{'."""
    found = []
    for number, code in enumerate(masked_lines):
        if not code or code[0] in " \t}#" or "(" not in code:
            continue
        if re.match(r"(namespace|struct|class|enum|union|extern|using|typedef)\b", code):
            continue
        # A parameter list may go on over a few lines; the body opens on the last of them.
        opening = number
        while (opening < min(number + 4, len(masked_lines) - 1)
               and not masked_lines[opening].rstrip().endswith(("{", ";"))):
            opening += 1
        if not masked_lines[opening].rstrip().endswith("{"):
            continue
        if re.match(r"\w[\w:]*::~?\w+\(", code):
            # A constructor or destructor: no type in front, nothing to return early from.
            head = code.split("(")[0]
            name = head.split("::")
            if len(name) >= 2 and name[-1].lstrip("~") == name[-2]:
                found.append((opening, True))
                continue
        returns_nothing = re.match(r"(static\s+|inline\s+)*void\b(?!\s*\*)", code) is not None
        found.append((opening, returns_nothing))
    return found


def two_argument_calls(masked_line):
    """(start, end, first, second) spans of calls with two plain arguments."""
    for match in re.finditer(r"\b(\w+)\(([^(),{}\[\]]+), ([^(),{}\[\]]+)\)", masked_line):
        # Literals are masked here; the swap itself takes the original line's text.
        if match.group(1) in SYMMETRIC_CALLS or match.group(2) == match.group(3):
            continue
        yield match.start(2), match.end(2), match.start(3), match.end(3)


def find_mutants(path, text):
    lines = text.split("\n")
    masked = mask_code(text).split("\n")
    found = []

    def add(number, column, kind, new_line):
        if new_line == lines[number]:
            return
        changed = lines[:number] + ([new_line] if new_line is not None else []) + lines[number + 1:]
        found.append(Mutant(path, number + 1, column + 1, kind, lines[number].strip(),
                            new_line.strip() if new_line is not None else "(statement dropped)",
                            "\n".join(changed)))

    for number, code in enumerate(masked):
        line = lines[number]
        for kind, pattern, replacements in OPERATOR_SWAPS:
            for match in re.finditer(pattern, code):
                for replacement in replacements:
                    add(number, match.start(), kind,
                        line[: match.start()] + replacement + line[match.end():])
        if not code.startswith((" ", "\t")):
            continue  # signatures: a swap there only renames parameters
        for a0, a1, b0, b1 in two_argument_calls(code):
            add(number, a0, "swap arguments",
                line[:a0] + line[b0:b1] + line[a1:b0] + line[a0:a1] + line[b1:])

    for number in statement_lines(masked):
        add(number, len(lines[number]) - len(lines[number].lstrip()), "drop statement", None)

    for number, returns_nothing in function_bodies(masked):
        early = " return;" if returns_nothing else " return {};"
        add(number, len(lines[number].rstrip()), "return early", lines[number].rstrip() + early)

    found.sort(key=lambda m: (m.line, m.column, m.kind, m.after))
    return found


# --- The copy of the tree and its build ----------------------------------------------------------


def sync_tree(source, copy):
    """Brings the copy up to date with the working tree. A changed file is written anew, so that its
    time is later than anything built from the old content."""
    wanted = set()
    for here, dirs, files in os.walk(source):
        if here == source:
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
        for name in files:
            full = os.path.join(here, name)
            if os.path.islink(full) or not os.path.isfile(full):
                continue
            relative = os.path.relpath(full, source)
            wanted.add(relative)
            target = os.path.join(copy, relative)
            with open(full, "rb") as f:
                content = f.read()
            try:
                with open(target, "rb") as f:
                    if f.read() == content:
                        shutil.copymode(full, target)
                        continue
            except FileNotFoundError:
                os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(content)
            shutil.copymode(full, target)
    for here, _dirs, files in os.walk(copy):
        for name in files:
            relative = os.path.relpath(os.path.join(here, name), copy)
            if relative not in wanted:
                os.remove(os.path.join(copy, relative))


def default_signals():
    # A run started in the background inherits an ignored SIGINT and SIGQUIT; the tests check
    # that the program under test leaves those signals as it found them, at their defaults.
    for number in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(number, signal.SIG_DFL)


def run(command, timeout, env=None, cwd=None, quiet=True):
    """Runs a command in a process group of its own; on timeout the whole group goes. Returns the
    exit code, or None on timeout."""
    out = subprocess.DEVNULL if quiet else None
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=out,
                               stdin=subprocess.DEVNULL, start_new_session=True,
                               preexec_fn=default_signals)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return None
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise


class Workspace:
    def __init__(self, work, jobs):
        self.work = os.path.abspath(work)
        self.src = os.path.join(self.work, "src")
        self.build = os.path.join(self.work, "build")
        self.jobs = jobs
        self.runtime = tempfile.mkdtemp(prefix="lorvane-mutate-")
        os.chmod(self.runtime, 0o700)

    def prepare(self):
        os.makedirs(self.src, exist_ok=True)
        sync_tree(TOP, self.src)
        if not os.path.exists(os.path.join(self.build, "build.ninja")):
            print(f"mutate: configuring {self.build}", flush=True)
            subprocess.run(["cmake", "--preset", "default", "-S", self.src, "-B", self.build],
                           check=True, stdout=subprocess.DEVNULL)

    def compile(self, targets, timeout):
        return run(["ninja", "-C", self.build, "-j", str(self.jobs), *targets], timeout)

    def environment(self, extra=()):
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = self.runtime
        for item in extra:
            key, _, value = item.partition("=")
            env[key] = value
        return env


class Selection:
    """The tests to run: a ctest -R pattern, or test binaries of the build run whole."""

    def __init__(self, workspace, pattern, binaries):
        self.ws = workspace
        self.pattern = pattern
        self.binaries = binaries
        self.targets = list(binaries) if binaries else []
        self.commands = []

    def discover(self):
        """After the first build: the targets to rebuild, and how to run each binary (with the
        environment that ctest would give it)."""
        listing = subprocess.run(["ctest", "--test-dir", self.ws.build, "--show-only=json-v1"]
                                 + (["-R", self.pattern] if self.pattern else []),
                                 check=True, capture_output=True, text=True)
        tests = json.loads(listing.stdout).get("tests", [])
        if self.pattern:
            if not tests:
                sys.exit(f"mutate: no test matches {self.pattern!r}")
            targets = set()
            for test in tests:
                program = test.get("command", [""])[0]
                if not program.startswith(self.ws.build + os.sep):
                    targets = set()  # a script: build everything it may start
                    break
                targets.add(os.path.basename(program))
            self.targets = sorted(targets)
            return
        for binary in self.binaries:
            environment = []
            for test in tests:
                if os.path.basename(test.get("command", [""])[0]) == binary:
                    for prop in test.get("properties", []):
                        if prop.get("name") == "ENVIRONMENT":
                            environment = prop.get("value", [])
                    break
            path = self.find_binary(binary)
            self.commands.append(([path], environment))

    def find_binary(self, name):
        for here, _dirs, files in os.walk(self.ws.build):
            if name in files and os.access(os.path.join(here, name), os.X_OK):
                return os.path.join(here, name)
        sys.exit(f"mutate: no test binary {name} in {self.ws.build}")

    def run(self, timeout, quiet=True):
        """True when some test failed, False when all passed, None on timeout."""
        if self.pattern:
            code = run(["ctest", "--test-dir", self.ws.build, "-R", self.pattern, "-j",
                        str(self.ws.jobs), "--stop-on-failure", "--timeout", str(int(timeout))],
                       timeout + 30, env=self.ws.environment(), quiet=quiet)
            return None if code is None else code != 0
        deadline = time.monotonic() + timeout
        for command, environment in self.commands:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            code = run(command, left, env=self.ws.environment(environment),
                       cwd=os.path.dirname(command[0]), quiet=quiet)
            if code is None:
                return None
            if code != 0:
                return True
        return False


# --- The run -------------------------------------------------------------------------------------


class Tally:
    def __init__(self):
        self.tried = self.killed = self.survived = self.unbuilt = self.timeouts = 0

    def line(self, name):
        return (f"{name}: {self.tried} tried, {self.killed} killed, {self.survived} survived, "
                f"{self.timeouts} timed out, {self.unbuilt} did not build")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files", nargs="+", required=True, metavar="FILE",
                        help="sources to change, relative to the top of the tree")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--tests", metavar="REGEX", help="ctest -R pattern of the tests to run")
    group.add_argument("--binaries", nargs="+", metavar="NAME",
                       help="test programs of the build to run whole, e.g. TextRoutinesTest")
    parser.add_argument("--max", type=int, default=0, help="try only the first N changes")
    parser.add_argument("--from", dest="first", type=int, default=1, metavar="N",
                        help="begin with change N (1-based), to go on after an interrupted run")
    parser.add_argument("--timeout", type=float, default=0,
                        help="seconds the tests may take (default: 3 × the unchanged run + 10)")
    parser.add_argument("--jobs", type=int, default=4, help="ninja's and ctest's parallelism")
    parser.add_argument("--work", default=os.path.join(TOP, "build", "mutate"),
                        help="the copy of the tree and its build (default build/mutate)")
    parser.add_argument("--list", action="store_true", help="print the changes, try none")
    args = parser.parse_args()

    mutants = []
    for path in args.files:
        relative = os.path.relpath(os.path.abspath(path), TOP)
        if relative.startswith("..") or not os.path.isfile(os.path.join(TOP, relative)):
            sys.exit(f"mutate: {path} is no file of this tree")
        with open(os.path.join(TOP, relative), encoding="utf-8") as f:
            mutants += find_mutants(relative, f.read())
    numbered = list(enumerate(mutants, 1))[max(args.first, 1) - 1:]
    if args.max:
        numbered = numbered[: args.max]
    mutants = [m for _, m in numbered]
    if args.list:
        for number, m in numbered:
            print(f"[{number}] {m.where()}: {m.change()}")
        print(f"mutate: {len(mutants)} changes")
        return 0

    subprocess.run([os.path.join(TOP, "scripts", "deps.sh")], check=True)
    ws = Workspace(args.work, args.jobs)
    selection = Selection(ws, args.tests, args.binaries)
    originals = {}
    current = None
    tallies = {path: Tally() for path in dict.fromkeys(m.path for m in mutants)}
    survivors = []
    interrupted = False
    try:
        ws.prepare()
        print("mutate: building the unchanged tree", flush=True)
        if run(["ninja", "-C", ws.build, "-j", str(ws.jobs), *selection.targets], None,
               quiet=False) != 0:
            sys.exit("mutate: the unchanged tree does not build")
        selection.discover()
        started = time.monotonic()
        if selection.run(3600) is not False:
            # Once more with the tests' output, which shows why.
            selection.run(3600, quiet=False)
            sys.exit("mutate: the selected tests fail on the unchanged tree")
        timeout = args.timeout or 3 * (time.monotonic() - started) + 10
        print(f"mutate: {len(mutants)} changes, tests limited to {timeout:.0f} s", flush=True)

        total = len(numbered) + numbered[0][0] - 1 if numbered else 0
        for number, m in numbered:
            target = os.path.join(ws.src, m.path)
            if m.path not in originals:
                with open(target, encoding="utf-8") as f:
                    originals[m.path] = f.read()
            tally = tallies[m.path]
            current = m.path
            with open(target, "w", encoding="utf-8") as f:
                f.write(m.text)
            try:
                if ws.compile(selection.targets, 600) != 0:
                    tally.unbuilt += 1
                    verdict = "did not build"
                else:
                    failed = selection.run(timeout)
                    if failed is None:
                        tally.timeouts += 1
                        verdict = "timed out"
                    elif failed:
                        tally.killed += 1
                        verdict = "killed"
                    else:
                        tally.survived += 1
                        survivors.append(m)
                        verdict = "SURVIVED"
            finally:
                with open(target, "w", encoding="utf-8") as f:
                    f.write(originals[m.path])
                current = None
            tally.tried += 1
            print(f"[{number}/{total}] {verdict:13} {m.where()}: {m.change()}", flush=True)
    except KeyboardInterrupt:
        interrupted = True
    finally:
        if current is not None:
            with open(os.path.join(ws.src, current), "w", encoding="utf-8") as f:
                f.write(originals[current])
        shutil.rmtree(ws.runtime, ignore_errors=True)

    if survivors:
        print("\nSurvivors:")
        for m in survivors:
            print(f"  {m.where()}: {m.change()}")
    print()
    total = Tally()
    for path, tally in tallies.items():
        print(tally.line(path))
        for field in vars(total):
            setattr(total, field, getattr(total, field) + getattr(tally, field))
    print(total.line("all" + (" (interrupted)" if interrupted else "")))
    return 130 if interrupted else (1 if survivors else 0)


def interrupt(_signal, _frame):
    raise KeyboardInterrupt


if __name__ == "__main__":
    # A terminating signal puts the file back as Ctrl+C does.
    signal.signal(signal.SIGTERM, interrupt)
    sys.exit(main())

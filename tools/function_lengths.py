#!/usr/bin/python3
"""The longest function bodies of C and C++ sources: lines strictly between a function's opening
and closing brace, blank and comment lines included (they are read as much as code).

    /usr/bin/python3 tools/function_lengths.py [--top N] [FILE_OR_DIR ...]   (default: engine/)

A function is a brace block at namespace or class level whose head (the text since the last ';',
'{' or '}') has a parameter list and is not a type, namespace or initialiser; lambdas and blocks
inside a function count towards that function. A small scanner, not a parser: enough for our
sources."""

import argparse
import os
import re
import sys

NOT_FUNCTIONS = re.compile(r"^\s*(namespace|struct|class|union|enum|extern)\b")
NAME = re.compile(r"(operator\s*\S+|~?[A-Za-z_]\w*)\s*(<[^()]*>)?\s*\($")


def strip(text):
    """The text with comments, strings and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        elif c == "#":
            # A preprocessor line is no code of a function head.
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_name(head):
    """The function's name if head opens a function body, else None."""
    head = " ".join(head.split())
    if NOT_FUNCTIONS.match(head) or "(" not in head or head.endswith("="):
        return None
    # Drop a trailing qualifier list, a member initialiser list and a trailing return type.
    depth = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                m = NAME.search(head[: k + 1])
                if not m or m.group(1) in ("if", "for", "while", "switch", "return"):
                    return None
                return m.group(1)
            depth += 1
    return None


def functions(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    found = []
    stack = []  # per open brace: (is_function_or_inside_one, name, line)
    head_start = 0
    line = 1
    for i, ch in enumerate(text):
        if ch == "\n":
            line += 1
        elif ch == "{":
            inside = any(s[0] for s in stack)
            name = None if inside else function_name(text[head_start:i])
            stack.append((inside or name is not None, name, line))
            head_start = i + 1
        elif ch == "}":
            if stack:
                _, name, start = stack.pop()
                if name is not None:
                    found.append((line - start - 1, name, path, start))
            head_start = i + 1
        elif ch == ";":
            if not any(s[0] for s in stack):
                head_start = i + 1
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--top", type=int, default=5)
    ap.add_argument("paths", nargs="*", default=["engine"])
    args = ap.parse_args()
    files = []
    for p in args.paths:
        if os.path.isdir(p):
            for f in sorted(os.listdir(p)):
                if f.endswith((".h", ".cpp", ".c")):
                    files.append(os.path.join(p, f))
        else:
            files.append(p)
    everything = [f for path in files for f in functions(path)]
    everything.sort(key=lambda f: (-f[0], f[2], f[3]))
    for body, name, path, start in everything[: args.top]:
        print(f"{body:4d}  {name}  {path}:{start}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

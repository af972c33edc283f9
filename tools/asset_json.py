#!/usr/bin/env python3
"""Writes the game's scene and prefab files in one compact, readable layout.

    tools/asset_json.py                 rewrites every file under assets/scenes and assets/prefabs
    tools/asset_json.py FILE...         rewrites the files named
    tools/asset_json.py --check [FILE...]
                                        exits 1, naming each file, when a file is not in the layout

The layout: a value stays on one line when that line fits in WIDTH columns
(so positions, colours, references and small components read as one line);
an object that does not fit puts one key a line, a list of plain values that
does not fit fills its lines, and any other list puts one item a line. The
document's top level is always opened. Indent is two spaces.

Only the layout changes: keys keep their order, and numbers are written with
the very characters they were read with (1.0 stays 1.0, 0.9900000000000001
stays as it is), so a file loads exactly as before. A file with a key written
twice in one object, or that is not JSON, is an error naming the file and the
line, and is left as it is.

Generators (tools/menu_scenes.py) write their scenes through `dumps`, so what
they write is already in the layout.
"""
import glob
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_GLOBS = ("assets/scenes/*.json", "assets/prefabs/*.json")
WIDTH = 120
INDENT = "  "


class Number(str):
    """A number as it was written in the file, written back unchanged."""


class FormatError(Exception):
    pass


def _no_duplicate_keys(pairs):
    seen = set()
    for key, _ in pairs:
        if key in seen:
            raise ValueError('key "%s" written twice in one object' % key)
        seen.add(key)
    return dict(pairs)


def _reject_constant(name):
    raise ValueError("%s is not a JSON number" % name)


def loads(text):
    """Parses JSON keeping key order and each number's own spelling."""
    return json.loads(text, object_pairs_hook=_no_duplicate_keys, parse_int=Number, parse_float=Number,
                      parse_constant=_reject_constant)


def load_file(path):
    try:
        with open(path, encoding="utf-8") as f:
            return loads(f.read())
    except json.JSONDecodeError as e:
        raise FormatError("%s:%d:%d: %s" % (path, e.lineno, e.colno, e.msg)) from None
    except ValueError as e:
        raise FormatError("%s: %s" % (path, e)) from None
    except OSError as e:
        raise FormatError("%s: %s" % (path, e.strerror)) from None


def _scalar(v):
    if isinstance(v, Number):
        return str(v)
    if isinstance(v, float) and (v != v or v in (float("inf"), float("-inf"))):
        raise FormatError("%r is not a JSON number" % v)
    return json.dumps(v, ensure_ascii=False)


def _is_scalar(v):
    return not isinstance(v, (dict, list))


def _inline(v):
    if isinstance(v, dict):
        return "{" + ", ".join(_scalar(k) + ": " + _inline(x) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_inline(x) for x in v) + "]"
    if not isinstance(v, str) and not isinstance(v, (int, float, bool)) and v is not None:
        raise FormatError("a %s cannot be written as JSON" % type(v).__name__)
    return _scalar(v)


def _write(v, depth, prefix, suffix, out, force_open=False):
    """Appends the lines of `v` to `out`: `prefix` (a key, or nothing) before
    it on its first line, `suffix` (a comma, or nothing) after its last."""
    pad = INDENT * depth
    one_line = _inline(v)
    if not force_open and (_is_scalar(v) or not v or len(pad) + len(prefix) + len(one_line) + len(suffix) <= WIDTH):
        out.append(pad + prefix + one_line + suffix)
        return
    inner = INDENT * (depth + 1)
    if isinstance(v, dict):
        out.append(pad + prefix + "{")
        items = list(v.items())
        for i, (k, x) in enumerate(items):
            _write(x, depth + 1, _scalar(k) + ": ", "," if i + 1 < len(items) else "", out)
        out.append(pad + "}" + suffix)
    elif all(_is_scalar(x) for x in v):
        out.append(pad + prefix + "[")
        line = ""
        for i, x in enumerate(v):
            piece = _scalar(x) + ("," if i + 1 < len(v) else "")
            if line and len(inner) + len(line) + 1 + len(piece) > WIDTH:
                out.append(inner + line)
                line = piece
            else:
                line = line + " " + piece if line else piece
        out.append(inner + line)
        out.append(pad + "]" + suffix)
    else:
        out.append(pad + prefix + "[")
        for i, x in enumerate(v):
            _write(x, depth + 1, "", "," if i + 1 < len(v) else "", out)
        out.append(pad + "]" + suffix)


def dumps(data):
    """The text of a document in the layout, ending in a newline."""
    out = []
    _write(data, 0, "", "", out, force_open=isinstance(data, (dict, list)) and bool(data))
    return "\n".join(out) + "\n"


def format_file(path):
    """The file's text in the layout (raises FormatError for a bad file)."""
    return dumps(load_file(path))


def default_files():
    files = []
    for pattern in DEFAULT_GLOBS:
        files += sorted(glob.glob(os.path.join(ROOT, pattern)))
    return files


def first_difference(a, b):
    """The first line (1-based) where two texts differ."""
    la, lb = a.split("\n"), b.split("\n")
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return i + 1
    return min(len(la), len(lb)) + 1


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if a != "--check"] or default_files()
    bad = []
    failed = False
    for path in files:
        try:
            text = format_file(path)
        except FormatError as e:
            print("error: %s" % e, file=sys.stderr)
            failed = True
            continue
        with open(path, encoding="utf-8") as f:
            current = f.read()
        if current == text:
            continue
        if check:
            bad.append("%s:%d" % (os.path.relpath(path, ROOT), first_difference(current, text)))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if bad:
        print("not in the asset layout (run python3 tools/asset_json.py to rewrite them):", file=sys.stderr)
        for b in bad:
            print("  " + b, file=sys.stderr)
    return 1 if failed or bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

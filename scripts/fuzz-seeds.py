#!/usr/bin/env python3
"""Seed inputs for velmora-fuzz from the schema corpus: each seed is one schema with the
documents it includes or imports (found by relative schemaLocation), joined with
"==== NAME" lines as the fuzz target splits them.

usage: fuzz-seeds.py CORPUS OUTDIR COUNT MAXBYTES"""
import os
import re
import sys

LOC = re.compile(rb'<xs[d]?:(?:include|import|redefine)\b[^>]*?schemaLocation\s*=\s*"([^"]+)"')


def seed(path, max_bytes):
    out = open(path, 'rb').read()[:max_bytes]
    seen = {os.path.basename(path)}
    queue = [path]
    while queue:
        cur = queue.pop(0)
        for m in LOC.finditer(open(cur, 'rb').read()):
            loc = m.group(1).decode('utf-8', 'replace')
            if '://' in loc:
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(cur), loc))
            name = os.path.basename(target)
            if name in seen or not os.path.isfile(target):
                continue
            seen.add(name)
            # Named by its path from the main schema's folder: the run from memory finds
            # it by its last part, the run on disk puts it where the include looks.
            rel = os.path.relpath(target, os.path.dirname(path)).replace(os.sep, '/')
            part = b'\n==== ' + rel.encode() + b'\n' + open(target, 'rb').read()
            if len(out) + len(part) > max_bytes:
                continue
            out += part
            queue.append(target)
    return out


def main():
    corpus, outdir, count, max_bytes = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    # An even share of each set of the corpus, spread over the set.
    sets = {}
    for d, _, fs in os.walk(corpus):
        top = os.path.relpath(d, corpus).split(os.sep)[0]
        sets.setdefault(top, []).extend(os.path.join(d, f) for f in fs if f.endswith('.xsd'))
    share = max(1, count // max(1, len(sets)))
    chosen = []
    for top in sorted(sets):
        files = sorted(sets[top])
        chosen += files[::max(1, len(files) // share)][:share]
    os.makedirs(outdir, exist_ok=True)
    for i, path in enumerate(chosen):
        with open(os.path.join(outdir, 'seed%05d' % i), 'wb') as f:
            f.write(seed(path, max_bytes))


main()

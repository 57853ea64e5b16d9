#!/usr/bin/env python3
"""Packs the asset folder for the browser: one file per archive group.

The page fetches `common` before the game starts (the title, fonts, sounds,
data and the common archives) and each machine's pack after, while the title
already plays. A pack is the files' bytes one after the other; packs.json
lists, per pack, each file's path, offset and size, and the links
(the asset pack shares some archives by symbolic link).

usage: web_pack.py ASSET_DIR OUT_DIR
"""
import json
import os
import sys

MACHINES = ("kanzashi", "nangoku", "sengoku")


def group_of(rel):
    # A machine's own archives (tex_slotN) come later; everything else the title needs first.
    parts = rel.split("/")
    if len(parts) == 4 and parts[:2] == ["ld", "android"] and parts[2] in MACHINES and parts[3].startswith("tex_slot") and rel.endswith(".pvr.ccz"):
        return parts[2]
    return "common"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    src, out = sys.argv[1], sys.argv[2]
    if not os.path.isfile(os.path.join(src, "ld", "tex_base.plist")):
        sys.stderr.write(f"web_pack: no asset pack in {src}\n")
        return 1
    os.makedirs(out, exist_ok=True)
    packs = {g: {"files": [], "links": [], "size": 0} for g in ("common",) + MACHINES}
    blobs = {g: open(os.path.join(out, g + ".pack"), "wb") for g in packs}
    try:
        for folder, dirs, files in os.walk(src):
            dirs.sort()
            for name in sorted(files) + sorted(d for d in dirs if os.path.islink(os.path.join(folder, d))):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, src).replace(os.sep, "/")
                if name.startswith("."):
                    continue  # build stamps
                g = group_of(rel)
                if os.path.islink(full):
                    packs[g]["links"].append({"path": rel, "target": os.readlink(full)})
                    continue
                with open(full, "rb") as f:
                    data = f.read()
                packs[g]["files"].append({"path": rel, "offset": packs[g]["size"], "size": len(data)})
                blobs[g].write(data)
                packs[g]["size"] += len(data)
    finally:
        for b in blobs.values():
            b.close()
    order = [{"name": g, **packs[g]} for g in ("common",) + MACHINES]
    with open(os.path.join(out, "packs.json"), "w") as f:
        json.dump({"packs": order}, f, indent=1)
    for p in order:
        print(f"web_pack: {p['name']}: {len(p['files'])} files, {p['size']} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

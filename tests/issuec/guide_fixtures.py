#!/usr/bin/env python3
"""The editors' guide (reader/issue/README.md) backs each rule with a broken
fixture named in brackets: a case of broken_fixture_test.cpp or
ansi_art_test.cpp, or a picture in fixtures/editors/. Each name it gives
must be one the tests have, so the guide cannot point at a fixture that is
not there."""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
guide = open(sys.argv[1], encoding="utf-8").read()
cases = ""
for name in ("broken_fixture_test.cpp", "ansi_art_test.cpp"):
    cases += open(os.path.join(here, name), encoding="utf-8").read()
case_names = re.findall(r'^\s*\{"([^"]+)"', cases, re.M)
pictures = set(os.listdir(os.path.join(here, "fixtures", "editors")))

missing = []
named = 0
for bracket in re.findall(r"\[([^\[\]]+)\]", guide):
    for name in (n.strip().strip("`") for n in bracket.split(";")):
        if name.endswith(".ans") and "/" not in name and " " not in name:
            named += 1
            if name not in pictures:
                missing.append(name)
        elif re.fullmatch(r"(credit|entry) [0-9]+", name):
            continue  # a manifest section, [credit 1]
        elif re.fullmatch(r"[a-z0-9' -]+[a-z0-9]", name) and " " in name:
            named += 1
            if not any(case == name or case.startswith(name + ",") for case in case_names):
                missing.append(name)
if missing:
    sys.exit("the guide names fixtures the tests do not have: " + ", ".join(missing))
print("the guide's %d fixtures are all in the tests" % named)

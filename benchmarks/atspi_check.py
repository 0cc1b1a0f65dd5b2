#!/usr/bin/python3
"""Plays one answer of Numerella through AT-SPI alone, as a screen reader user would:
signs in, starts a game, reads the question, presses the tile of the product, and reads
the first counter's outcome. Prints what it found; exits 1 when something is missing."""
import re
import sys
import time

import pyatspi


def find(node, pred, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if pred(node):
            return node
        for child in node:
            hit = find(child, pred, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(50):
        for a in desktop:
            if a is not None and a.name.lower().startswith("numerella"):
                return a
        time.sleep(0.2)
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate"):
            action.doAction(i)
            return True
    return False


def named(role, name):
    return lambda n: n.getRole() == role and n.name == name


numerella = app()
if numerella is None:
    sys.exit("no Numerella application on the accessibility bus")
checks = []

if len(sys.argv) > 1 and sys.argv[1] == "progress":
    # The progress window is open (the shell pressed "Progressi"): its grid speaks
    # each cell, its fact and how well it is known.
    cell = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL and n.name == "7 per 8")
    checks.append(("progress grid cell 7 per 8 found", cell is not None))
    checks.append(("the cell tells how well the fact is known",
                   cell is not None and "7 x 8 = 56" in (cell.description or "")))
    table = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    checks.append(("the grid is a table of 9 rows by 11 columns",
                   table is not None and table.queryTable().nRows == 9
                   and table.queryTable().nColumns == 11))
    for what, good in checks:
        print(("ok    " if good else "MISS  ") + what)
    sys.exit(0 if all(good for _, good in checks) else 1)

if len(sys.argv) > 1 and sys.argv[1] == "class":
    # A class PC (started with a class folder of two children): "Classe" opens the
    # teacher's window, whose table lists the children and whose grid is named.
    classe = find(numerella, named(pyatspi.ROLE_PUSH_BUTTON, "Classe"))
    checks.append(("button Classe found", classe is not None))
    if classe is not None:
        checks.append(("Classe offers a press action", press(classe)))
        time.sleep(1.5)
    table = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_TABLE
                 and n.name == "Alunni della classe")
    checks.append(("table of the class found", table is not None))
    names = []
    if table is not None:
        t = table.queryTable()
        names = [t.getAccessibleAt(r, 0).name for r in range(t.nRows)]
    checks.append(("the table reads the children by name", names == ["Anna", "Bruno"]))
    head = find(numerella, lambda n: n.name == "Da ripassare oggi")
    checks.append(("a column head reads as one phrase", head is not None))
    grid = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_TABLE
                and n.name == "Quanti sanno ogni fatto")
    checks.append(("the class grid is named", grid is not None))
    export = find(numerella, named(pyatspi.ROLE_PUSH_BUTTON, "Esporta per l'insegnante..."))
    checks.append(("export button found", export is not None))
    for what, good in checks:
        print(("ok    " if good else "MISS  ") + what)
    sys.exit(0 if all(good for _, good in checks) else 1)

ok_button = find(numerella, named(pyatspi.ROLE_PUSH_BUTTON, "OK"))
checks.append(("button OK found", ok_button is not None))
press(ok_button)
time.sleep(0.5)
si = find(numerella, named(pyatspi.ROLE_PUSH_BUTTON, "SI"))
checks.append(("button SI found after sign-in", si is not None))
press(si)
time.sleep(1.0)
question = find(numerella, lambda n: re.fullmatch(r"\s*\d+ x\s+\d+ = ", n.name or "") is not None)
checks.append(("question label read", question is not None))
if question is not None:
    a, b = (int(x) for x in re.findall(r"\d+", question.name))
    tile = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == str(a * b)
                and n.getState().contains(pyatspi.STATE_SHOWING))
    checks.append((f"tile {a * b} is a button", tile is not None))
    if tile is not None:
        checks.append(("tile offers a press action", press(tile)))
        time.sleep(0.8)
        counter = find(numerella, lambda n: n.name == "1" and n.description in ("giusta", "sbagliata"))
        checks.append(("counter 1 tells the outcome", counter is not None
                       and counter.description == "giusta"))
speaker = find(numerella, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
               and n.name in ("Suona colonna sonora", "Blocca colonna sonora")
               and n.getState().contains(pyatspi.STATE_FOCUSABLE))
checks.append(("loudspeaker button takes the focus", speaker is not None))
title = find(numerella, lambda n: n.name == "Numerella" and n.getState().contains(pyatspi.STATE_FOCUSABLE))
checks.append(("title (About box) takes the focus", title is not None))
for what, good in checks:
    print(("ok    " if good else "MISS  ") + what)
sys.exit(0 if all(good for _, good in checks) else 1)

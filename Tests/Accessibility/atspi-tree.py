#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, as one JSON document, what a screen reader sees of one process over
# the accessibility bus: every object of its application, with role, name,
# description, states, relations and value. Usage: atspi-tree.py PID
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def path_of(node):
    steps = []
    while node is not None and node.get_role() != Atspi.Role.APPLICATION:
        steps.append(str(node.get_index_in_parent()))
        node = node.get_parent()
    return "/".join(reversed(steps))


def describe(node):
    entry = {
        "path": path_of(node),
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "description": node.get_description() or "",
        "states": sorted(
            Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()
        ),
        "relations": [],
    }
    for relation in node.get_relation_set() or []:
        targets = [
            path_of(relation.get_target(i)) for i in range(relation.get_n_targets())
        ]
        entry["relations"].append(
            {"type": relation.get_relation_type().value_nick, "targets": targets}
        )
    value = node.get_value_iface()
    if value is not None:
        entry["value"] = {
            "current": value.get_current_value(),
            "minimum": value.get_minimum_value(),
            "maximum": value.get_maximum_value(),
            "step": value.get_minimum_increment(),
        }
    extents = node.get_extents(Atspi.CoordType.SCREEN) if node.get_component_iface() else None
    if extents is not None:
        entry["extents"] = [extents.x, extents.y, extents.width, extents.height]
    return entry


def walk(node, entries):
    entries.append(describe(node))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, entries)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            entries = []
            for j in range(app.get_child_count()):
                walk(app.get_child_at_index(j), entries)
            json.dump({"application": app.get_name(), "objects": entries}, sys.stdout)
            return 0
    print(json.dumps({"error": "no application of process %d on the bus" % pid}))
    return 1


sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, as one JSON document, what a screen reader sees of one process over
# the accessibility bus: every object of its application, with role, name,
# description, states, relations and value. Usage:
#   atspi-tree.py PID [--press NAME]
# With --press, the push button of that name is then pressed through its
# accessible action, as a screen reader's user presses it.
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
    if "Value" in node.get_interfaces():
        entry["value"] = {
            "current": Atspi.Value.get_current_value(node),
            "minimum": Atspi.Value.get_minimum_value(node),
            "maximum": Atspi.Value.get_maximum_value(node),
            "step": Atspi.Value.get_minimum_increment(node),
        }
    return entry


def walk(node, entries, nodes):
    entries.append(describe(node))
    nodes.append(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, entries, nodes)


def press(nodes, name):
    for node in nodes:
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
            for i in range(Atspi.Action.get_n_actions(node)):
                if Atspi.Action.get_action_name(node, i) == "Press":
                    return Atspi.Action.do_action(node, i)
    return False


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            entries, nodes = [], []
            for j in range(app.get_child_count()):
                walk(app.get_child_at_index(j), entries, nodes)
            result = {"application": app.get_name(), "objects": entries}
            if len(sys.argv) > 3 and sys.argv[2] == "--press":
                result["pressed"] = bool(press(nodes, sys.argv[3]))
            json.dump(result, sys.stdout)
            return 0
    print(json.dumps({"error": "no application of process %d on the bus" % pid}))
    return 1


sys.exit(main())

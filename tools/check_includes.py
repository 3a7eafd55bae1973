#!/usr/bin/python3
"""Checks the include graph of the library's folders.

- No two headers or sources include one another, directly or through others
  (the file graph has no cycle).
- No two folders include one another, directly or through others (the
  folder graph has no cycle).
- The foundations include nothing outside foundations/, and refinable/
  nothing but foundations/ and itself: they sit below everything else.

Reads the quoted includes ("folder/file.h") of every .h and .cpp file in
the library's folders. Prints the folder graph; exits with status 1 and the
offending cycle or include otherwise.
    /usr/bin/python3 tools/check_includes.py [SOURCE_ROOT]
"""
import os
import re
import sys

FOLDERS = ['foundations', 'spacegroup', 'refinable', 'model', 'diffraction', 'persistence']
# What each lower folder may include, besides itself.
ALLOWED_BELOW = {
    'foundations': set(),
    'refinable': {'foundations'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_includes(root):
    """{file: [included files]} for every file of the library's folders."""
    graph = {}
    for folder in FOLDERS:
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = folder + '/' + name
            with open(os.path.join(root, path), encoding='utf-8') as source:
                graph[path] = [m.group(1) for m in map(INCLUDE.match, source) if m]
    return graph


def find_cycle(graph):
    """One cycle of the graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for successor in sorted(graph.get(node, ())):
            if state.get(successor) == 'open':
                return stack[stack.index(successor):] + [successor]
            if successor not in state:
                cycle = visit(successor)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def folder_of(path):
    return path.split('/', 1)[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    files = read_includes(root)
    status = 0

    file_graph = {path: [i for i in included if i in files] for path, included in files.items()}
    cycle = find_cycle(file_graph)
    if cycle:
        print('files include one another: ' + ' -> '.join(cycle))
        status = 1

    folder_graph = {}
    for path, included in file_graph.items():
        for target in included:
            if folder_of(target) != folder_of(path):
                folder_graph.setdefault(folder_of(path), set()).add(folder_of(target))
    for folder in FOLDERS:
        print('%s includes %s' % (folder, ', '.join(sorted(folder_graph.get(folder, ()))) or
                                  'no other folder'))
    cycle = find_cycle(folder_graph)
    if cycle:
        print('folders include one another: ' + ' -> '.join(cycle))
        status = 1

    for path, included in sorted(file_graph.items()):
        folder = folder_of(path)
        if folder not in ALLOWED_BELOW:
            continue
        for target in included:
            allowed = ALLOWED_BELOW[folder] | {folder}
            if folder_of(target) not in allowed:
                print('%s may include only %s/ but includes %s' %
                      (path, '/, '.join(sorted(allowed)), target))
                status = 1

    if status == 0:
        print('no include cycle between files or folders; foundations and refinable '
              'include nothing above them')
    return status


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Compares the image tool's de-quickened listing with javap's view of the same class files.

Normalisation of javap's output: one line "pc: mnemonic operands" per instruction; constant-pool
operands become their symbolic form ("Class.name:descriptor", class names, "String text",
"int 5", "long 5", floats and doubles as their bit patterns), javap's own class prefix is added
where it leaves it out, quotes around special names are dropped, and switches are folded into
one line of "key:target" pairs. Trailing blanks are dropped on both sides.
"""
import os
import re
import struct
import subprocess
import sys


def float_bits(text, double):
    text = text.rstrip('fFdD')
    value = float(text.replace('Infinity', 'inf'))
    if double:
        return '0x%016x' % struct.unpack('>Q', struct.pack('>d', value))[0]
    return '0x%08x' % struct.unpack('>I', struct.pack('>f', value))[0]


def normalise_member(comment, current):
    # "Field count:I", "Method java/lang/Object."<init>":()V", "InterfaceMethod a/B.run:()V"
    kind, _, ref = comment.partition(' ')
    ref = ref.replace('"', '')
    name_part = ref.split(':', 1)[0]
    if '.' not in name_part:
        ref = current + '.' + ref
    return ref


def escape_beyond_ascii(text):
    """Characters beyond ASCII as the listing writes them: \\u and four hex digits a UTF-16 unit."""
    out = []
    for c in text:
        if 32 <= ord(c) < 127:
            out.append(c)
        else:
            units = c.encode('utf-16-be')
            for i in range(0, len(units), 2):
                out.append('\\u%04x' % (units[i] << 8 | units[i + 1]))
    return ''.join(out)


def javap_listing(classes_dir, names):
    out = []
    classes = [os.path.join(classes_dir, n + '.class') for n in names]
    # UTF-8 whatever the locale, so that string constants beyond ASCII come through
    text = subprocess.run(['javap', '-J-Dfile.encoding=UTF-8', '-J-Dsun.stdout.encoding=UTF-8',
                           '-c', '-p', '-s', '-constants'] + classes,
                          check=True, capture_output=True, encoding='utf-8').stdout
    current = None
    pending = None
    switch = None
    for line in text.splitlines():
        m = re.match(r'^(?:.* )?(?:class|interface) ([\w.$]+)', line)
        if m and not line.startswith(' '):
            current = m.group(1).replace('.', '/')
            out.append('class ' + current)
            continue
        s = line.strip()
        if switch is not None:
            if s == '}':
                out.append(switch)
                switch = None
            else:
                key, target = [x.strip() for x in s.split(':')]
                switch += ' %s:%s' % (key, target)
            continue
        if s.startswith('descriptor:') and pending is not None:
            out.append('  method %s%s' % (pending, s.split(':', 1)[1].strip()))
            pending = None
            continue
        mm = re.match(r'^(?:[\w.$\[\]<>, ]+ )?([\w$<>.]+)\(.*\)(?: throws .*)?;$', s)
        if line.startswith('  ') and not line.startswith('    ') and (mm or s == 'static {};'):
            if s == 'static {};':
                pending = '<clinit>'
            else:
                name = mm.group(1)
                pending = '<init>' if name.replace('.', '/') == current else name
            continue
        im = re.match(r'^(\d+): (\w+)\s*(.*)$', s)
        if not im or not line.startswith('    '):
            continue
        pc, op, rest = im.group(1), im.group(2), im.group(3)
        operand, _, comment = rest.partition('//')
        operand, comment = operand.strip(), comment.strip()
        line_out = '    %s: %s' % (pc, op)
        if op in ('tableswitch', 'lookupswitch'):
            switch = line_out
            continue
        if op in ('getfield', 'putfield', 'getstatic', 'putstatic', 'invokevirtual',
                  'invokespecial', 'invokestatic', 'invokeinterface'):
            line_out += ' ' + normalise_member(comment, current)
            if op == 'invokeinterface':
                line_out += ', ' + operand.split(',')[1].strip()
        elif op in ('new', 'anewarray', 'checkcast', 'instanceof', 'multianewarray'):
            line_out += ' ' + comment.split(' ', 1)[1].replace('"', '')
            if op == 'multianewarray':
                line_out += ', ' + operand.split(',')[1].strip()
        elif op in ('ldc', 'ldc_w', 'ldc2_w'):
            kind, _, value = comment.partition(' ')
            if kind == 'float':
                value = float_bits(value, False)
            elif kind == 'double':
                value = float_bits(value, True)
            elif kind == 'long':
                value = value.rstrip('l')
            elif kind == 'String':
                value = value.replace("\\'", "'")  # javap writes ' as \'
                value = escape_beyond_ascii(value)
            line_out += ' %s %s' % (kind, value)
        elif operand:
            line_out += ' ' + operand.replace(',  ', ', ').replace(',', ', ').replace(',  ', ', ')
        # our listing is read with its line ends stripped: an empty string constant ends a line
        out.append(line_out.rstrip())
    return out


def main():
    classes_dir, listing = sys.argv[1], sys.argv[2]
    names = []
    for root, _, files in os.walk(classes_dir):
        for f in files:
            if f.endswith('.class'):
                names.append(os.path.relpath(os.path.join(root, f), classes_dir)[:-6])
    names.sort()
    ours = [l.rstrip() for l in open(listing).read().splitlines()]
    by_class = {}
    current = None
    for line in ours:
        if line.startswith('class '):
            current = line[6:]
            by_class[current] = []
        by_class[current].append(line)
    theirs = javap_listing(classes_dir, names)
    expected = {}
    for line in theirs:
        if line.startswith('class '):
            current = line[6:]
            expected[current] = []
        expected[current].append(line)
    failures = 0
    for name in names:
        got = sorted_methods(by_class.get(name, []))
        want = sorted_methods(expected.get(name, []))
        if got != want:
            failures += 1
            print('MISMATCH in', name)
            for a, b in zip(got + [''] * len(want), want + [''] * len(got)):
                if a != b:
                    print('  ours:  ', a)
                    print('  javap: ', b)
                    break
    print('%d classes compared, %d mismatched' % (len(names), failures))
    return 1 if failures else 0


def sorted_methods(lines):
    # Methods keyed by their header, since javap and the image may list them in other orders.
    methods, current = {}, None
    for line in lines:
        if line.startswith('  method '):
            current = line
            methods[current] = []
        elif current is not None:
            methods[current].append(line)
    return [item for key in sorted(methods) for item in [key] + methods[key]]


if __name__ == '__main__':
    sys.exit(main())

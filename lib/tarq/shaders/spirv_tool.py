#!/usr/bin/env python3
"""Build-time steps for the embedded shader programs.

nonreadable IN OUT: decorates every storage image and storage texel buffer
whose format is Unknown as NonReadable, so a device without reads of images
without a format accepts programs that only write them.

embed OUT.cpp OUT.h NAME=FILE...: writes a C++ source holding each SPIR-V module as
an array of words, and a table from name to blob.
"""
import re
import subprocess
import sys


def nonreadable(source, target, spirv_dis, spirv_as):
    text = subprocess.run([spirv_dis, '--raw-id', source], check=True, capture_output=True, text=True).stdout
    lines = text.splitlines()
    images = set()
    pointers = set()
    variables = []
    for line in lines:
        m = re.match(r'\s*(%\d+) = OpTypeImage %\d+ \S+ \d+ \d+ \d+ 2 Unknown', line)
        if m:
            images.add(m.group(1))
            continue
        m = re.match(r'\s*(%\d+) = OpTypePointer UniformConstant (%\d+)', line)
        if m and m.group(2) in images:
            pointers.add(m.group(1))
            continue
        m = re.match(r'\s*(%\d+) = OpVariable (%\d+) UniformConstant', line)
        if m and m.group(2) in pointers:
            variables.append(m.group(1))
    last_decoration = max(i for i, line in enumerate(lines) if re.match(r'\s*Op(Member)?Decorate', line))
    extra = ['OpDecorate %s NonReadable' % v for v in variables]
    lines[last_decoration + 1:last_decoration + 1] = extra
    subprocess.run([spirv_as, '--preserve-numeric-ids', '--target-env', 'spv1.0', '-o', target, '-'],
                   input='\n'.join(lines) + '\n', check=True, text=True)


def embed(target, header, entries):
    out = ['// Generated at build time from the shader programs; do not edit.',
           '#include "shader_blobs.h"', '', 'namespace Tarq::ShaderBlobs {', '', 'namespace {', '']
    names = []
    for entry in entries:
        name, path = entry.split('=', 1)
        data = open(path, 'rb').read()
        words = [int.from_bytes(data[i:i + 4], 'little') for i in range(0, len(data), 4)]
        out.append('const uint32_t %sWords[] = {' % name)
        for i in range(0, len(words), 8):
            out.append('    ' + ', '.join('0x%08x' % w for w in words[i:i + 8]) + ',')
        out.append('};')
        names.append(name)
    out += ['', '} // namespace', '']
    for name in names:
        out.append('const Blob %s = {%sWords, sizeof(%sWords)};' % (name, name, name))
    out += ['', '} // namespace Tarq::ShaderBlobs', '']
    with open(target, 'w') as f:
        f.write('\n'.join(out))
    decl = ['// Generated at build time from the shader programs; do not edit.', '#pragma once', '',
            '#include <cstdint>', '', 'namespace Tarq::ShaderBlobs {', '',
            'struct Blob {', '    const void *data;', '    uint64_t size;', '};', '']
    decl += ['extern const Blob %s;' % name for name in names]
    decl += ['', '} // namespace Tarq::ShaderBlobs', '']
    with open(header, 'w') as f:
        f.write('\n'.join(decl))


if __name__ == '__main__':
    if sys.argv[1] == 'nonreadable':
        nonreadable(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif sys.argv[1] == 'embed':
        embed(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit('unknown command ' + sys.argv[1])
